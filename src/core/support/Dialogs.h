#pragma once

#include <optional>
#include <string>

namespace tapwell {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class DialogAnswer { Ok, Yes, No };

// Where an input box asks to be placed (its top left corner, screen pixels).
struct DialogPosition {
    int x = 0;
    int y = 0;
    bool operator==(const DialogPosition&) const = default;
};

// Modal message and input boxes. Both keep the program's events flowing while
// they are open, so timers and hot keys stay live.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the box and returns the button pressed; closing it counts as its last button (No, Ok).
    virtual DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                    MessageIcon icon) = 0;
    // Asks for one line of text; nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText,
                                                std::optional<DialogPosition> position = std::nullopt) = 0;
};

}  // namespace tapwell
