// Tapwell.exe: creates the Win32 services, the application and its window.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string_view>

#include "app/AppSession.h"
#include "app/Tapwell.h"
#include "platform/win32/Win32Services.h"
#include "frontend/win32/KeyWatch.h"
#include "frontend/win32/MainWindow.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace tapwell;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    PlatformServices services = CreateWin32Services();
    AppSession session(WindowSessionStart(services, GatherWin32DataFolderInputs(), true));
    Tapwell& app = session.App();
    // For the end-to-end test of the keyboard hook: with the poll off, only the
    // hook can stop a run on Escape.
    const char* escapePoll = std::getenv("TAPWELL_ESCAPE_POLL");
    if (escapePoll && std::string_view(escapePoll) == "off") app.SetEscapePollOn(false);

    int status = 0;
    {
        MainWindow window(app);
        if (services.ownBoxes) services.ownBoxes(window.Handle());
        KeyWatch escape(window.Handle(), MainWindow::kInputArrivedMessage);
        session.Open(window, window.Closing());
        window.Show();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        status = static_cast<int>(msg.wParam);
        if (services.ownBoxes) services.ownBoxes(nullptr);
        session.Close();
    }
    return status;
}
