// Prints the desktop's visible top-level windows and their controls, for the
// main-window test to read: one line per window, tab-separated.
//   W  handle  class  left  top  width  height  title
//   C  parent-handle  class  name  visible  enabled  left  top  width  height  text
// A control's name is the one Tapwell gives it in its properties ("Text8(2)").
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    // One line per control: line breaks in a text are shown as \n.
    std::string flat;
    for (char c : out) {
        if (c == '\r') continue;
        flat += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
    }
    return flat;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

// Another process's controls answer WM_GETTEXT; GetWindowText would not ask them.
std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 500, &length);
    return text;
}

std::wstring NameOf(HWND window) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"TapwellName")));
    if (atom == 0) return {};
    wchar_t buffer[64] = {};
    const UINT length = GlobalGetAtomNameW(atom, buffer, 64);
    std::wstring name(buffer, length);
    const auto row = static_cast<long long>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"TapwellRow")));
    if (row > 0) name += L"(" + std::to_wstring(row - 1) + L")";
    return name;
}

BOOL CALLBACK DumpChild(HWND child, LPARAM parent) {
    RECT r{};
    GetWindowRect(child, &r);
    std::printf("C\t%p\t%s\t%s\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", reinterpret_cast<void*>(parent),
                Utf8(ClassOf(child)).c_str(), Utf8(NameOf(child)).c_str(), IsWindowVisible(child) ? 1 : 0,
                IsWindowEnabled(child) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                Utf8(TextOf(child)).c_str());
    return TRUE;
}

BOOL CALLBACK DumpTop(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("W\t%p\t%s\t%ld\t%ld\t%ld\t%ld\t%s\n", reinterpret_cast<void*>(window), Utf8(ClassOf(window)).c_str(),
                r.left, r.top, r.right - r.left, r.bottom - r.top, Utf8(TextOf(window)).c_str());
    EnumChildWindows(window, DumpChild, reinterpret_cast<LPARAM>(window));
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(DumpTop, 0);
    std::fflush(stdout);
    return 0;
}
