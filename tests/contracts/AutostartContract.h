#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "options/Autostart.h"

namespace tapwell::contract {

// One start-at-log-on backend, writing where the test can read it back.
class AutostartSubject {
public:
    virtual ~AutostartSubject() = default;
    virtual Autostart& Entry() = 0;
    // The program the entry would start, read back from where the system keeps
    // it; nothing when there is no entry.
    virtual std::optional<std::filesystem::path> Registered() = 0;
    // The program the entry should start when `program` is registered.
    virtual std::filesystem::path Expected(const std::filesystem::path& program) = 0;
    // Full paths of programs, as this system writes them: plain, with spaces, not ASCII.
    virtual std::vector<std::filesystem::path> Programs() = 0;
    // A backend of the same kind whose entry cannot be written.
    virtual std::unique_ptr<Autostart> Broken() = 0;
};

struct AutostartBackend {
    std::string name;
    std::function<std::unique_ptr<AutostartSubject>()> make;
};

inline void PrintTo(const AutostartBackend& backend, std::ostream* out) { *out << backend.name; }

// The behaviour the options rely on from every Autostart (options/Autostart.h).
class AutostartContract : public ::testing::TestWithParam<AutostartBackend> {
protected:
    void SetUp() override;
    void TearDown() override;
    AutostartSubject& Subject() { return *m_subject; }

private:
    std::unique_ptr<AutostartSubject> m_subject;
};

std::string AutostartBackendName(const ::testing::TestParamInfo<AutostartBackend>& info);

}  // namespace tapwell::contract
