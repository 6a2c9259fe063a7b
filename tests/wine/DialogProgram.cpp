// Opens the program's input box and then a Yes/No message box, for the
// end-to-end test that answers them with real keys on an X display, and
// writes the answers to the log file named on the command line:
//   answer TEXT | cancel      (the input box)
//   yes | no                  (the message box)
//   DialogProgram.exe LOG
#include "platform/win32/Win32Dialogs.h"

#include <cstdio>

#include "platform/win32/Win32Text.h"

int wmain(int count, wchar_t** arguments) {
    if (count < 2) return 2;
    FILE* log = _wfopen(arguments[1], L"wb");
    if (log == nullptr) return 3;
    tapwell::Win32Dialogs dialogs;
    const auto text = dialogs.InputBox("Your name?", "Tapwell e2e input", "default", tapwell::DialogPosition{200, 150});
    std::fputs(text ? ("answer " + *text + "\n").c_str() : "cancel\n", log);
    std::fflush(log);
    const tapwell::DialogAnswer answer = dialogs.MessageBox(
        "Save the changes?", "Tapwell e2e question", tapwell::MessageButtons::YesNo, tapwell::MessageIcon::Question);
    std::fputs(answer == tapwell::DialogAnswer::Yes ? "yes\n" : "no\n", log);
    std::fclose(log);
    return 0;
}
