#include "platform/win32/RegistryAutostart.h"

#include "platform/win32/Win32Text.h"

namespace tapwell {
namespace {

AutostartResult Failed(const char* what, LONG error) {
    return {false, std::string(what) + ": " + ErrorText(static_cast<unsigned long>(error))};
}

}  // namespace

RegistryAutostart::RegistryAutostart(HKEY root, std::wstring keyPath, HKEY oldRoot)
    : m_root(root), m_keyPath(std::move(keyPath)), m_oldRoot(oldRoot == root ? nullptr : oldRoot) {}

std::wstring RegistryAutostart::CommandFor(const std::filesystem::path& program) {
    // The file name is fixed, whatever the running copy is called.
    std::wstring command = program.parent_path().wstring();
    if (!command.empty() && command.back() != L'\\' && command.back() != L'/') command += L'\\';
    command += Utf8ToWide(kWindowsProgramFile);
    // Unquoted, a path such as C:\My Apps\Tapwell.exe could be split at the space when the command
    // is run.
    if (command.find(L' ') != std::wstring::npos) command = L"\"" + command + L"\"";
    return command;
}

AutostartResult RegistryAutostart::Register(const std::filesystem::path& program) {
    const std::wstring command = CommandFor(program);
    HKEY key = nullptr;
    // Creates the key when it is missing and opens it otherwise, asking for no more than the right
    // to set values.
    LONG error = RegCreateKeyExW(m_root, m_keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return Failed("Could not open the list of programs started at log-on", error);
    // The length counts the terminating zero.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    error = RegSetValueExW(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return Failed("Could not add Tapwell to the programs started at log-on", error);
    return {};
}

AutostartResult RegistryAutostart::Unregister() {
    if (m_oldRoot != nullptr) {
        HKEY old = nullptr;
        if (RegOpenKeyExW(m_oldRoot, m_keyPath.c_str(), 0, KEY_SET_VALUE, &old) == ERROR_SUCCESS) {
            (void)RegDeleteValueW(old, kRunValueName);
            RegCloseKey(old);
        }
    }
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(m_root, m_keyPath.c_str(), 0, KEY_SET_VALUE, &key);
    if (error == ERROR_FILE_NOT_FOUND) return {};  // no list, so no entry either
    if (error != ERROR_SUCCESS) return Failed("Could not open the list of programs started at log-on", error);
    error = RegDeleteValueW(key, kRunValueName);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
        return Failed("Could not remove Tapwell from the programs started at log-on", error);
    }
    return {};
}

}  // namespace tapwell
