#include "contracts/EventLoopContract.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace tapwell::contract {

using namespace std::chrono_literals;

std::string EventLoopBackendName(const ::testing::TestParamInfo<EventLoopBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EventLoopContract);

void EventLoopContract::SetUp() {
    m_subject = GetParam().make();
    ASSERT_NE(m_subject, nullptr);
    Loop().Pump();  // nothing left over from earlier tests
}

void EventLoopContract::TearDown() {
    if (m_subject) Loop().Pump();
    m_subject.reset();
}

void EventLoopContract::RunFor(Clock::duration span) {
    const TimePoint deadline = Loop().Now() + span;
    while (Loop().Now() < deadline) Loop().WaitForEvents(deadline);
}

std::unique_ptr<IntervalTimer> EventLoopContract::CountingTimer(int& ticks, Milliseconds interval) {
    auto timer = Loop().CreateTimer([&ticks] { ++ticks; });
    timer->SetInterval(interval);
    timer->SetEnabled(true);
    return timer;
}

TEST_P(EventLoopContract, NowNeverGoesBack) {
    TimePoint last = Loop().Now();
    int ticks = 0;
    auto timer = CountingTimer(ticks, 10ms);
    for (int i = 0; i < 40; ++i) {
        Loop().Pump();
        const TimePoint afterPump = Loop().Now();
        EXPECT_GE(afterPump, last);
        Loop().WaitForEvents(afterPump + 2ms);
        last = Loop().Now();
        EXPECT_GE(last, afterPump);
    }
}

TEST_P(EventLoopContract, PumpHandlesWhatIsPendingAndDoesNotWait) {
    int ran = 0;
    for (int i = 0; i < 3; ++i) Subject().Post(0ms, [&] { ++ran; });
    int ticks = 0;
    auto notDue = CountingTimer(ticks, std::chrono::hours(1));  // something to wait for, not due
    const TimePoint before = Loop().Now();
    Loop().Pump();
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(ticks, 0);
    EXPECT_LE(Loop().Now() - before, Subject().Slack());
}

TEST_P(EventLoopContract, AWaitWithNothingHappeningReturnsAtItsDeadlineNotBefore) {
    for (auto wait : {1ms, 7ms, 40ms, 120ms}) {
        SCOPED_TRACE(wait.count());
        const TimePoint deadline = Loop().Now() + wait;
        Loop().WaitForEvents(deadline);
        EXPECT_GE(Loop().Now(), deadline);
        EXPECT_LE(Loop().Now() - deadline, Subject().Slack());
    }
}

TEST_P(EventLoopContract, AWaitWhoseDeadlineHasPassedReturnsAtOnceHandlingWhatIsPending) {
    bool ran = false;
    Subject().Post(0ms, [&] { ran = true; });
    int ticks = 0;
    auto notDue = CountingTimer(ticks, std::chrono::hours(1));
    const TimePoint before = Loop().Now();
    Loop().WaitForEvents(before - 1s);
    EXPECT_TRUE(ran) << "pending events are still handled";
    EXPECT_LE(Loop().Now() - before, Subject().Slack());
    // With nothing pending it returns at once too.
    const TimePoint again = Loop().Now();
    Loop().WaitForEvents(again);
    EXPECT_LE(Loop().Now() - again, Subject().Slack());
}

TEST_P(EventLoopContract, AnEventEndsTheWaitBeforeItsDeadline) {
    // Deadlines past what a 32-bit count of milliseconds holds (about 24.8
    // days) must still wait for the event, neither return at once nor never.
    for (auto distance : {std::chrono::hours(1), std::chrono::hours(24 * 25), std::chrono::hours(24 * 365 * 30)}) {
        SCOPED_TRACE(distance.count());
        bool fired = false;
        const TimePoint start = Loop().Now();
        Subject().Post(30ms, [&] { fired = true; });
        const TimePoint deadline = start + distance;
        while (!fired && Loop().Now() - start < 10s) Loop().WaitForEvents(deadline);
        EXPECT_TRUE(fired);
        EXPECT_GE(Loop().Now() - start, 25ms) << "the wait slept until the event";
        EXPECT_LT(Loop().Now(), deadline);
    }
}

TEST_P(EventLoopContract, APostedTaskRunsOnALaterTurnInTheOrderPosted) {
    std::string order;
    Loop().Post([&] {
        order += "a";
        // Posted from a task: runs after it, never inside it.
        Loop().Post([&] { order += "c"; });
        order += "b";
    });
    EXPECT_EQ(order, "") << "never inside Post itself";
    const TimePoint start = Loop().Now();
    while (order.size() < 3 && Loop().Now() - start < 10s) Loop().WaitForEvents(Loop().Now() + 50ms);
    EXPECT_EQ(order, "abc");
}

TEST_P(EventLoopContract, APostedTaskEndsAWaitBeforeItsDeadline) {
    bool ran = false;
    Loop().Post([&] { ran = true; });
    const TimePoint start = Loop().Now();
    const TimePoint deadline = start + std::chrono::hours(1);
    while (!ran && Loop().Now() - start < 10s) Loop().WaitForEvents(deadline);
    EXPECT_TRUE(ran);
    EXPECT_LE(Loop().Now() - start, Subject().Slack());
}

TEST_P(EventLoopContract, TimersTickOnlyInsideTheLoopAndNeverInBursts) {
    int ticks = 0;
    auto timer = CountingTimer(ticks, 10ms);
    std::this_thread::sleep_for(60ms);  // the program busy elsewhere: no tick on its own
    EXPECT_EQ(ticks, 0);
    RunFor(200ms);
    EXPECT_GE(ticks, 3);
    // At most one a period, plus the one that came due while nothing ran the loop.
    EXPECT_LE(ticks, 200 / 10 + 2);
}

