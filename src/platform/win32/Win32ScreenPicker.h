#pragma once

#include <windows.h>

#include "engine/ScreenPicker.h"

namespace tapwell {

// The Windows screen picker. PickRegion shows the still in one topmost
// pop-up window over the whole virtual desktop, with a cross-hair pointer
// and the prompt in a box at the top of the pointer's monitor; the left
// button drags the rectangle (drawn with its size, the mouse captured), and
// Escape, the right button or WM_CLOSE cancel. The still's pixel x, y sits
// at the screen point x, y (the coordinates SetCursorPos and the screen
// reader take), so the rectangle is in the still's pixels as well; what of
// the virtual desktop the still does not cover shows dark. ConfirmPicture
// is a dialog built in memory. Both run a modal loop that dispatches every
// message of the thread, as the system's boxes do, with the owner disabled
// meanwhile.
class Win32ScreenPicker final : public ScreenPicker {
public:
    // Both belong to `owner` when there is one (disabled while they are
    // open, active again afterwards); the window that exists later can be
    // named with SetOwner.
    explicit Win32ScreenPicker(HWND owner = nullptr);
    void SetOwner(HWND owner);

    std::optional<ScreenRect> PickRegion(const Image& screen, const std::string& prompt) override;
    bool ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) override;

    // The picking window's class, and the confirmation box's controls, for
    // whoever drives them by messages.
    static constexpr const wchar_t* kPickerClass = L"TapwellScreenPicker";
    static constexpr int kPictureId = 120;
    static constexpr int kTextId = 121;

private:
    HWND m_owner = nullptr;
};

}  // namespace tapwell
