#pragma once

#include <string>

namespace tapwell {

// Show states requested of the program that opens a target.
inline constexpr int kShowHidden = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximised = 3;
inline constexpr int kShowShown = 5;

// A hand-over to the desktop's opener: a document, a web address, a mail link
// or a program, opened by whatever the desktop chooses.
struct ShellRequest {
    std::string owner;      // object name of the window it is opened for; empty for none
    std::string operation;  // "open" (the keep-alive page passes "Open")
    std::string target;
    std::string parameters;
    std::string folder;  // working folder; empty for none
    int show = kShowNormal;

    bool operator==(const ShellRequest&) const = default;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Returns at once, without waiting for the opened program: a value above 32
    // when the opener accepted the target, 32 or less when it failed.
    virtual int Open(const ShellRequest& request) = 0;
};

}  // namespace tapwell
