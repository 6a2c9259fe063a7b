#include "engine/KeysFromOutside.h"

namespace tapwell {

void KeysFromOutside::Press(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(m_pressed.size())) return;
    m_pressed[static_cast<std::size_t>(virtualKey)] = true;
}

std::uint16_t KeysFromOutside::GetAsyncKeyState(int virtualKey) {
    // The desktop is asked in any case: its own "pressed since" is used up by
    // this query as it would be without us.
    std::uint16_t state = m_desktop.GetAsyncKeyState(virtualKey);
    if (virtualKey >= 0 && virtualKey < static_cast<int>(m_pressed.size())) {
        bool& pressed = m_pressed[static_cast<std::size_t>(virtualKey)];
        if (pressed) state |= kKeyPressedSinceLastQuery;
        pressed = false;
    }
    return state;
}

}  // namespace tapwell
