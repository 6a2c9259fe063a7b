/*
 * Opens, raises and closes the about box and the tutorial, keeping at most one visible window of
 * each. No pointer is stored: the main window's children are searched by type and object name, so
 * both windows must be its direct children.
 */
#include "frontend/qt/HelpMenu.h"

#include <cstdlib>

#include "app/AppSession.h"
#include "app/Tapwell.h"
#include "support/HelpLocation.h"
#include "frontend/qt/AboutBox.h"
#include "frontend/qt/TutorialWindow.h"

namespace tapwell {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Gives the visible child of that name, or null, upon which the callers create a new one. A
// minimised window still counts as visible to Qt.
template <typename Window>
Window* OpenChild(QWidget& mainWindow, const char* name) {
    // They delete themselves on close, a little later: one that is hidden
    // already is on its way out and must not be shown again.
    for (Window* child : mainWindow.findChildren<Window*>(name, Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) return child;
    }
    return nullptr;
}

}  // namespace

void ConnectHelpMenu(MainWindow& /*window*/, Tapwell& app) {
    // getenv gives null when PATH is not set; an empty text is passed on then.
    const char* path = std::getenv("PATH");
    SetUpHelp(app, kWindows, path ? path : "");
}

void ShowAboutBox(QWidget& mainWindow, Tapwell& app) {
    AboutBox* box = OpenChild<AboutBox>(mainWindow, "frmAbout");
    if (!box) box = new AboutBox(&mainWindow, app);
    box->show();
    box->raise();
    box->activateWindow();
}

void OpenTutorialWindow(QWidget& mainWindow, Tapwell& app) {
    TutorialWindow* tutorial = OpenChild<TutorialWindow>(mainWindow, "frmSimulator");
    if (!tutorial) tutorial = new TutorialWindow(&mainWindow, app);
    tutorial->show();
    // Unlike the about box, the tutorial is raised without a call to activate it.
    tutorial->raise();
}

void CloseHelpWindows(QWidget& mainWindow) {
    if (AboutBox* box = OpenChild<AboutBox>(mainWindow, "frmAbout")) box->close();
    if (TutorialWindow* tutorial = OpenChild<TutorialWindow>(mainWindow, "frmSimulator")) tutorial->close();
}

}  // namespace tapwell
