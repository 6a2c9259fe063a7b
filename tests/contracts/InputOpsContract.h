#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/InputOps.h"

namespace tapwell::contract {

// One desktop's input operations under test, and the test's own look at that desktop.
class InputOpsSubject {
public:
    virtual ~InputOpsSubject() = default;
    virtual InputOps& Input() = 0;
    // Where the pointer is, as any other program would see it.
    virtual ScreenPoint PointerSeenByOthers() = 0;
    // Lets injected input reach the desktop and come back as key state (a
    // moment of real time, with the thread's messages handled); nothing for a fake.
    virtual void Settle() = 0;
    // Whether the desktop can find where the pointer is for a capture; one
    // that cannot (GNOME's remote desktop in a build without PipeWire) must say so rather than
    // give a place it does not know.
    virtual bool FindsThePointer() { return true; }
};

struct InputOpsBackend {
    std::string name;
    std::function<std::unique_ptr<InputOpsSubject>()> make;
};

inline void PrintTo(const InputOpsBackend& backend, std::ostream* out) { *out << backend.name; }

// The behaviour the engine relies on from every InputOps (engine/InputOps.h).
class InputOpsContract : public ::testing::TestWithParam<InputOpsBackend> {
protected:
    void SetUp() override;

    InputOps& Input() { return m_subject->Input(); }
    InputOpsSubject& Subject() { return *m_subject; }
    // Queries the key state, letting input settle between queries, until
    // `done` holds or a few seconds have passed; the last state read.
    std::uint16_t PollKeyState(int virtualKey, const std::function<bool(std::uint16_t)>& done);

private:
    std::unique_ptr<InputOpsSubject> m_subject;
};

std::string InputOpsBackendName(const ::testing::TestParamInfo<InputOpsBackend>& info);

}  // namespace tapwell::contract
