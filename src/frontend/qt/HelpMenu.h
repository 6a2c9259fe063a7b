#pragma once

#include "app/MenuModel.h"

class QWidget;

namespace tapwell {

class MainWindow;
class Tapwell;

// Readies the About menu's help items, which the main window builds from the
// menu model. Call once the program folder is known: it picks the help
// document the program opens (the compiled one where a viewer can read it,
// else the HTML version) and gives the error report the support address from
// the settings. Calling it again picks those again.
void ConnectHelpMenu(MainWindow& window, Tapwell& app);

// Shows the about box, or the one already open.
void ShowAboutBox(QWidget& mainWindow, Tapwell& app);

// Opens the tutorial beside the main window, or raises the one already open:
// what WindowHost::OpenTutorial asks for.
void OpenTutorialWindow(QWidget& mainWindow, Tapwell& app);

// Closes the about box and the tutorial if open (the main window is closing).
void CloseHelpWindows(QWidget& mainWindow);

}  // namespace tapwell
