#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace tapwell {

// A value of an a{sv} dictionary as the remote-desktop interfaces use them:
// numbers, booleans, strings and object paths, pairs of integers (positions
// and sizes), and the portal's list of streams.
struct BusStream {
    std::uint32_t node = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
};
using BusValue = std::variant<std::monostate, std::uint32_t, std::int32_t, bool, std::string,
                              std::pair<std::int32_t, std::int32_t>, std::vector<BusStream>>;
using BusDictionary = std::map<std::string, BusValue>;

// One private connection to the user's session bus ($DBUS_SESSION_BUS_ADDRESS),
// used synchronously: every call waits for its answer, and signals are read
// while waiting for one. Needs no event loop, so it works before any
// QCoreApplication exists.
class SessionBus {
public:
    // The bus at `address` (empty: the session's). Nothing, with a sentence
    // in `problem`, when it cannot be reached.
    static std::optional<SessionBus> Open(const std::string& address, std::string& problem);
    ~SessionBus();
    SessionBus(SessionBus&& other) noexcept;
    SessionBus& operator=(SessionBus&&) = delete;
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Whether some process owns the name.
    bool HasOwner(const std::string& name);
    // This connection's unique name (":1.42").
    std::string UniqueName() const;

    // A method call: `append` adds the arguments to the message, `read`
    // reads the answer (either may be empty). False with the bus's error
    // text in `error` when the call failed.
    bool Call(const std::string& service, const std::string& path, const std::string& interface,
              const std::string& method, const std::function<bool(sd_bus_message*)>& append,
              const std::function<bool(sd_bus_message*)>& read, std::string& error);
    // A property's value read with `read` (the message stands at the variant's contents).
    bool GetProperty(const std::string& service, const std::string& path, const std::string& interface,
                     const std::string& property, const char* type, const std::function<bool(sd_bus_message*)>& read,
                     std::string& error);

    // Listens for a signal; `heard` reads it and returns true once it was the one awaited.
    bool Listen(const std::string& path, const std::string& interface, const std::string& member,
                std::function<void(sd_bus_message*)> heard);
    // Handles arriving messages until `done` holds or the time is up; false then.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    explicit SessionBus(sd_bus* bus);
    sd_bus* m_bus;
    struct Listener;
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

// a{sv} out of and into messages.
bool AppendDictionary(sd_bus_message* message, const BusDictionary& entries);
bool ReadDictionary(sd_bus_message* message, BusDictionary& entries);

}  // namespace tapwell
