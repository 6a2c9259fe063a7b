#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/EventLoop.h"

namespace tapwell::contract {

// One event loop under test, with what the contract needs to drive it from outside.
class EventLoopSubject {
public:
    virtual ~EventLoopSubject() = default;
    virtual EventLoop& Loop() = 0;
    // Something that happens to the program (input, a posted message): `action`
    // runs on the loop's thread when the loop handles it, `delay` from now at
    // the earliest (0: it is pending at once).
    virtual void Post(Milliseconds delay, std::function<void()> action) = 0;
    // How long after its deadline a wait may return, and how long a pump may
    // take: nothing in virtual time, a generous bound in real time.
    virtual Clock::duration Slack() const = 0;
};

struct EventLoopBackend {
    std::string name;
    std::function<std::unique_ptr<EventLoopSubject>()> make;
};

inline void PrintTo(const EventLoopBackend& backend, std::ostream* out) { *out << backend.name; }

// The behaviour the engine relies on from every EventLoop (engine/EventLoop.h).
// A backend's test file instantiates it:
//   INSTANTIATE_TEST_SUITE_P(Qt, EventLoopContract, ::testing::Values(EventLoopBackend{"Qt", MakeQtSubject}),
//                            EventLoopBackendName);
class EventLoopContract : public ::testing::TestWithParam<EventLoopBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    EventLoop& Loop() { return m_subject->Loop(); }
    EventLoopSubject& Subject() { return *m_subject; }
    // The loop as a run's wait drives it, until `span` has passed.
    void RunFor(Clock::duration span);
    // A new timer that counts its ticks, enabled with `interval`.
    std::unique_ptr<IntervalTimer> CountingTimer(int& ticks, Milliseconds interval);

private:
    std::unique_ptr<EventLoopSubject> m_subject;
};

std::string EventLoopBackendName(const ::testing::TestParamInfo<EventLoopBackend>& info);

}  // namespace tapwell::contract
