#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tapwell {

// Runs `arrived` whenever a socket of the input backend becomes readable: a
// key or button event is waiting. The engine's polls still run on their
// timers; this only lets a stop key act without waiting for the next poll.
class InputWatcher : public QObject {
    Q_OBJECT
public:
    InputWatcher(int fd, std::function<void()> arrived, QObject* parent = nullptr);

private:
    QSocketNotifier* m_notifier;
    std::function<void()> m_arrived;
};

}  // namespace tapwell
