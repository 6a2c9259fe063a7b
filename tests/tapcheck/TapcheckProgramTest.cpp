// The program as the user runs it: a child process with its own folder and
// environment and no terminal, so the download question is answered No.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"

extern char** environ;

namespace tapwell {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
    bool hung = false;
};

Outcome RunTapcheck(const std::filesystem::path& folder, const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TAPCHECK_", 0) != 0) environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // no controlling terminal

    // The child's folder is set by changing ours around the spawn.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::string program = TAPCHECK_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp.data());
    std::filesystem::current_path(old);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);

    Outcome outcome;
    // A checker that hangs is stopped after a while and reported as hung.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            if (spawned == 0) ::kill(child, SIGKILL);
            outcome.hung = true;
            break;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        outcome.out.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) return outcome;
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

const std::string kHead =
    "\nThis program will check for the right file size of \nDynamic Link Library (MSVBVM60.DLL)\n";
const std::string kDeclined = "\nPlease download Visual Basic SP5 Runtime Files in order to use Tapwell v1.2\n";

TEST(TapcheckProgramTest, ACorrectRuntimeStartsTapwellFromTheCurrentFolder) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder / "lib");
    folder.Write("lib/MSVBVM60.DLL", std::string(1388544, '\0'));
    folder.Write("tapwell", "#!/bin/sh\necho started > started\n");
    ::chmod((folder / "tapwell").c_str(), 0755);
    const std::string directory = (folder / "lib").string();

    const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + directory});
    EXPECT_EQ(outcome.out, kHead + "\nSystem directory " + directory +
                               "\n\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n"
                               "\nSize of MSVBVM60.DLL is 1388544 bytes: Correct\n");
    EXPECT_EQ(outcome.status, 33);
}

TEST(TapcheckProgramTest, WithoutTapwellInTheFolderTheStatusIsTheShellsError) {
    test::TempFolder folder;
    folder.Write("MSVBVM60.DLL", std::string(1388544, '\0'));
    const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string()});
    EXPECT_NE(outcome.out.find("bytes: Correct\n"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.status, 2);
}

TEST(TapcheckProgramTest, AWrongOrMissingRuntimeIsDeclinedWithoutATerminal) {
    for (int size : {-1, 0, 1388543}) {
        SCOPED_TRACE(size);
        test::TempFolder folder;
        if (size >= 0) folder.Write("MSVBVM60.DLL", std::string(static_cast<size_t>(size), 'x'));
        const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string(),
                                                            "TAPCHECK_DOWNLOAD_HOST=mirror.example.org"});
        std::string expected = kHead + "\nSystem directory " + folder.Path().string() + "\n";
        expected += size < 0 ? "\nFile (MSVBVM60.DLL): Not Found\n"
                             : "\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n\nThe size of MSVBVM60.DLL is " +
                                   std::to_string(size) + " bytes: Incorrect\n";
        EXPECT_EQ(outcome.out, expected + kDeclined);
        EXPECT_EQ(outcome.status, 1);
    }
}

// Only a regular file is the runtime: whatever else carries its name is
// missing, and the checker neither blocks opening it nor reads it forever.
TEST(TapcheckProgramTest, WhatIsNoRegularFileIsMissingAndNeverHangsTheCheck) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> place;
    };
    for (const Case& c : std::vector<Case>{
             {"pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
             {"link to /dev/zero",
              [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }},
             {"folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
             {"link to a folder",
              [](const std::filesystem::path& at) {
                  std::filesystem::create_directory(at.parent_path() / "elsewhere");
                  std::filesystem::create_directory_symlink(at.parent_path() / "elsewhere", at);
              }},
             {"dangling link", [](const std::filesystem::path& at) { std::filesystem::create_symlink("nowhere", at); }},
         }) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        c.place(folder / "MSVBVM60.DLL");
        const Outcome outcome = RunTapcheck(folder.Path(), {"TAPCHECK_SYSTEM_DIR=" + folder.Path().string()});
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.out, kHead + "\nSystem directory " + folder.Path().string() +
                                   "\n\nFile (MSVBVM60.DLL): Not Found\n" + kDeclined);
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST(TapcheckProgramTest, TheSystemDirectoryDefaultsToUsrLib) {
    test::TempFolder folder;
    const Outcome outcome = RunTapcheck(folder.Path(), {});
    EXPECT_EQ(outcome.out.substr(0, kHead.size() + 27), kHead + "\nSystem directory /usr/lib\n");
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
}  // namespace tapwell
