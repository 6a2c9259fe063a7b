#include "helpers/TargetWindow.h"

#include <fstream>
#include <thread>

namespace tapwell::test {

TargetWindow::TargetWindow(bool shareFocus, bool times, const std::vector<std::string>& options) {
    std::vector<std::string> args{TAPWELL_TARGET_CLIENT};
    if (shareFocus) args.push_back("--share-focus");
    if (times) args.push_back("--times");
    args.insert(args.end(), options.begin(), options.end());
    args.push_back((m_folder / "events.log").string());
    m_process = std::make_unique<ChildProcess>(args, true);
    std::string line;
    m_ready = m_process->ReadLine(line, std::chrono::seconds(10)) && line == "ready";
}

std::vector<std::string> LogLines(const std::filesystem::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> WaitForLogLines(const std::filesystem::path& log, std::size_t count,
                                         const std::function<bool(const std::string&)>& keep,
                                         std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> kept;
    for (;;) {
        kept.clear();
        for (const std::string& line : LogLines(log)) {
            if (keep(line)) kept.push_back(line);
        }
        if (kept.size() >= count || std::chrono::steady_clock::now() >= deadline) return kept;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> TargetWindow::Lines() const { return LogLines(m_folder / "events.log"); }

std::vector<std::string> TargetWindow::WaitForLines(std::size_t count,
                                                    const std::function<bool(const std::string&)>& keep,
                                                    std::chrono::milliseconds timeout) const {
    return WaitForLogLines(m_folder / "events.log", count, keep, timeout);
}

bool ParseKeyPress(const std::string& line, LoggedKey& key) {
    static const std::string kPrefix = "KeyPress keysym=";
    if (line.rfind(kPrefix, 0) != 0) return false;
    const auto stateAt = line.find(" state=", kPrefix.size());
    const auto textAt = line.find(" text=", kPrefix.size());
    if (stateAt == std::string::npos || textAt == std::string::npos) return false;
    key.keysym = line.substr(kPrefix.size(), stateAt - kPrefix.size());
    key.state = static_cast<unsigned int>(std::stoul(line.substr(stateAt + 7), nullptr, 16));
    key.text.clear();
    const std::string escaped = line.substr(textAt + 6);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x') {
            key.text += static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            key.text += escaped[i];
        }
    }
    return true;
}

bool IsModifierKeysym(const std::string& keysym) {
    for (const char* name : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Meta_L", "Meta_R"}) {
        if (keysym == name) return true;
    }
    return false;
}

}  // namespace tapwell::test
