#include "frontend/win32/SecondaryWindows.h"

#include "frontend/win32/AboutWindow.h"
#include "frontend/win32/ColourSelectorWindow.h"
#include "frontend/win32/LoadSetWindow.h"
#include "frontend/win32/TutorialPanel.h"

namespace tapwell {
namespace {

// The open ones; each window clears its entry as it goes.
AboutWindow* openAbout = nullptr;
TutorialPanel* openTutorial = nullptr;
ColourSelectorWindow* openColours = nullptr;
LoadSetWindow* openLoadSet = nullptr;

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
    ShowOnce(openAbout, [&] { return AboutWindow::Create(owner, app); });
}

void OpenTutorialWindow(HWND owner, Tapwell& app) {
    ShowOnce(openTutorial, [&] { return TutorialPanel::Create(owner, app); });
}

void OpenColourSelector(HWND owner, Tapwell& app, std::function<void()> applyToMain) {
    ShowOnce(openColours, [&] { return ColourSelectorWindow::Create(owner, app, std::move(applyToMain)); });
}

void OpenLoadSetDialog(HWND owner, Tapwell& app, std::function<void()> endProgram) {
    ShowOnce(openLoadSet, [&] { return LoadSetWindow::Create(owner, app, std::move(endProgram)); });
}

void CloseSecondaryWindows() {
    if (openAbout != nullptr) openAbout->Close();
    if (openTutorial != nullptr) openTutorial->Close();
    if (openLoadSet != nullptr) openLoadSet->Close();
    if (openColours != nullptr) openColours->Close();
}

}  // namespace tapwell
