/*
 * Starts a child process with its standard output on a pipe and gathers what arrives there. It
 * drains the pipe and waits briefly on the process by turns, so the child cannot stay blocked on a
 * full pipe while the caller's function does its part. Once the child has ended or been stopped, a
 * last read takes what is left, and then the exit code is fetched and the handles are closed.
 */
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tapwell::test {

struct ProcessOutcome {
    bool started = false;
    DWORD exitCode = 0;
    std::string out;  // standard output, as the bytes the program wrote
};

// Runs a Windows program and collects its standard output. `whileRunning` is
// called about every 20 ms until the program ends (to answer its message box);
// the program is ended after `timeoutMs`.
inline ProcessOutcome RunProcess(const std::string& commandLine, const std::string& folder,
                                 const std::function<void()>& whileRunning = {}, DWORD timeoutMs = 60000) {
    ProcessOutcome outcome;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return outcome;
    // The child inherits whatever is inheritable, so the read end is taken out and stays on this
    // side alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    outcome.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0;
    // This copy of the write end has to go: the last read loop ends only when no writer is left.
    CloseHandle(writeEnd);
    if (!outcome.started) {
        CloseHandle(readEnd);
        return outcome;
    }
    const DWORD began = GetTickCount();
    for (;;) {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
            outcome.out.append(buffer, got);
        }
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) break;
        if (whileRunning) whileRunning();
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (GetTickCount() - began > timeoutMs) {
            TerminateProcess(process.hProcess, 999);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) outcome.out.append(buffer, got);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return outcome;
}

}  // namespace tapwell::test
