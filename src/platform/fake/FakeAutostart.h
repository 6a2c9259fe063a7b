#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "options/Autostart.h"

namespace tapwell {

// An autostart that only remembers: whether the program is registered (and
// as what), every call made ("register <path>", "unregister"), and a scripted
// failure for the next calls.
class FakeAutostart : public Autostart {
public:
    AutostartResult Register(const std::filesystem::path& program) override {
        m_calls.push_back("register " + program.string());
        if (m_failure) return {false, *m_failure};
        m_registered = program;
        return {};
    }
    AutostartResult Unregister() override {
        m_calls.push_back("unregister");
        if (m_failure) return {false, *m_failure};
        m_registered.reset();
        return {};
    }

    // Every call fails with this reason until cleared (nothing).
    void SetFailure(std::optional<std::string> reason) { m_failure = std::move(reason); }
    const std::optional<std::filesystem::path>& Registered() const { return m_registered; }
    const std::vector<std::string>& Calls() const { return m_calls; }

private:
    std::optional<std::filesystem::path> m_registered;
    std::optional<std::string> m_failure;
    std::vector<std::string> m_calls;
};

}  // namespace tapwell
