/*
 * Connects a command listener to Qt's event loop. The function it returns drops the current
 * listener, then opens a new one for the given handler, or stops there if the handler is empty. It
 * returns an empty string on success and the problem's text otherwise.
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
        // Members are destroyed in reverse order, so the notifier has to be declared after the
        // listener.
        std::unique_ptr<QSocketNotifier> notifier;
    };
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
        // The callback holds the state weakly, since the state owns the notifier and a strong
        // pointer would keep both alive for ever.
        QObject::connect(listening->notifier.get(), &QSocketNotifier::activated,
                         [weak = std::weak_ptr<Listening>(listening)] {
                             const std::shared_ptr<Listening> alive = weak.lock();
                             if (!alive || !alive->listener) return;
                             // A command may open a box, whose loop would otherwise hear the
                             // same readiness again and again until the box closes.
                             QSocketNotifier* notifier = alive->notifier.get();
                             notifier->setEnabled(false);
                             alive->listener->Service();
                             // If the command led to a stop or a new start, the old notifier is
                             // gone and must not be touched.
                             if (alive->notifier.get() == notifier) notifier->setEnabled(true);
                         });
        return {};
    };
}

}  // namespace tapwell
