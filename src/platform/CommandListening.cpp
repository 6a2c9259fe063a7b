/*
 * Ties the command socket to the Qt event loop. Each call of the returned function first drops the
 * old notifier and listener, then opens new ones if it was given a handler.
 */
#include "platform/CommandListening.h"

#include <QSocketNotifier>
#include <memory>

#include "platform/posix/CommandSocket.h"

namespace tapwell {

ListenForCommands CommandListeningOnQt() {
    struct Listening {
        // The notifier goes first: it watches the listener's descriptor.
        std::unique_ptr<CommandListener> listener;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    // Shared because std::function must be copyable and the unique pointers are not; all copies
    // steer the same listener.
    auto listening = std::make_shared<Listening>();
    return [listening](std::function<bool(std::string_view line)> heard) -> std::string {
        listening->notifier.reset();
        listening->listener.reset();
        if (!heard) return {};
        const CommandFolder folder = CommandFolderFromEnvironment();
        if (!folder.problem.empty()) return folder.problem;
        std::string problem;
        listening->listener = CommandListener::Open(folder.folder, std::move(heard), problem);
        if (!listening->listener) return problem;
        listening->notifier = std::make_unique<QSocketNotifier>(listening->listener->Fd(), QSocketNotifier::Read);
        // The bare pointer holds because the notifier, and this connection with it, is destroyed
        // before the listener.
        QObject::connect(listening->notifier.get(), &QSocketNotifier::activated,
                         [listener = listening->listener.get()] { listener->Service(); });
        return {};
    };
}

}  // namespace tapwell
