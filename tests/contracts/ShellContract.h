#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "support/Shell.h"

namespace tapwell::contract {

// One opener under test, with a target it can open without a browser.
class ShellSubject {
public:
    virtual ~ShellSubject() = default;
    virtual Shell& Opener() = 0;
    // A request for a harmless target the test prepared (target and folder set).
    virtual ShellRequest Openable() = 0;
    // Whether that target has been opened; waits a few seconds for it.
    virtual bool Opened() = 0;
};

struct ShellBackend {
    std::string name;
    std::function<std::unique_ptr<ShellSubject>()> make;
};

inline void PrintTo(const ShellBackend& backend, std::ostream* out) { *out << backend.name; }

// The behaviour the program relies on from every Shell (support/Shell.h).
class ShellContract : public ::testing::TestWithParam<ShellBackend> {
protected:
    void SetUp() override;
    ShellSubject& Subject() { return *m_subject; }

private:
    std::unique_ptr<ShellSubject> m_subject;
};

std::string ShellBackendName(const ::testing::TestParamInfo<ShellBackend>& info);

}  // namespace tapwell::contract
