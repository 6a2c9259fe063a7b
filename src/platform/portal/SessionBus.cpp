/*
 * Wraps an sd-bus connection: blocking calls, property reads, signal listeners and a wait loop,
 * plus the translation between D-Bus dictionaries and BusDictionary. Call sends a message and
 * hands the reply to the caller's reader; HasOwner and GetProperty are built on it. Signals that
 * arrive during a call are queued, and their listeners run when WaitUntil processes the
 * connection. A caller that expects a signal therefore calls Listen first, then Call, then
 * WaitUntil.
 */
#include "platform/portal/SessionBus.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <utility>

namespace tapwell {

// One signal subscription. sd-bus holds a raw pointer to heard, so the object must keep its
// address for as long as the slot lives; releasing the slot ends the subscription.
struct SessionBus::Listener {
    std::function<void(sd_bus_message*)> heard;
    sd_bus_slot* slot = nullptr;
    ~Listener() { sd_bus_slot_unref(slot); }
};

namespace {

// Unpacks the pointer that Listen registered. Returning 0 tells sd-bus to go on and offer the
// message to other handlers.
int Heard(sd_bus_message* message, void* data, sd_bus_error* /*error*/) {
    static_cast<std::function<void(sd_bus_message*)>*>(data)->operator()(message);
    return 0;
}

// Prefers the service's own words, then the error's D-Bus name. Failures on this side may have
// neither, and sd-bus gives those as a negative errno, hence the minus sign.
std::string ErrorText(const sd_bus_error& error, int result) {
    if (error.message) return error.message;
    if (error.name) return error.name;
    return std::strerror(-result);
}

// Declared ahead because the readers call each other: a value may hold streams, a stream holds a
// dictionary, and a dictionary holds values.
bool ReadValue(sd_bus_message* message, BusValue& value);

bool ReadStreams(sd_bus_message* message, std::vector<BusStream>& streams) {
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "(ua{sv})") < 0) return false;
    // Entering gives 0 at the end of the array, which ends the loop.
    while (sd_bus_message_enter_container(message, SD_BUS_TYPE_STRUCT, "ua{sv}") > 0) {
        BusStream stream;
        BusDictionary properties;
        if (sd_bus_message_read(message, "u", &stream.node) < 0 || !ReadDictionary(message, properties)) return false;
        // Position and size stay unset when the key is missing or holds another type; the caller
        // decides what that means.
        if (auto* p = std::get_if<std::pair<std::int32_t, std::int32_t>>(&properties["position"])) stream.position = *p;
        if (auto* s = std::get_if<std::pair<std::int32_t, std::int32_t>>(&properties["size"])) stream.size = *s;
        streams.push_back(stream);
        if (sd_bus_message_exit_container(message) < 0) return false;
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// The variant's contents, for the types the remote-desktop interfaces send;
// anything else is skipped.
bool ReadValue(sd_bus_message* message, BusValue& value) {
    const char* contents = nullptr;
    // Looks at the variant's signature without moving on, since entering it requires naming the
    // contents.
    if (sd_bus_message_peek_type(message, nullptr, &contents) < 0 || !contents) return false;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
    int result = 0;
    if (std::strcmp(contents, "u") == 0) {
        std::uint32_t v = 0;
        result = sd_bus_message_read(message, "u", &v);
        value = v;
    } else if (std::strcmp(contents, "i") == 0) {
        std::int32_t v = 0;
        result = sd_bus_message_read(message, "i", &v);
        value = v;
    } else if (std::strcmp(contents, "b") == 0) {
        // sd-bus reads and writes booleans as int, so a C++ bool must not be passed by address
        // here.
        int v = 0;
        result = sd_bus_message_read(message, "b", &v);
        value = v != 0;
    } else if (std::strcmp(contents, "s") == 0 || std::strcmp(contents, "o") == 0) {
        const char* v = nullptr;
        // The text belongs to the message, so it is copied into a std::string. Object paths end up
        // as plain strings as well.
        result = sd_bus_message_read_basic(message, contents[0], &v);
        value = std::string(v ? v : "");
    } else if (std::strcmp(contents, "(ii)") == 0) {
        std::int32_t a = 0, b = 0;
        result = sd_bus_message_read(message, "(ii)", &a, &b);
        value = std::make_pair(a, b);
    } else if (std::strcmp(contents, "a(ua{sv})") == 0) {
        std::vector<BusStream> streams;
        if (!ReadStreams(message, streams)) return false;
        value = std::move(streams);
    } else {
        // The contents must still be passed over, because a container can be left just when it has
        // been read to its end. The value stays as the caller gave it, and ReadDictionary stores
        // it under its key all the same.
        result = sd_bus_message_skip(message, contents);
    }
    return result >= 0 && sd_bus_message_exit_container(message) >= 0;
}

}  // namespace

std::optional<SessionBus> SessionBus::Open(const std::string& address, std::string& problem) {
    sd_bus* bus = nullptr;
    int result = 0;
    if (address.empty()) {
        result = sd_bus_open_user(&bus);
    } else if ((result = sd_bus_new(&bus)) >= 0) {
        // A given address needs the steps that sd_bus_open_user does by itself. Marking the
        // connection as a bus client makes it say Hello to the bus daemon, which is how it gets a
        // unique name.
        if ((result = sd_bus_set_address(bus, address.c_str())) >= 0 && (result = sd_bus_set_bus_client(bus, 1)) >= 0)
            result = sd_bus_start(bus);
        // A connection that was made but could not be set up is released here, as no SessionBus
        // will own it.
        if (result < 0) bus = sd_bus_unref(bus);
    }
    if (result < 0) {
        problem = "Tapwell cannot reach the session's D-Bus (" + std::string(std::strerror(-result)) +
                  "); the RemoteDesktop portal is offered there.";
        return std::nullopt;
    }
    return SessionBus(bus);
}

SessionBus::SessionBus(sd_bus* bus) : m_bus(bus) {}

// The source is left with a null connection, so its destructor closes nothing. Listeners are held
// by pointer and keep their addresses, so the pointers sd-bus has to them stay good.
SessionBus::SessionBus(SessionBus&& other) noexcept
    : m_bus(std::exchange(other.m_bus, nullptr)), m_listeners(std::move(other.m_listeners)) {}

SessionBus::~SessionBus() {
    // The slots belong to the connection, so they are released before it is closed. The close
    // first sends what is still queued.
    m_listeners.clear();
    if (m_bus) sd_bus_flush_close_unref(m_bus);
}

// False both when nobody owns the name and when the bus gives no answer. A service that could be
// started on demand but is not running has no owner.
bool SessionBus::HasOwner(const std::string& name) {
    int owned = 0;
    std::string error;
    const bool answered = Call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()) >= 0; },
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "b", &owned) >= 0; }, error);
    return answered && owned;
}

