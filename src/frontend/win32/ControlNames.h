#pragma once

#include <windows.h>

#include <string>

namespace tapwell {

// Names controls as the Qt window names its widgets ("Text8" with row 3 is
// "Text8(3)"), as window properties that another process (a test) can read:
// "TapwellName" holds a global atom of the base name, "TapwellRow" the row + 1
// (0 for a control that is not one of a row's). Row numbers are not atoms: a
// long table would use up the system's atom table.
void SetControlName(HWND control, const wchar_t* name, int row = -1);
// The same for a name of the window model (UTF-8).
void SetControlName(HWND control, const char* name, int row = -1);
// Removes the name: a spare row control answers to none.
void ClearControlName(HWND control);
// "Text8(3)", "Text43", or "" for none.
std::wstring ControlName(HWND control);

inline constexpr const wchar_t* kNameProperty = L"TapwellName";
inline constexpr const wchar_t* kRowProperty = L"TapwellRow";

}  // namespace tapwell
