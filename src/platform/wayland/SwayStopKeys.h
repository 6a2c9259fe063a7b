#pragma once

#include <array>
#include <memory>
#include <string>

namespace tapwell {

// Escape and F6 on sway, which tells no client of keys meant for another:
// while a run lasts, sway itself is asked (over its IPC socket, $SWAYSOCK)
// to bind them to a command that does nothing, and each time a binding runs
// sway says so on a subscribed connection. The bindings are removed when the
// run ends. Sway handles those two keys meanwhile: the focused window does
// not get them during a run, as with any sway binding.
//
// F12, the capture key, is bound the same way for as long as the program
// runs (TakeCaptureKey): captures must work at any time, and sway then keeps
// F12 from the focused window while Tapwell runs.
//
// The digit keys "0".."9" are bound the same way while "Enable HotKeys" is
// checked (TakeDigits): the focused window does not get them meanwhile. A
// binding names the process that made it: one that a Tapwell left behind
// as it crashed is removed when its digit is next pressed.
class SwayStopKeys {
public:
    // Connects twice to sway's IPC socket (commands, and the binding events);
    // nothing when it cannot be reached or refuses the subscription.
    static std::unique_ptr<SwayStopKeys> Connect(const std::string& socketPath);
    ~SwayStopKeys();
    SwayStopKeys(const SwayStopKeys&) = delete;
    SwayStopKeys& operator=(const SwayStopKeys&) = delete;

    // Binds Escape and F6 (true) or removes those bindings (false); false
    // when sway did not do it.
    bool Take(bool taken);
    bool Taken() const { return m_taken; }
    // Binds F12 (true) or removes that binding (false); false when sway did not do it.
    bool TakeCaptureKey(bool taken);
    bool CaptureKeyTaken() const { return m_captureTaken; }
    // The events connection: readable when sway has run a binding.
    int EventFd() const { return m_events; }
    // Reads what sway has said, without waiting.
    void ReadEvents();
    // Whether Escape (stop) or F6 (pause) was pressed since the last call that asked.
    bool TakeEscape();
    bool TakeF6();
    // Whether F12 was pressed since the last call that asked.
    bool TakeF12();
    // Binds the digit keys (true) or removes those bindings (false); false
    // when sway did not do it.
    bool TakeDigits(bool taken);
    bool DigitsTaken() const { return m_digitsTaken; }
    // Whether the digit `digit` (0..9) was pressed since the last call that asked.
    bool TakeDigit(int digit);

private:
    SwayStopKeys(int commands, int events) : m_commands(commands), m_events(events) {}
    // Runs a sway command and waits for its answer; false when it failed.
    bool Run(const std::string& command);
    // A digit's binding ran; `rest` is its command past kDigitCommand.
    void HeardDigit(const std::string& rest);

    int m_commands;
    int m_events;
    int m_quietWriteEnd = -1;  // keeps m_events unreadable once sway has gone
    bool m_taken = false;
    bool m_captureTaken = false;
    bool m_escape = false;
    bool m_f6 = false;
    bool m_f12 = false;
    bool m_digitsTaken = false;
    std::array<bool, 10> m_digits{};
    std::string m_pending;  // bytes of a message not yet whole
};

}  // namespace tapwell
