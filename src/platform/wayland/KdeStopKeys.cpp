/*
 * Takes global shortcuts from KDE's shortcut service over D-Bus and turns their presses into flags
 * that a caller polls. The taking methods register their actions through Register, then have
 * Listen connect the component's signal to Pressed, and undo their registrations when either step
 * fails. Pressed raises the flag of the action and then runs the m_arrived callback; TakeEscape
 * and its siblings read a flag and lower it in one step. One signal connection serves the stop,
 * pause, capture and digit actions alike.
 */
#include "platform/wayland/KdeStopKeys.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QList>
#include <QStringList>
#include <utility>

namespace tapwell {

namespace {

const QString kService = QString::fromLatin1(KdeStopKeys::kServiceName);
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kComponent = QStringLiteral("tapwell");
// These ids travel both ways: they name the action when it is registered and come back in the
// press signal, where Pressed compares them.
const QString kStop = QStringLiteral("stop");
const QString kPause = QStringLiteral("pause");
const QString kCapture = QStringLiteral("capture");
// The digits' actions add the digit: "digit-3".
const QString kDigitPrefix = QStringLiteral("digit-");

QString DigitAction(int digit) { return kDigitPrefix + QString::number(digit); }

// The digits' keys in Qt's codes: Qt::Key_0 .. Qt::Key_9 follow one another.
int DigitKey(int digit) { return Qt::Key_0 + digit; }

// The service's flags for setShortcut: the action is there now, and the
// keys given are the keys, not what the service remembers.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

// An action as the service names it: component and action, each by its id and its shown name.
QStringList ActionId(const QString& action) {
    // Anything but stop and pause starts with the capture text; the digits' actions have it
    // replaced below.
    QString shown = action == kStop    ? QStringLiteral("Stop the run")
                    : action == kPause ? QStringLiteral("Pause the run")
                                       : QStringLiteral("Capture the pointer's place");
    if (action.startsWith(kDigitPrefix)) {
        const int row = action.mid(kDigitPrefix.size()).toInt();
        // The digit 0 stands for row 10: "digit-0" is shown as row 10, "digit-3" as row 3.
        shown = QStringLiteral("Capture the pointer's place into row %1").arg(row == 0 ? 10 : row);
    }
    return {kComponent, action, QStringLiteral("Tapwell"), shown};
}

QDBusMessage Call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // Blocks the calling thread for at most 2000 milliseconds. A failure comes back as an error
    // message, which Register and Listen check and the unregister calls ignore.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
}

bool ServiceThere() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked up front so that a missing service ends the taking methods at once, not after a
    // string of failing calls.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

}  // namespace

KdeStopKeys::~KdeStopKeys() {
    // The service would keep the shortcuts after this object is gone. The three groups are taken
    // independently, so each has its own test.
    if (m_taken) Take(false);
    if (m_captureTaken) TakeCaptureKey(false);
    if (m_digitsTaken) TakeDigits(false);
}

void KdeStopKeys::Remove() {
    for (const QString& action : {kStop, kPause}) Call(QStringLiteral("unregister"), {kComponent, action});
}

void KdeStopKeys::RemoveDigits() {
    for (int digit = 0; digit <= 9; ++digit) Call(QStringLiteral("unregister"), {kComponent, DigitAction(digit)});
}

bool KdeStopKeys::Register(const QString& action, int key) {
    // The action must be known to the service before it can be given a key. This answer is not
    // looked at, since the one to setShortcut settles the outcome.
    Call(QStringLiteral("doRegister"), {ActionId(action)});
    const QDBusMessage answer = Call(
        QStringLiteral("setShortcut"),
        {ActionId(action), QVariant::fromValue(QList<int>{key}), QVariant::fromValue(kSetPresent | kNoAutoloading)});
    // The service answers with the keys the action now has. An error or an empty answer becomes an
    // empty list, so Register returns false.
    const QList<int> given = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                                 ? qdbus_cast<QList<int>>(answer.arguments().first())
                                 : QList<int>{};
    return given.contains(key);
}

