#pragma once

#include <QObject>
#include <QString>
#include <array>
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
// F12, the capture key, is a shortcut of the same component for as long as
// the window program runs (TakeCaptureKey): captures must work at any time.
// What a crashed program left of it is removed when the next one takes it.
//
// The digit keys "0".."9" are shortcuts of the component while "Enable
// HotKeys" is checked (TakeDigits); the focused window does not get them
// meanwhile. What a crashed program left of them is removed by
// TakeDigits(false), which the window program calls as it starts.
//
// Uses the session bus of the Qt application: call it while one exists.
class KdeStopKeys : public QObject {
    Q_OBJECT

public:
    // The shortcut service's name on the session bus.
    static constexpr const char* kServiceName = "org.kde.kglobalaccel";

    KdeStopKeys() = default;
    ~KdeStopKeys() override;
    KdeStopKeys(const KdeStopKeys&) = delete;
    KdeStopKeys& operator=(const KdeStopKeys&) = delete;

    // Registers Escape and F6 (true) or removes them (false); false when the
    // service did not do it (no session bus, no shortcut service, a key taken
    // by another component).
    bool Take(bool taken);
    bool Taken() const { return m_taken; }
    // Registers F12 (true) or removes it (false); false when the service did not do it.
    bool TakeCaptureKey(bool taken);
    bool CaptureKeyTaken() const { return m_captureTaken; }
    // Whether Escape (stop), F6 (pause) or F12 (capture) was pressed since
    // the last call that asked for that key.
    bool TakeEscape();
    bool TakeF6();
    bool TakeF12();
    // Registers the digits (true) or removes them, whoever registered them
    // (false); false when the service did not do it.
    bool TakeDigits(bool taken);
    bool DigitsTaken() const { return m_digitsTaken; }
    // Whether the digit `digit` (0..9) was pressed since the last call that asked.
    bool TakeDigit(int digit);
    // Runs on the event loop when a shortcut's press arrives; empty: nothing runs.
    void SetArrived(std::function<void()> arrived) { m_arrived = std::move(arrived); }

private slots:
    void Pressed(const QString& component, const QString& shortcut, qlonglong timestamp);

private:
    // Removes the run's two shortcuts from the service, whoever registered them.
    void Remove();
    // Likewise the digits'.
    void RemoveDigits();
    // Registers one action with `key`; true when the service gave it that key.
    bool Register(const QString& action, int key);
    // Hears the component's presses; true once it does.
    bool Listen();

    bool m_cleaned = false;
    bool m_listening = false;
    bool m_taken = false;
    bool m_captureTaken = false;
    bool m_escape = false;
    bool m_f6 = false;
    bool m_f12 = false;
    bool m_digitsTaken = false;
    std::array<bool, 10> m_digits{};
    std::function<void()> m_arrived;
};

}  // namespace tapwell
