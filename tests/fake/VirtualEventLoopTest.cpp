#include "platform/fake/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "contracts/EventLoopContract.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::EventLoopContract;

// In virtual time nothing may take any time at all.
class VirtualEventLoopSubject : public contract::EventLoopSubject {
public:
    EventLoop& Loop() override { return m_loop; }
    void Post(Milliseconds delay, std::function<void()> action) override { m_loop.After(delay, std::move(action)); }
    Clock::duration Slack() const override { return Clock::duration::zero(); }

private:
    VirtualEventLoop m_loop;
};

INSTANTIATE_TEST_SUITE_P(Virtual, EventLoopContract,
                         ::testing::Values(contract::EventLoopBackend{
                             "Virtual", [] { return std::make_unique<VirtualEventLoopSubject>(); }}),
                         contract::EventLoopBackendName);

class VirtualEventLoopTest : public ::testing::Test {
protected:
    std::string Ms() const { return std::to_string(std::chrono::duration_cast<Milliseconds>(loop.Elapsed()).count()); }
    std::unique_ptr<IntervalTimer> Timer(const std::string& name, Milliseconds interval) {
        auto timer = loop.CreateTimer([this, name] { log.push_back(name + " " + Ms()); });
        timer->SetInterval(interval);
        timer->SetEnabled(true);
        return timer;
    }

    VirtualEventLoop loop;
    std::vector<std::string> log;
};

TEST_F(VirtualEventLoopTest, TimersTickOneIntervalAfterEnablingOrARetimingAndNotWhileOffOrAtZero) {
    auto timer = Timer("t", 100ms);
    auto zero = Timer("zero", 0ms);
    auto off = Timer("off", 10ms);
    off->SetEnabled(false);
    loop.Pump();
    EXPECT_EQ(loop.Now(), VirtualEventLoop::kStart);

    loop.RunFor(350ms);
    loop.At(VirtualEventLoop::kStart + 420ms, [&] { timer->SetInterval(50ms); });
    loop.At(VirtualEventLoop::kStart + 600ms, [&] { timer->SetEnabled(false); });
    loop.At(VirtualEventLoop::kStart + 700ms, [&] { timer->SetEnabled(true); });
    // Enabling a timer that is on already does not restart it.
    loop.At(VirtualEventLoop::kStart + 760ms, [&] { timer->SetEnabled(true); });
    loop.RunUntil(VirtualEventLoop::kStart + 860ms);

    EXPECT_EQ(log, (std::vector<std::string>{"t 100", "t 200", "t 300", "t 400", "t 470", "t 520", "t 570", "t 750",
                                             "t 800", "t 850"}));
    EXPECT_EQ(loop.Elapsed(), 860ms);
    EXPECT_EQ(loop.ActiveTimers(), 1u);
}

TEST_F(VirtualEventLoopTest, ATickNeverReentersItsHandlerButOtherTimersTickInNestedPumps) {
    int depth = 0;
    int maxDepth = 0;
    int calls = 0;
    auto a = loop.CreateTimer([&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        log.push_back("A> " + Ms());
        if (++calls == 1) loop.RunFor(250ms);  // a run's wait inside the first tick
        log.push_back("A< " + Ms());
        --depth;
    });
    a->SetInterval(100ms);
    a->SetEnabled(true);
    auto b = Timer("B", 40ms);

    loop.RunFor(500ms);

    EXPECT_EQ(maxDepth, 1);
    // A's ticks missed while its handler ran come once, right after it; at
    // 450 ms A and B are both due and the older timer goes first.
    EXPECT_EQ(log, (std::vector<std::string>{"B 40", "B 80", "A> 100", "B 120", "B 160", "B 200", "B 240", "B 280",
                                             "B 320", "A< 350", "A> 350", "A< 350", "B 360", "B 400", "B 440", "A> 450",
                                             "A< 450", "B 480"}));
}

TEST_F(VirtualEventLoopTest, HandlersMayChangeOrDestroyTimersWhileTheyTick) {
    std::unique_ptr<IntervalTimer> self;
    std::unique_ptr<IntervalTimer> other;
    std::unique_ptr<IntervalTimer> victim;
    self = loop.CreateTimer([&] {
        log.push_back("self " + Ms());
        self.reset();  // destroyed inside its own tick
    });
    self->SetInterval(100ms);
    self->SetEnabled(true);
    other = loop.CreateTimer([&] {
        log.push_back("other " + Ms());
        other->SetEnabled(false);  // switches itself off and back on: next tick one interval on
        other->SetEnabled(true);
        victim.reset();  // due at this same moment, destroyed before its turn
    });
    other->SetInterval(100ms);
    other->SetEnabled(true);
    victim = Timer("victim", 100ms);
    loop.At(VirtualEventLoop::kStart + 100ms, [&] { log.push_back("action " + Ms()); });

    loop.RunFor(250ms);

    EXPECT_EQ(log, (std::vector<std::string>{"action 100", "self 100", "other 100", "other 200"}));
    EXPECT_EQ(loop.ActiveTimers(), 1u);
}

TEST_F(VirtualEventLoopTest, WaitForEventsRunsWhatIsDueOrMovesToTheNextEventOrTheDeadline) {
    const TimePoint start = loop.Now();
    loop.After(5s, [&] { log.push_back("late " + Ms()); });
    loop.At(start, [&] { log.push_back("now " + Ms()); });

    loop.WaitForEvents(start + 10s);  // something due now: run it, time stays
    EXPECT_EQ(loop.Now(), start);
    loop.WaitForEvents(start + 10s);  // nothing due: on to the next action
    EXPECT_EQ(loop.Now(), start + 5s);
    loop.WaitForEvents(start + 10s);  // nothing left: on to the deadline
    EXPECT_EQ(loop.Now(), start + 10s);
    loop.WaitForEvents(start + 1s);  // a deadline that has passed returns at once
    EXPECT_EQ(loop.Now(), start + 10s);
    EXPECT_EQ(log, (std::vector<std::string>{"now 0", "late 5000"}));

    auto timer = Timer("t", 300ms);
    loop.WaitForEvents(TimePoint::max());  // a timer ends even an endless wait
    EXPECT_EQ(loop.Now(), start + 10300ms);
    timer.reset();
    EXPECT_THROW(loop.WaitForEvents(TimePoint::max()), std::logic_error);
}

TEST_F(VirtualEventLoopTest, ABusyWaitInVirtualTimeFailsInsteadOfHanging) {
    const TimePoint deadline = loop.Now() + 1s;
    try {
        while (loop.Now() < deadline) loop.Pump();  // forgets to wait
        FAIL() << "the loop ended";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "busy loop in virtual time");
    }
    // Time moving resets the count: many pumps between waits that move time are fine.
    for (int round = 0; round < 2; ++round) {
        for (std::uint64_t n = 0; n < VirtualEventLoop::kBusyLimit * 2 / 3; ++n) loop.Pump();
        loop.WaitForEvents(loop.Now() + 10ms);
    }
    EXPECT_EQ(loop.Now(), deadline - 1s + 20ms);
}

}  // namespace
}  // namespace tapwell
