/*
 * Forwards read readiness of fd to the callback; the notifier is this object's child, so Qt
 * deletes it along with its parent.
 */
#include "platform/qt/InputWatcher.h"

#include <QSocketNotifier>

namespace tapwell {

InputWatcher::InputWatcher(int fd, std::function<void()> arrived, QObject* parent)
    : QObject(parent), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)), m_arrived(std::move(arrived)) {
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (m_arrived) m_arrived();
    });
}

}  // namespace tapwell
