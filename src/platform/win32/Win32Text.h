#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tapwell {

// The program keeps text as UTF-8; the wide Windows functions take UTF-16.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// A window's or a control's text (GetWindowTextW), wide and as UTF-8.
std::wstring WindowTextWide(HWND window);
std::string WindowText(HWND window);
// The system's message for an error code, as a sentence for the user.
std::string ErrorText(unsigned long errorCode);

}  // namespace tapwell
