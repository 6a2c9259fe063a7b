#pragma once

#include <windows.h>

#include "support/Dialogs.h"

namespace tapwell {

// Message and input boxes of plain Win32 until the program's own dialogs
// arrive. Both are modal to the owner and keep the thread's messages flowing.
class StandInDialogs final : public Dialogs {
public:
    void SetOwner(HWND owner) { m_owner = owner; }
    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

private:
    HWND m_owner = nullptr;
};

}  // namespace tapwell
