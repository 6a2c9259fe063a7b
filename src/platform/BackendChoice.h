#pragma once

#include <optional>
#include <string>

namespace tapwell {

// The desktop backends a session can use; the factory picks one.
enum class Backend { Auto, X11, Wlroots, Portal };

// What TAPWELL_BACKEND asks for: a backend, or why the value cannot be used.
struct BackendRequest {
    Backend backend = Backend::Auto;
    std::string problem;  // empty when the value is usable
};

// Reads TAPWELL_BACKEND's value (nothing or empty: the session decides).
// "x11", "wlroots" and "portal" force one; "kde" is named as a backend that
// this build does not have yet; anything else is refused by name.
BackendRequest ParseBackendRequest(const std::optional<std::string>& value);

// The backend's name as the player and the hint line say it.
const char* BackendName(Backend backend);

}  // namespace tapwell
