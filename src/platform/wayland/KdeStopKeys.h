#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace tapwell {

// Escape and F6 on KDE Plasma, where KWin tells no client of keys meant for
// another: while a run lasts they are global shortcuts of a component of
// Tapwell's own ("tapwell") in KWin's shortcut service (org.kde.kglobalaccel
// on the session bus), whose presses arrive as D-Bus signals. Taken back at
// the run's end. The service keeps shortcuts across programs' lives: what a
// crashed run left registered is removed before the first run takes them.
// Meanwhile KWin handles those two keys: the focused window does not get them.
//
// Uses the session bus of the Qt application: call it while one exists.
class KdeStopKeys : public QObject {
    Q_OBJECT

public:
    KdeStopKeys() = default;
    ~KdeStopKeys() override;
    KdeStopKeys(const KdeStopKeys&) = delete;
    KdeStopKeys& operator=(const KdeStopKeys&) = delete;

    // Registers Escape and F6 (true) or removes them (false); false when the
    // service did not do it (no session bus, no shortcut service, a key taken
    // by another component).
    bool Take(bool taken);
    bool Taken() const { return m_taken; }
    // Whether Escape (stop) or F6 (pause) was pressed since the last call that asked.
    bool TakeEscape();
    bool TakeF6();
    // Runs on the event loop when a shortcut's press arrives; empty: nothing runs.
    void SetArrived(std::function<void()> arrived) { m_arrived = std::move(arrived); }

private slots:
    void Pressed(const QString& component, const QString& shortcut, qlonglong timestamp);

private:
    // Removes both shortcuts from the service, whoever registered them.
    void Remove();

    bool m_cleaned = false;
    bool m_listening = false;
    bool m_taken = false;
    bool m_escape = false;
    bool m_f6 = false;
    std::function<void()> m_arrived;
};

}  // namespace tapwell
