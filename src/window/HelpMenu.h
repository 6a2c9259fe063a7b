#pragma once

#include "support/HelpAndUpdates.h"

class QWidget;

namespace tapwell {

class MainWindow;
class Tapwell;

// The help, updates and link requests of the application, on its shell and
// its settings.
HelpAndUpdates MakeHelp(Tapwell& app);

// Wires the About menu: "About", "Simulator", "Help" and "Check for
// Updates...". Call once, after the program folder is known: it also picks
// the help document the program opens (the compiled one where a viewer can
// read it, else the HTML version) and gives the error report the support
// address from the settings. Calling it again only picks those again.
void ConnectHelpMenu(MainWindow& window, Tapwell& app);

// Shows the about box, or the one already open.
void ShowAboutBox(QWidget& mainWindow, Tapwell& app);

// Opens the tutorial beside the main window, or raises the one already open:
// what WindowHost::OpenTutorial asks for.
void OpenTutorialWindow(QWidget& mainWindow, Tapwell& app);

// Closes the about box and the tutorial if open (the main window is closing).
void CloseHelpWindows(QWidget& mainWindow);

}  // namespace tapwell
