#include "frontend/win32/ControlNames.h"

#include "platform/win32/Win32Text.h"

namespace tapwell {

void SetControlName(HWND control, const wchar_t* name, int row) {
    // Adding an atom that exists only counts it again; the few base names stay.
    const ATOM atom = GlobalAddAtomW(name);
    SetPropW(control, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
    SetPropW(control, kRowProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(row + 1)));
}

void SetControlName(HWND control, const char* name, int row) { SetControlName(control, Utf8ToWide(name).c_str(), row); }

void ClearControlName(HWND control) {
    RemovePropW(control, kNameProperty);
    RemovePropW(control, kRowProperty);
}

std::wstring ControlName(HWND control) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(control, kNameProperty)));
    if (atom == 0) return {};
    wchar_t buffer[64] = {};
    const UINT length = GlobalGetAtomNameW(atom, buffer, 64);
    std::wstring name(buffer, length);
    const auto row = static_cast<long long>(reinterpret_cast<ULONG_PTR>(GetPropW(control, kRowProperty)));
    if (row > 0) name += L"(" + std::to_wstring(row - 1) + L")";
    return name;
}

}  // namespace tapwell
