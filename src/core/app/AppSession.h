#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/Tapwell.h"
#include "common/DataPaths.h"

namespace tapwell {

class KeysFromOutside;
class WindowClosing;

// What a front-end's main hands the session: the desktop's services and what
// it found out about them.
struct SessionStart {
    TapwellServices services;
    DataFolderInputs folder;
    bool windowsHelp = false;     // the help is looked for as on Windows
    std::string searchPath;       // $PATH, where a viewer of the help is looked for
    std::string stopRouteNotice;  // the first START's notice where no stop key reaches a run
    std::string backendHint;      // what the backend cannot do, until the first hint
    // Hears input the moment it comes (given nothing, stops); empty where
    // only the polls hear it.
    std::function<void(std::function<void()> arrived)> watchInput;
    // Hears tapwell --stop, --pause and --capture (given nothing, stops) and
    // says why it cannot ("" when it can); empty where nothing is heard.
    std::function<std::string(std::function<bool(std::string_view line)> heard)> listenForCommands;
};

// The help file the help items open, and the support address the error
// messages name.
void SetUpHelp(Tapwell& app, bool windowsHelp, const std::string& searchPath);

// The program's start-up and end, once for every front-end. Made, it has the
// data folder (created when missing), the application over the services (the
// keys from outside between them where commands are heard), the shipped
// settings that seed a new folder, the help file and the support address.
// Opened with the shown window, the window is the application's, input and
// commands are heard, the backend's hint shows, and the window's start-up
// (the stored settings, the first-run greeting, AutoStart's run) runs on the
// loop's next turn.
class AppSession {
public:
    explicit AppSession(SessionStart start);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    Tapwell& App() { return *m_app; }
    const std::filesystem::path& DataFolder() const { return m_dataFolder; }

    // Returns why commands from outside cannot be heard ("" when they can or
    // when nothing listens).
    std::string Open(WindowHost& window, WindowClosing& closing);
    // Before the window goes: nothing is heard any more, and the application
    // has no window.
    void Close();

private:
    SessionStart m_start;
    std::filesystem::path m_dataFolder;
    std::unique_ptr<KeysFromOutside> m_keys;
    std::unique_ptr<Tapwell> m_app;
    bool m_open = false;
};

}  // namespace tapwell
