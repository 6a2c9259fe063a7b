#pragma once

#include <windows.h>
// MessageBox is the Dialogs member in what follows, not <windows.h>'s macro.
#undef MessageBox

#include <functional>

namespace tapwell {

class Tapwell;

// The main window's secondary windows. Each opens once: asking again shows
// and raises the one already open. None is modal.

// "About", owned by `owner`.
void ShowAboutBox(HWND owner, Tapwell& app);
// "Simulator", the tutorial, beside `owner` (the main window).
void OpenTutorialWindow(HWND owner, Tapwell& app);
// "Color Selector"; `applyToMain` colours the main window from the stored pair.
void OpenColourSelector(HWND owner, Tapwell& app, std::function<void()> applyToMain);
// "Load Settings..."; `endProgram` ends the program after a set is loaded,
// without the shut-down that would write over it.
void OpenLoadSetDialog(HWND owner, Tapwell& app, std::function<void()> endProgram);
// Closes whichever of them is open (the main window is closing).
void CloseSecondaryWindows();

}  // namespace tapwell
