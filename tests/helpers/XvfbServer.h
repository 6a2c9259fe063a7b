#pragma once

#include <memory>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"

namespace tapwell::test {

// A virtual X server (Xvfb, 1024 x 768 x 24) on a display number it picks
// itself, so tests running side by side never collide. Stopped when the
// object goes.
class XvfbServer {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // `extraArguments` go to Xvfb as they are (for example "-extension", "XTEST").
    explicit XvfbServer(const std::vector<std::string>& extraArguments = {});
    // ":N", or empty when the server did not start.
    const std::string& Name() const { return m_name; }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_name;
};

}  // namespace tapwell::test
