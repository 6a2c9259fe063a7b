#pragma once

#include <filesystem>
#include <string>

namespace tapwell {

struct AutostartResult {
    bool ok = true;
    std::string reason;  // why it failed, for the user
    explicit operator bool() const { return ok; }
};

// Starting Tapwell when the user logs on: the Run key of the registry on
// Windows, an XDG autostart entry on Linux.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Registers the program (the full path of its executable) under the entry
    // "tapwell"; fails with a reason when the entry could not be written.
    virtual AutostartResult Register(const std::filesystem::path& program) = 0;
    // Removes the entry; an entry that is already gone is no failure.
    virtual AutostartResult Unregister() = 0;
};

}  // namespace tapwell