TEST_P(EventLoopContract, ANewTimerIsIdleAndTicksOnlyWhileEnabledWithAnInterval) {
    int ticks = 0;
    auto timer = Loop().CreateTimer([&] { ++ticks; });
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 0ms);

    timer->SetInterval(10ms);  // an interval, but disabled
    RunFor(60ms);
    EXPECT_EQ(ticks, 0);

    timer->SetInterval(0ms);  // enabled, interval 0: stopped
    timer->SetEnabled(true);
    RunFor(60ms);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer->Enabled());

    timer->SetInterval(10ms);
    RunFor(100ms);
    EXPECT_GT(ticks, 0);

    timer->SetEnabled(false);
    int stoppedAt = ticks;
    RunFor(60ms);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 10ms) << "disabling keeps the interval";

    // Interval 0 stops a running timer too, and it stays enabled.
    timer->SetEnabled(true);
    RunFor(100ms);
    EXPECT_GT(ticks, stoppedAt);
    timer->SetInterval(0ms);
    stoppedAt = ticks;
    RunFor(60ms);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 0ms);

    // A negative interval counts as 0.
    timer->SetInterval(-5ms);
    RunFor(60ms);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_EQ(timer->Interval(), 0ms);
}

TEST_P(EventLoopContract, ATickThatCameDueIsDroppedWhenTheTimerIsDisabledFirst) {
    int ticks = 0;
    auto timer = CountingTimer(ticks, 10ms);
    std::this_thread::sleep_for(60ms);  // its tick is due, not yet handled
    timer->SetEnabled(false);
    RunFor(60ms);
    EXPECT_EQ(ticks, 0);
}

TEST_P(EventLoopContract, TheFirstTickComesAboutOneIntervalAfterEnabling) {
    std::vector<TimePoint> tickTimes;
    auto timer = Loop().CreateTimer([&] { tickTimes.push_back(Loop().Now()); });
    timer->SetInterval(100ms);
    const TimePoint enabledAt = Loop().Now();
    timer->SetEnabled(true);
    RunFor(250ms);
    ASSERT_FALSE(tickTimes.empty());
    // Not at once on enabling: half the interval leaves room for a coarse system clock.
    EXPECT_GE(tickTimes.front() - enabledAt, 50ms);
}

// Enabling a timer that is on already, or giving it the interval it has, is
// no change: the period runs on. A watch that re-enables a countdown at every
// poll must not keep the countdown from ever ticking.
TEST_P(EventLoopContract, ReassertingTheStateOfARunningTimerDoesNotRestartItsPeriod) {
    struct Reassert {
        const char* name;
        std::function<void(IntervalTimer&)> call;
    };
    const Reassert calls[] = {
        {"enable again", [](IntervalTimer& t) { t.SetEnabled(true); }},
        {"same interval", [](IntervalTimer& t) { t.SetInterval(100ms); }},
        {"both",
         [](IntervalTimer& t) {
             t.SetInterval(100ms);
             t.SetEnabled(true);
         }},
    };
    for (const Reassert& reassert : calls) {
        SCOPED_TRACE(reassert.name);
        int ticks = 0;
        auto timer = CountingTimer(ticks, 100ms);
        const TimePoint end = Loop().Now() + 500ms;
        while (Loop().Now() < end) {
            Loop().WaitForEvents(std::min(end, Loop().Now() + 20ms));
            reassert.call(*timer);
        }
        EXPECT_GE(ticks, 2);
    }
}

TEST_P(EventLoopContract, ATickThatWaitsIsNeverReentered) {
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    auto timer = Loop().CreateTimer([&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        // Like a run or a pause box inside a tick: the loop runs on inside it.
        if (ticks == 1) RunFor(150ms);
        --depth;
    });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    RunFor(400ms);
    timer->SetEnabled(false);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(ticks, 3) << "it ticks again once the first tick has returned";
}

TEST_P(EventLoopContract, OtherTimersTickInsideAWaitingTick) {
    int inner = 0;
    int innerDuringOuter = -1;
    auto innerTimer = CountingTimer(inner, 10ms);
    bool first = true;
    auto outer = Loop().CreateTimer([&] {
        if (!first) return;
        first = false;
        const int before = inner;
        RunFor(120ms);
        innerDuringOuter = inner - before;
    });
    outer->SetInterval(20ms);
    outer->SetEnabled(true);
    RunFor(200ms);
    EXPECT_GE(innerDuringOuter, 3);
}

TEST_P(EventLoopContract, AHandlerMayDestroyItsOwnTimer) {
    int ticks = 0;
    std::unique_ptr<IntervalTimer> timer;
    timer = Loop().CreateTimer([&] {
        ++ticks;
        timer.reset();
    });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    RunFor(100ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_P(EventLoopContract, AHandlerMayRetimeItsOwnTimer) {
    std::vector<TimePoint> tickTimes;
    std::unique_ptr<IntervalTimer> timer;
    timer = Loop().CreateTimer([&] {
        tickTimes.push_back(Loop().Now());
        if (tickTimes.size() == 1) timer->SetInterval(200ms);
    });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    RunFor(300ms);
    ASSERT_GE(tickTimes.size(), 2u);
    EXPECT_LE(tickTimes.size(), 3u);
    EXPECT_GE(tickTimes[1] - tickTimes[0], 100ms) << "the new interval counts from the change";
}

}  // namespace tapwell::contract
