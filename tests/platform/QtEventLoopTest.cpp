#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <string>
#include <vector>

#include "contracts/EventLoopContract.h"
#include "platform/qt/QtEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::EventLoopContract;

class QtEventLoopSubject : public contract::EventLoopSubject {
public:
    EventLoop& Loop() override { return m_loop; }
    // Events still pending when the subject goes are dropped with its context.
    void Post(Milliseconds delay, std::function<void()> action) override {
        QTimer::singleShot(delay, &m_context, std::move(action));
    }
    Clock::duration Slack() const override { return 2s; }

private:
    QtEventLoop m_loop;
    QObject m_context;
};

INSTANTIATE_TEST_SUITE_P(Qt, EventLoopContract,
                         ::testing::Values(contract::EventLoopBackend{
                             "Qt", [] { return std::make_unique<QtEventLoopSubject>(); }}),
                         contract::EventLoopBackendName);

// Qt's timers count milliseconds in an int: a deadline past about 24.8 days
// must not make Qt complain (the contract shows the wait itself works).
TEST(QtEventLoopTest, AFarDeadlineWaitsQuietly) {
    QtEventLoop loop;
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
    for (auto far : {std::chrono::hours(24 * 25), std::chrono::hours(24 * 365 * 30)}) {
        bool fired = false;
        QTimer::singleShot(30, [&] { fired = true; });
        const TimePoint start = loop.Now();
        while (!fired && loop.Now() - start < 5s) loop.WaitForEvents(start + far);
        EXPECT_TRUE(fired);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The warm-up runs over and over in the last moment before an expected
// action, not through the wait, not once the deadline has passed, and not
// before a deadline no action was expected at; the wait still ends on time.
TEST(QtEventLoopTest, TheWarmUpRunsOnlyJustBeforeAnExpectedAction) {
    QtEventLoop loop;
    std::vector<TimePoint> calls;
    loop.SetDeadlineWarmUp([&] { calls.push_back(loop.Now()); });
    std::size_t warmUps = 0;  // a loaded machine may oversleep the warm-up's moment now and then
    for (int i = 0; i < 5; ++i) {
        calls.clear();
        const TimePoint deadline = loop.Now() + 30ms;
        loop.ExpectActionAt(deadline);
        while (loop.Now() < deadline) loop.WaitForEvents(deadline);
        warmUps += calls.size();
        for (TimePoint call : calls) {
            EXPECT_GE(call, deadline - 1ms);
            EXPECT_LT(call, deadline);
        }
        calls.clear();
        loop.WaitForEvents(deadline);  // passed: no warm-up
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_GT(warmUps, 0u);
    const TimePoint unannounced = loop.Now() + 10ms;
    while (loop.Now() < unannounced) loop.WaitForEvents(unannounced);
    EXPECT_TRUE(calls.empty());
}

// Before an expected action the wait ends a moment short of its deadline,
// with nothing pending left and ActionReady saying so; AwaitAction, or any
// Pump or wait that comes first, returns at the deadline, never before.
TEST(QtEventLoopTest, AWaitForAnActionEndsJustShortAndTheActionAwaitsTheDeadline) {
    QtEventLoop loop;
    int readies = 0;
    for (int finish = 0; finish < 6; ++finish) {
        const TimePoint deadline = loop.Now() + 20ms;
        loop.ExpectActionAt(deadline);
        bool posted = false;
        QTimer::singleShot(5ms, [&] { posted = true; });
        while (loop.Now() < deadline && !loop.ActionReady(deadline)) loop.WaitForEvents(deadline);
        EXPECT_TRUE(posted);
        if (!loop.ActionReady(deadline)) continue;  // a loaded machine overslept the last stretch
        ++readies;
        EXPECT_GE(loop.Now(), deadline - 3ms);
        EXPECT_LT(loop.Now(), deadline);
        if (finish % 3 == 0) loop.AwaitAction();
        if (finish % 3 == 1) loop.Pump();
        if (finish % 3 == 2) loop.WaitForEvents(deadline - 1s);
        EXPECT_GE(loop.Now(), deadline);
        EXPECT_FALSE(loop.ActionReady(deadline));
    }
    EXPECT_GT(readies, 0);
    // A deadline no action was expected at is waited out whole.
    const TimePoint plain = loop.Now() + 10ms;
    loop.WaitForEvents(plain);
    EXPECT_GE(loop.Now(), plain);
    EXPECT_FALSE(loop.ActionReady(plain));
}

}  // namespace
}  // namespace tapwell
