/*
 * Finds the portal's dialog in the accessibility tree and works its controls over D-Bus. Answer
 * does this for both public functions: it polls until one application shows all the controls it
 * needs, then either presses Cancel or sets the controls and presses Share. The small helpers
 * above it each make one bus call and turn a failed call into an empty or zero result, so a
 * control that is not there yet simply leads to another try.
 */
#include "PortalDialog.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/portal/SessionBus.h"

namespace tapwell::test {

namespace {

const std::string kAccessible = "org.a11y.atspi.Accessible";

// Address of one accessible object. Both parts are needed, since the tree spans several processes
// and a path has meaning only within its service.
struct Node {
    std::string service;
    std::string path;
};

// Direct children of the node, in the order of the reply. A failed call leaves the list empty, and
// its error text is dropped.
std::vector<Node> Children(SessionBus& bus, const Node& node) {
    std::vector<Node> children;
    std::string error;
    bus.Call(
        node.service, node.path, kAccessible, "GetChildren", {},
        [&](sd_bus_message* m) {
            if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(so)") < 0) return false;
            const char* service = nullptr;
            // These pointers refer to memory of the message, so the strings are copied into a Node
            // while it is still alive.
            const char* path = nullptr;
            while (sd_bus_message_read(m, "(so)", &service, &path) > 0) children.push_back({service, path});
            return sd_bus_message_exit_container(m) >= 0;
        },
        error);
    return children;
}

// Reads one string of the node, empty when the call fails. "Name" is a property in AT-SPI and
// needs GetProperty; the other texts, such as the role's name, come from methods.
std::string Text(SessionBus& bus, const Node& node, const std::string& method) {
    std::string text;
    std::string error;
    auto read = [&](sd_bus_message* m) {
        const char* value = nullptr;
        if (sd_bus_message_read(m, "s", &value) < 0 || !value) return false;
        text = value;
        return true;
    };
    if (method == "Name") {
        bus.GetProperty(node.service, node.path, kAccessible, "Name", "s", read, error);
    } else {
        bus.Call(node.service, node.path, kAccessible, method, {}, read, error);
    }
    return text;
}

// The first node, depth first, of this role whose name holds `name`.
std::optional<Node> Find(SessionBus& bus, const Node& from, const std::string& role, const std::string& name,
                         int depth = 0) {
    // The role must match exactly, the name need only be contained: "Share" would also match
    // "Share Screen". The name is fetched only when the role fits, which saves a round trip for
    // most nodes.
    if (Text(bus, from, "GetRoleName") == role && Text(bus, from, "Name").find(name) != std::string::npos) {
        return from;
    }
    // Bounds the recursion. The start is depth 0, so nodes at depth 17 are still compared but
    // their children are not visited.
    if (depth > 16) return std::nullopt;
    for (const Node& child : Children(bus, from)) {
        if (std::optional<Node> found = Find(bus, child, role, name, depth + 1)) return found;
    }
    return std::nullopt;
}

// Sends the single integer 0, an index: the first action for DoAction, the first child for
// SelectChild. True needs both a successful call and a reply of true.
bool Act(SessionBus& bus, const Node& node, const std::string& interface, const std::string& method) {
    // An int because sd-bus stores a D-Bus boolean as an int, which a C++ bool could not hold.
    int done = 0;
    std::string error;
    return bus.Call(
               node.service, node.path, interface, method,
               [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0) >= 0; },
               [&](sd_bus_message* m) { return sd_bus_message_read(m, "b", &done) >= 0; }, error) &&
           done;
}

// Whether the node's states hold "checked" (AT-SPI's state set: two words
// of bits, ATSPI_STATE_CHECKED is bit 4 of the first).
bool Checked(SessionBus& bus, const Node& node) {
    std::vector<std::uint32_t> words;
    std::string error;
    bus.Call(
        node.service, node.path, kAccessible, "GetState", {},
        [&](sd_bus_message* m) {
            if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "u") < 0) return false;
            std::uint32_t word = 0;
            while (sd_bus_message_read(m, "u", &word) > 0) words.push_back(word);
            return sd_bus_message_exit_container(m) >= 0;
        },
        error);
    // The mask is 16: a first word of 0x10 counts as checked, 0x0F does not. No words at all, as
    // after a failed call, count as unchecked.
    return !words.empty() && (words[0] & (1u << 4)) != 0;
}

