#include "platform/win32/Win32Shell.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "platform/win32/Win32Text.h"

namespace tapwell {

int Win32Shell::Open(const ShellRequest& request) {
    // The wide call: targets are built from the program folder, whose name may
    // hold characters the 8-bit code page has not got.
    const std::wstring operation = Utf8ToWide(request.operation);
    const std::wstring target = Utf8ToWide(request.target);
    const std::wstring parameters = Utf8ToWide(request.parameters);
    const std::wstring folder = Utf8ToWide(request.folder);
    HINSTANCE result = ShellExecuteW(nullptr, operation.empty() ? nullptr : operation.c_str(), target.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(),
                                     folder.empty() ? nullptr : folder.c_str(), request.show);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

}  // namespace tapwell
