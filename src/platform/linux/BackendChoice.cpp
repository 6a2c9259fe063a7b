/*
 * Translates between backend names and Backend values. Parsing ignores case and reports an unknown
 * name as text in the result.
 */
#include "platform/linux/BackendChoice.h"

#include <algorithm>
#include <cctype>

#include "common/TerminalText.h"

namespace tapwell {

BackendRequest ParseBackendRequest(const std::optional<std::string>& value) {
    if (!value || value->empty()) return {};
    std::string name = *value;
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the unsigned char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "x11") return {Backend::X11, ""};
    if (name == "wlroots") return {Backend::Wlroots, ""};
    if (name == "kde") return {Backend::Kde, ""};
    if (name == "portal") return {Backend::Portal, ""};
    // A refusal carries Auto as well, so callers must check the problem text first. The word
    // "auto" is refused too; only an unset or empty value gives Auto without a problem.
    return {Backend::Auto, "TAPWELL_BACKEND=" + ShownOnTerminal(*value) +
                               " names no backend. This build has x11, wlroots, kde and portal; leave "
                               "TAPWELL_BACKEND unset to let the session choose."};
}

const char* BackendName(Backend backend) {
    switch (backend) {
        case Backend::X11: return "x11";
        case Backend::Wlroots: return "wlroots";
        case Backend::Kde: return "kde";
        case Backend::Portal: return "portal";
        case Backend::Auto: break;
    }
    return "auto";
}

}  // namespace tapwell
