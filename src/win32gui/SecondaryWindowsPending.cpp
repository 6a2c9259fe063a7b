// Until the secondary windows are built: each says so.
#include "win32gui/SecondaryWindows.h"

#include <string>

namespace tapwell {
namespace {

// Waits until the box is dismissed and leaves no window behind, which is why CloseSecondaryWindows
// below has nothing to do.
void NotBuiltYet(HWND owner, const wchar_t* what) {
    MessageBoxW(owner, (std::wstring(what) + L": not built yet.").c_str(), L"Tapwell", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// These definitions have the same signatures as those in SecondaryWindows.cpp, so a program can
// link only one of the two sets.
void ShowAboutBox(HWND owner, Tapwell&) { NotBuiltYet(owner, L"About"); }
void OpenTutorialWindow(HWND owner, Tapwell&) { NotBuiltYet(owner, L"Simulator"); }
void OpenColourSelector(HWND owner, Tapwell&, std::function<void()>) { NotBuiltYet(owner, L"Change Colors"); }
void OpenLoadSetDialog(HWND owner, Tapwell&, std::function<void()>) { NotBuiltYet(owner, L"Load Settings"); }
void CloseSecondaryWindows() {}

}  // namespace tapwell