std::string SessionBus::UniqueName() const {
    const char* name = nullptr;
    if (sd_bus_get_unique_name(m_bus, &name) < 0 || !name) return {};
    return name;
}

// Sends one method call and blocks until its reply. Both callbacks may be empty: no arguments, or
// a reply of no interest. The reply is released on return, so read must copy any string or
// descriptor it wants to keep.
bool SessionBus::Call(const std::string& service, const std::string& path, const std::string& interface,
                      const std::string& method, const std::function<bool(sd_bus_message*)>& append,
                      const std::function<bool(sd_bus_message*)>& read, std::string& error) {
    sd_bus_message* call = nullptr;
    int result =
        sd_bus_message_new_method_call(m_bus, &call, service.c_str(), path.c_str(), interface.c_str(), method.c_str());
    if (result < 0) {
        error = std::strerror(-result);
        return false;
    }
    if (append && !append(call)) {
        sd_bus_message_unref(call);
        error = "the call's arguments could not be written";
        return false;
    }
    sd_bus_error busError{};  // SD_BUS_ERROR_NULL, without its C compound literal
    sd_bus_message* reply = nullptr;
    // A timeout of 0 means sd-bus's default, not an endless wait or none.
    result = sd_bus_call(m_bus, call, 0, &busError, &reply);
    sd_bus_message_unref(call);
    bool ok = result >= 0;
    // Must come before the error is freed, since the text is taken from it.
    if (!ok) error = ErrorText(busError, result);
    if (ok && read && !read(reply)) {
        error = "the answer to " + method + " could not be read";
        ok = false;
    }
    sd_bus_error_free(&busError);
    sd_bus_message_unref(reply);
    return ok;
}

