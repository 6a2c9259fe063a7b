#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/qt/QtEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

class QtEventLoopTest : public ::testing::Test {
protected:
    void SetUp() override { m_loop.Pump(); }  // nothing left over from earlier tests
    QtEventLoop m_loop;
};

TEST_F(QtEventLoopTest, WaitWithNothingHappeningReturnsAtTheDeadlineNotBefore) {
    for (auto wait : {1ms, 7ms, 40ms, 120ms}) {
        SCOPED_TRACE(wait.count());
        const TimePoint deadline = m_loop.Now() + wait;
        m_loop.WaitForEvents(deadline);
        EXPECT_GE(m_loop.Now(), deadline);
    }
}

TEST_F(QtEventLoopTest, WaitReturnsAtOnceWhenTheDeadlineHasPassed) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    m_loop.WaitForEvents(m_loop.Now() - 1s);
    EXPECT_TRUE(ran) << "pending events are still processed";
}

TEST_F(QtEventLoopTest, AnEventEndsTheWaitBeforeItsDeadline) {
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    const TimePoint deadline = m_loop.Now() + 60s;
    m_loop.WaitForEvents(deadline);
    EXPECT_TRUE(fired);
    EXPECT_LT(m_loop.Now(), deadline);
}

// Qt's timers count milliseconds in an int: a deadline past about 24.8 days
// must still sleep quietly until something happens.
TEST_F(QtEventLoopTest, AFarDeadlineWaitsQuietly) {
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
    for (auto far : {std::chrono::hours(24 * 25), std::chrono::hours(24 * 365 * 30)}) {
        bool fired = false;
        QTimer::singleShot(30, [&] { fired = true; });
        const TimePoint start = m_loop.Now();
        while (!fired && m_loop.Now() - start < 5s) m_loop.WaitForEvents(start + far);
        EXPECT_TRUE(fired);
        EXPECT_GE(m_loop.Now() - start, 25ms) << "the wait slept until the event";
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(QtEventLoopTest, PumpProcessesPostedEvents) {
    int ran = 0;
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(
            qApp, [&] { ++ran; }, Qt::QueuedConnection);
    }
    m_loop.Pump();
    EXPECT_EQ(ran, 3);
}

TEST_F(QtEventLoopTest, TimersTickWhileWaiting) {
    int ticks = 0;
    auto timer = m_loop.CreateTimer([&] { ++ticks; });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    const TimePoint deadline = m_loop.Now() + 200ms;
    while (m_loop.Now() < deadline) m_loop.WaitForEvents(deadline);
    EXPECT_GE(ticks, 3);
}

TEST_F(QtEventLoopTest, ANewTimerIsIdleAndTicksOnlyWhenEnabledWithAnInterval) {
    int ticks = 0;
    auto timer = m_loop.CreateTimer([&] { ++ticks; });
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 0ms);
    auto waitFor = [&](Milliseconds span) {
        const TimePoint deadline = m_loop.Now() + span;
        while (m_loop.Now() < deadline) m_loop.WaitForEvents(deadline);
    };

    timer->SetInterval(5ms);  // interval but disabled
    waitFor(60ms);
    EXPECT_EQ(ticks, 0);

    timer->SetInterval(0ms);  // enabled, interval 0: stopped
    timer->SetEnabled(true);
    waitFor(60ms);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer->Enabled());

    timer->SetInterval(5ms);
    waitFor(60ms);
    EXPECT_GT(ticks, 0);

    timer->SetEnabled(false);
    const int ticksWhenDisabled = ticks;
    waitFor(60ms);
    EXPECT_EQ(ticks, ticksWhenDisabled);
}

TEST_F(QtEventLoopTest, ATickThatWaitsIsNeverReEntered) {
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    std::unique_ptr<IntervalTimer> timer;
    timer = m_loop.CreateTimer([&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks == 1) {
            // Like a pause box opened from a tick: the loop runs on inside it.
            const TimePoint deadline = m_loop.Now() + 60ms;
            while (m_loop.Now() < deadline) m_loop.WaitForEvents(deadline);
        }
        --depth;
    });
    timer->SetInterval(2ms);
    timer->SetEnabled(true);
    const TimePoint deadline = m_loop.Now() + 150ms;
    while (m_loop.Now() < deadline) m_loop.WaitForEvents(deadline);
    timer->SetEnabled(false);
    EXPECT_GT(ticks, 1) << "it ticks again once the first tick has returned";
    EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace tapwell