bool KdeStopKeys::Listen() {
    // Connecting again would deliver each press twice, so a connection once made is kept, also
    // after the shortcuts are removed.
    if (m_listening) return true;
    const QDBusReply<QDBusObjectPath> component = Call(QStringLiteral("getComponent"), {kComponent});
    if (component.isValid()) {
        // SLOT names the method as text that is matched at run time: a change to Pressed's
        // parameters must be made here too.
        m_listening = QDBusConnection::sessionBus().connect(kService, component.value().path(), kComponentInterface,
                                                            QStringLiteral("globalShortcutPressed"), this,
                                                            SLOT(Pressed(QString, QString, qlonglong)));
    }
    return m_listening;
}

bool KdeStopKeys::Take(bool taken) {
    if (!ServiceThere()) return false;
    if (!taken) {
        Remove();
        m_taken = false;
        return true;
    }
    if (!std::exchange(m_cleaned, true)) Remove();  // what a run that crashed left
    // Both results are stored first, so F6 is tried even when Escape was refused; Listen runs only
    // when both were given.
    const bool stop = Register(kStop, Qt::Key_Escape);
    const bool pause = Register(kPause, Qt::Key_F6);
    m_taken = stop && pause && Listen();
    // The two keys are held together or not at all: when F6 is refused, Escape is released again.
    if (!m_taken) Remove();
    return m_taken;
}

bool KdeStopKeys::TakeCaptureKey(bool taken) {
    if (!ServiceThere()) return false;
    // First what a program that crashed left: the key is then given afresh.
    Call(QStringLiteral("unregister"), {kComponent, kCapture});
    m_captureTaken = false;
    if (!taken) return true;
    m_captureTaken = Register(kCapture, Qt::Key_F12) && Listen();
    if (!m_captureTaken) Call(QStringLiteral("unregister"), {kComponent, kCapture});
    return m_captureTaken;
}

bool KdeStopKeys::TakeDigits(bool taken) {
    if (!ServiceThere()) return false;
    // Also what a program that crashed left: the keys are then given afresh.
    RemoveDigits();
    // While this is false, Pressed ignores the digits' signals, so none counts until all ten keys
    // are held.
    m_digitsTaken = false;
    if (!taken) return true;
    // Presses left from an earlier taking are dropped.
    m_digits = {};
    bool all = true;
    // Stops at the first refusal: if "digit-4" is refused, 5 to 9 are not asked for and
    // RemoveDigits releases the rest.
    for (int digit = 0; digit <= 9 && all; ++digit) all = Register(DigitAction(digit), DigitKey(digit));
    m_digitsTaken = all && Listen();
    // None or all.
    if (!m_digitsTaken) RemoveDigits();
    return m_digitsTaken;
}

void KdeStopKeys::Pressed(const QString& component, const QString& shortcut, qlonglong /*timestamp*/) {
    if (component != kComponent) return;
    // A flag holds no count: two presses before the caller asks read as one.
    if (shortcut == kStop) m_escape = true;
    if (shortcut == kPause) m_f6 = true;
    if (shortcut == kCapture) m_f12 = true;
    if (m_digitsTaken && shortcut.startsWith(kDigitPrefix)) {
        bool number = false;
        const int digit = shortcut.mid(kDigitPrefix.size()).toInt(&number);
        // The number comes from a message, so it is checked before it indexes the ten flags:
        // "digit-12" and "digit-x" set nothing.
        if (number && digit >= 0 && digit <= 9) m_digits[static_cast<std::size_t>(digit)] = true;
    }
    // Runs after the flags are set, so the callback can already ask for the press. It also runs
    // for an action of this component that set no flag.
    if (m_arrived) m_arrived();
}

bool KdeStopKeys::TakeEscape() { return std::exchange(m_escape, false); }

bool KdeStopKeys::TakeF6() { return std::exchange(m_f6, false); }

bool KdeStopKeys::TakeF12() { return std::exchange(m_f12, false); }

bool KdeStopKeys::TakeDigit(int digit) {
    if (digit < 0 || digit > 9) return false;
    return std::exchange(m_digits[static_cast<std::size_t>(digit)], false);
}

}  // namespace tapwell
