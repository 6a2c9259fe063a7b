#pragma once

#include <windows.h>

#include <functional>

namespace tapwell {

class Tapwell;

// The windows besides the main window. Each opens without waiting for it to
// close; opening one that is open brings it to the front.
void ShowAboutBox(HWND owner, Tapwell& app);
void OpenTutorialWindow(HWND owner, Tapwell& app);
// `applyToMain` repaints the main window in the colours just stored.
void OpenColourSelector(HWND owner, Tapwell& app, std::function<void()> applyToMain);
// `endProgram` ends the program without its shut-down: a loaded set is in
// Settings.ini and nothing may write over it.
void OpenLoadSetDialog(HWND owner, Tapwell& app, std::function<void()> endProgram);
// Closes every one of them that is open.
void CloseSecondaryWindows();

}  // namespace tapwell
