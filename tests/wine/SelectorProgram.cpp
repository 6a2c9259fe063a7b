// Opens the colour selector on the real Win32 services with its data in the
// folder named on the command line, runs until the selector is closed, and
// then writes the stored colour pair to LOG:
//   FontColor=VALUE
//   BGColor=VALUE
//   SelectorProgram.exe DATAFOLDER LOG
#include "frontend/win32/SecondaryWindows.h"
// (the line above first: it keeps <windows.h>'s MessageBox macro away from Dialogs)
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Tapwell.h"
#include "platform/win32/Win32Services.h"

int wmain(int count, wchar_t** arguments) {
    if (count < 3) return 2;
    tapwell::PlatformServices services = tapwell::CreateWin32Services();
    tapwell::Tapwell app(tapwell::TapwellServices{*services.input, *services.eventLoop, *services.dialogs,
                                                  *services.shell, *services.systemInfo, *services.autostart},
                         std::filesystem::path(arguments[1]));
    tapwell::OpenColourSelector(nullptr, app, [] {});
    MSG msg;
    while (FindWindowW(L"TapwellPopupWindow", L"Color Selector") != nullptr && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    FILE* log = _wfopen(arguments[2], L"wb");
    if (log == nullptr) return 3;
    for (const char* key : {"FontColor", "BGColor"}) {
        std::fprintf(log, "%s=%s\n", key, app.Settings().ReadSetting("Form", key).c_str());
    }
    std::fclose(log);
    return 0;
}