// How many of the list's children are selected.
int SelectedCount(SessionBus& bus, const Node& node) {
    // Stays 0 when the property cannot be read, so an unanswered call looks like an empty
    // selection.
    std::int32_t count = 0;
    std::string error;
    bus.GetProperty(
        node.service, node.path, "org.a11y.atspi.Selection", "NSelectedChildren", "i",
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "i", &count) >= 0; }, error);
    return count;
}

// Waits until `holds` is true, at most a few seconds: the dialog sets its
// controls up after they appear, later on a busy machine.
template <typename Holds>
bool Settles(Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

namespace {

// The timeout covers the search for the dialog only. It is tested at the top of each pass, so once
// the controls are found the two waits in Settles may add about 5 s each.
bool Answer(const std::string& sessionBusAddress, std::chrono::milliseconds timeout, bool allow, std::string& problem) {
    std::optional<SessionBus> session = SessionBus::Open(sessionBusAddress, problem);
    if (!session) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            problem = "no remote-desktop dialog with a Share button came";
            return false;
        }
        // Every `continue` below comes back through this pause, which keeps the retries from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string address;
        std::string error;
        // The accessibility bus is separate from the session bus, which only hands out its
        // address. It is asked for anew in each pass, as the service may not answer at first.
        if (!session->Call(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", {},
                [&](sd_bus_message* m) {
                    const char* value = nullptr;
                    if (sd_bus_message_read(m, "s", &value) < 0 || !value) return false;
                    address = value;
                    return true;
                },
                error)) {
            continue;
        }
        // A failure here is retried though it writes to `problem`, so that text has meaning only
        // when false is returned.
        std::optional<SessionBus> a11y = SessionBus::Open(address, problem);
        if (!a11y) continue;
        const Node root{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
        std::optional<Node> share;
        std::optional<Node> cancel;
        std::optional<Node> list;
        std::optional<Node> interaction;
        // The other controls are looked up in the application that holds the Share button, so a
        // Cancel button elsewhere on the desktop is not taken.
        for (const Node& application : Children(*a11y, root)) {
            share = Find(*a11y, application, "button", "Share");
            if (!share) continue;
            cancel = Find(*a11y, application, "button", "Cancel");
            list = Find(*a11y, application, "list", "");
            interaction = Find(*a11y, application, "switch", "Allow remote interaction");
            break;
        }
        // A dialog still being built may lack some controls; the next pass then searches from the
        // root again. Refusing waits for all four too, though it presses only Cancel.
        if (!share || !cancel || !list || !interaction) continue;
        if (!allow) {
            if (Act(*a11y, *cancel, "org.a11y.atspi.Action", "DoAction")) return true;
            problem = "the dialog did not take the answer";
            return false;
        }
        // A monitor chosen and remote interaction on, each seen to hold
        // before Share: the switch toggles, so it is pressed only while off.
        if (SelectedCount(*a11y, *list) == 0 && !Act(*a11y, *list, "org.a11y.atspi.Selection", "SelectChild")) {
            problem = "the dialog's list did not take the choice of a monitor";
            return false;
        }
        // The reply to SelectChild says that the request was taken; this wait sees the selection
        // itself.
        if (!Settles([&] { return SelectedCount(*a11y, *list) > 0; })) {
            problem = "no monitor stayed chosen in the dialog";
            return false;
        }
        if (!Checked(*a11y, *interaction) && !Act(*a11y, *interaction, "org.a11y.atspi.Action", "DoAction")) {
            problem = "the dialog's switch for remote interaction did not take the press";
            return false;
        }
        if (!Settles([&] { return Checked(*a11y, *interaction); })) {
            problem = "remote interaction did not stay on in the dialog";
            return false;
        }
        // Comes last, once both settings have been seen to hold.
        if (!Act(*a11y, *share, "org.a11y.atspi.Action", "DoAction")) {
            problem = "the dialog did not take the answer";
            return false;
        }
        return true;
    }
}

}  // namespace

bool AllowRemoteDesktop(const std::string& sessionBusAddress, std::chrono::milliseconds timeout, std::string& problem) {
    return Answer(sessionBusAddress, timeout, true, problem);
}

bool RefuseRemoteDesktop(const std::string& sessionBusAddress, std::chrono::milliseconds timeout,
                         std::string& problem) {
    return Answer(sessionBusAddress, timeout, false, problem);
}

}  // namespace tapwell::test
