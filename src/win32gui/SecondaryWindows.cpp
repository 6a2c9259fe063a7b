/*
 * Opens the secondary windows without blocking, at most one of each kind, and closes those that
 * are open. A global pointer per kind records the open window, and ShowOnce either creates it or
 * shows the existing one again.
 */
#include "win32gui/SecondaryWindows.h"

#include "win32gui/AboutWindow.h"
#include "win32gui/ColourSelectorWindow.h"
#include "win32gui/LoadSetWindow.h"
#include "win32gui/TutorialPanel.h"

namespace tapwell {
namespace {

// The open ones; each window clears its entry as it goes.
AboutWindow* g_about = nullptr;
TutorialPanel* g_tutorial = nullptr;
ColourSelectorWindow* g_colours = nullptr;
LoadSetWindow* g_loadSet = nullptr;

// `make` runs only when no window is open, so a callback passed for an open window is not used.
// The lambda may capture `open` by reference because it refers to a global that outlives the
// window.
template <typename Window, typename Make>
void ShowOnce(Window*& open, Make make) {
    if (open == nullptr) {
        open = make();
        if (open == nullptr) return;
        open->onGone = [&open] { open = nullptr; };
    }
    open->Show();
}

}  // namespace

void ShowAboutBox(HWND owner, Tapwell& app) {
    ShowOnce(g_about, [&] { return AboutWindow::Create(owner, app); });
}

void OpenTutorialWindow(HWND owner, Tapwell& app) {
    ShowOnce(g_tutorial, [&] { return TutorialPanel::Create(owner, app); });
}

void OpenColourSelector(HWND owner, Tapwell& app, std::function<void()> applyToMain) {
    ShowOnce(g_colours, [&] { return ColourSelectorWindow::Create(owner, app, std::move(applyToMain)); });
}

void OpenLoadSetDialog(HWND owner, Tapwell& app, std::function<void()> endProgram) {
    ShowOnce(g_loadSet, [&] { return LoadSetWindow::Create(owner, app, std::move(endProgram)); });
}

void CloseSecondaryWindows() {
    if (g_about != nullptr) g_about->Close();
    if (g_tutorial != nullptr) g_tutorial->Close();
    if (g_loadSet != nullptr) g_loadSet->Close();
    if (g_colours != nullptr) g_colours->Close();
}

}  // namespace tapwell
