#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/TempFolder.h"

namespace tapwell::test {

// The project's target client (tapwell_target) on $DISPLAY: a full-screen
// window with the focus that logs each button and key event it receives.
// It takes the focus back from any other window unless `shareFocus` is set;
// with `times` each button line ends with the server's time, " t=MILLISECONDS".
// `options` go to the program as they are (--show X,Y,MS: the known picture).
class TargetWindow {
public:
    explicit TargetWindow(bool shareFocus = false, bool times = false, const std::vector<std::string>& options = {});
    bool Ready() const { return m_ready; }
    std::vector<std::string> Lines() const;
    // Waits until the log has at least `count` lines whose text passes `keep`;
    // returns the lines that pass.
    std::vector<std::string> WaitForLines(std::size_t count, const std::function<bool(const std::string&)>& keep,
                                          std::chrono::milliseconds timeout) const;

private:
    TempFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    bool m_ready = false;
};

// A target's log file, line by line (none while it does not exist).
std::vector<std::string> LogLines(const std::filesystem::path& log);
// Waits until `log` has at least `count` lines whose text passes `keep`, or
// `timeout` has passed; returns the lines that pass.
std::vector<std::string> WaitForLogLines(const std::filesystem::path& log, std::size_t count,
                                         const std::function<bool(const std::string&)>& keep,
                                         std::chrono::milliseconds timeout);

// One key press as the target logged it.
struct LoggedKey {
    std::string keysym;
    unsigned int state = 0;
    std::string text;  // unescaped UTF-8
};
bool ParseKeyPress(const std::string& line, LoggedKey& key);
bool IsModifierKeysym(const std::string& keysym);

}  // namespace tapwell::test