bool SessionBus::GetProperty(const std::string& service, const std::string& path, const std::string& interface,
                             const std::string& property, const char* type,
                             const std::function<bool(sd_bus_message*)>& read, std::string& error) {
    return Call(
        service, path, "org.freedesktop.DBus.Properties", "Get",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "ss", interface.c_str(), property.c_str()) >= 0; },
        [&](sd_bus_message* m) {
            // The Get method wraps the property in a variant. A property of another type than
            // `type` fails at the entering, and read must consume the whole value, or leaving the
            // variant fails.
            return sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, type) >= 0 && read(m) &&
                   sd_bus_message_exit_container(m) >= 0;
        },
        error);
}

bool SessionBus::Listen(const std::string& path, const std::string& interface, const std::string& member,
                        std::function<void(sd_bus_message*)> heard) {
    // On the heap, so growth of m_listeners does not move the callback that sd-bus points to.
    auto listener = std::make_unique<Listener>();
    listener->heard = std::move(heard);
    // No sender is named, so the signal is heard from whoever sends it on that path. The call
    // returns after the bus has accepted the match, so a request sent afterwards cannot be
    // answered unheard.
    if (sd_bus_match_signal(m_bus, &listener->slot, nullptr, path.c_str(), interface.c_str(), member.c_str(), Heard,
                            &listener->heard) < 0) {
        return false;
    }
    m_listeners.push_back(std::move(listener));
    return true;
}

// Runs listeners until done holds. True leaves later messages queued for the next wait; false
// means the time ran out or the connection failed.
bool SessionBus::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Everything already read first: a call's answer may have brought signals with it.
        int processed = 0;
        while ((processed = sd_bus_process(m_bus, nullptr)) > 0) {
            // Checked after each message, so the wait ends at the one that fulfils it.
            if (done()) return true;
        }
        if (processed < 0) return false;
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        // The time is checked after the queue is emptied, so even a timeout of zero handles what
        // has already arrived.
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        // Takes microseconds from now: 30 seconds left is 30000000. Waking up proves nothing, so
        // the loop processes and checks again.
        if (sd_bus_wait(m_bus, static_cast<std::uint64_t>(left.count())) < 0) return false;
    }
}

// Writes the entries as a{sv}; with none it still writes an empty array, which Notify needs for
// its options. A failure may leave containers open, so the message must then be dropped, as Call
// does.
bool AppendDictionary(sd_bus_message* message, const BusDictionary& entries) {
    if (sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return false;
    for (const auto& [key, value] : entries) {
        int result = sd_bus_message_open_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (result >= 0) result = sd_bus_message_append_basic(message, 's', key.c_str());
        if (result < 0) return false;
        // The C++ type picks the D-Bus type, and receivers tell "u" from "i": a flag mask has to
        // be stored as uint32_t to arrive as "u".
        if (const auto* u = std::get_if<std::uint32_t>(&value)) {
            result = sd_bus_message_append(message, "v", "u", *u);
        } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
            result = sd_bus_message_append(message, "v", "i", *i);
        } else if (const auto* b = std::get_if<bool>(&value)) {
            result = sd_bus_message_append(message, "v", "b", static_cast<int>(*b));
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            result = sd_bus_message_append(message, "v", "s", s->c_str());
        } else {
            return false;  // the calls send no other kinds
        }
        if (result < 0 || sd_bus_message_close_container(message) < 0) return false;
    }
    return sd_bus_message_close_container(message) >= 0;
}

// Adds to entries without clearing them; a repeated key takes the later value. After a failure,
// the entries read so far remain.
bool ReadDictionary(sd_bus_message* message, BusDictionary& entries) {
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return false;
    int entered = 0;
    while ((entered = sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read_basic(message, 's', &key) < 0 || !key) return false;
        BusValue value;
        if (!ReadValue(message, value)) return false;
        entries[key] = std::move(value);
        if (sd_bus_message_exit_container(message) < 0) return false;
    }
    // The loop ends at 0 for the array's end and below 0 for an error, and this tells the two
    // apart.
    return entered >= 0 && sd_bus_message_exit_container(message) >= 0;
}

}  // namespace tapwell
