#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "support/Dialogs.h"

namespace tapwell {

// Message boxes on a terminal, for the player that has no window: a box is
// printed to the error output, a question reads its answer as a line from the
// input ("y" or "yes" for Yes; anything else, or the input's end, for No),
// and input boxes are refused as cancelled. On a terminal the run's pause box
// waits there for Enter; elsewhere it is printed and the run goes on, as
// with a box that is answered at once (the player holds that pause itself).
class TerminalDialogs : public Dialogs {
public:
    // `interactive`: the input is a terminal the user can answer on.
    TerminalDialogs(std::istream& in, std::ostream& err, bool interactive);
    // Reads the file descriptor `in` itself; whatever becomes readable on
    // `interrupt` (a signal's pipe) ends a wait for a line as the input's end
    // would, so that a Ctrl+C does not wait for an answer.
    TerminalDialogs(int in, int interrupt, std::ostream& err, bool interactive);

    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

    static constexpr const char* kPausePrompt = "Paused. Press Enter to go on.";

private:
    // One line of the input, without its end; nothing at the input's end.
    std::optional<std::string> ReadLine();
    // One line from the file descriptor, waiting for it or for an interrupt.
    std::optional<std::string> ReadLineFromFd();

    std::istream* m_in = nullptr;
    int m_inFd = -1;
    int m_interruptFd = -1;
    std::string m_pending;  // read from the descriptor beyond the last line
    bool m_inputEnded = false;
    std::ostream& m_err;
    bool m_interactive;
};

}  // namespace tapwell
