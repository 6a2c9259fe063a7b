#pragma once

#include <windows.h>

// <windows.h> makes MessageBox a macro for MessageBoxA or MessageBoxW, which
// would rename the Dialogs member here and in every caller that sees it. The
// Win32 function is called by its full name.
#ifdef MessageBox
#undef MessageBox
#endif

#include "support/Dialogs.h"

namespace tapwell {

// Message boxes through MessageBoxW and input boxes as a dialog built in
// memory. Both run the system's modal loop, which dispatches every message
// of the thread, so the event loop's timers and posted work go on.
class Win32Dialogs final : public Dialogs {
public:
    // The boxes belong to `owner` (disabled while they are open, and the
    // input box centred on it) when there is one; the window that exists
    // later can be named with SetOwner.
    explicit Win32Dialogs(HWND owner = nullptr);
    void SetOwner(HWND owner);

    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

    // The input box's controls, for whoever answers it by messages.
    static constexpr int kPromptId = 100;
    static constexpr int kTextId = 101;

private:
    HWND m_owner = nullptr;
};

}  // namespace tapwell
