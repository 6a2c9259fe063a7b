/*
 * Translates in both directions between X keysyms and the engine's keys: a keysym becomes
 * virtual-key codes or a KeyStroke, and a NamedKey or a character becomes the keysym to press.
 * Digits, letters and function keys are computed as offsets from the first of their run, while
 * irregular keys come from two constant tables. No function keeps state, so they can be called in
 * any order. Input outside the known sets gives an empty vector, nullopt or NoSymbol.
 */
#include "platform/x11/X11KeyTable.h"

#include <X11/X.h>
#include <X11/keysym.h>

#undef None  // X.h's None would turn NamedKey::None into NamedKey::0L

namespace tapwell {

namespace {

// One row per keysym; several rows may share a virtual key, as Return and the keypad's Enter share
// 0x0D.
struct KeysymVk {
    KeySym keysym;
    std::uint8_t vk;
    std::uint8_t sideVk;  // the left/right variant of a modifier, 0 for none
};

// Digits, letters and F1 to F24 have no rows, because VirtualKeysForKeysym computes those before
// it searches here. XK_Alt_L and XK_Meta_L both give 0x12 and 0xA4, so a key carrying either
// counts as left Alt.
constexpr KeysymVk kKeysymVks[] = {
    {XK_BackSpace, 0x08, 0},    {XK_Tab, 0x09, 0},          {XK_ISO_Left_Tab, 0x09, 0}, {XK_Return, 0x0D, 0},
    {XK_KP_Enter, 0x0D, 0},     {XK_Pause, 0x13, 0},        {XK_Caps_Lock, 0x14, 0},    {XK_Escape, 0x1B, 0},
    {XK_space, 0x20, 0},        {XK_Prior, 0x21, 0},        {XK_Next, 0x22, 0},         {XK_End, 0x23, 0},
    {XK_Home, 0x24, 0},         {XK_Left, 0x25, 0},         {XK_Up, 0x26, 0},           {XK_Right, 0x27, 0},
    {XK_Down, 0x28, 0},         {XK_Print, 0x2C, 0},        {XK_Insert, 0x2D, 0},       {XK_Delete, 0x2E, 0},
    {XK_Num_Lock, 0x90, 0},     {XK_Scroll_Lock, 0x91, 0},  {XK_Shift_L, 0x10, 0xA0},   {XK_Shift_R, 0x10, 0xA1},
    {XK_Control_L, 0x11, 0xA2}, {XK_Control_R, 0x11, 0xA3}, {XK_Alt_L, 0x12, 0xA4},     {XK_Meta_L, 0x12, 0xA4},
    {XK_Alt_R, 0x12, 0xA5},
};

// Several keysyms may lead to one NamedKey, so the trip back is not exact: XK_Pause is read as
// NamedKey::Break, which KeysymForNamedKey turns into XK_Break.
struct KeysymKey {
    KeySym keysym;
    NamedKey key;
};

// Keys typed by name, as the user pressed them; the keypad's navigation keys
// (Num Lock off) press the same keys as the main ones.
constexpr KeysymKey kNamedKeysyms[] = {
    {XK_BackSpace, NamedKey::Backspace},
    {XK_Tab, NamedKey::Tab},
    {XK_ISO_Left_Tab, NamedKey::Tab},
    {XK_KP_Tab, NamedKey::Tab},
    {XK_Return, NamedKey::Enter},
    {XK_KP_Enter, NamedKey::Enter},
    {XK_Pause, NamedKey::Break},
    {XK_Break, NamedKey::Break},
    {XK_Escape, NamedKey::Escape},
    {XK_Delete, NamedKey::Delete},
    {XK_KP_Delete, NamedKey::Delete},
    {XK_Insert, NamedKey::Insert},
    {XK_KP_Insert, NamedKey::Insert},
    {XK_Home, NamedKey::Home},
    {XK_KP_Home, NamedKey::Home},
    {XK_End, NamedKey::End},
    {XK_KP_End, NamedKey::End},
    {XK_Prior, NamedKey::PageUp},
    {XK_KP_Prior, NamedKey::PageUp},
    {XK_Next, NamedKey::PageDown},
    {XK_KP_Next, NamedKey::PageDown},
    {XK_Left, NamedKey::Left},
    {XK_KP_Left, NamedKey::Left},
    {XK_Right, NamedKey::Right},
    {XK_KP_Right, NamedKey::Right},
    {XK_Up, NamedKey::Up},
    {XK_KP_Up, NamedKey::Up},
    {XK_Down, NamedKey::Down},
    {XK_KP_Down, NamedKey::Down},
    {XK_Print, NamedKey::PrintScreen},
    {XK_Help, NamedKey::Help},
    {XK_KP_Add, NamedKey::NumpadAdd},
    {XK_KP_Subtract, NamedKey::NumpadSubtract},
    {XK_KP_Multiply, NamedKey::NumpadMultiply},
    {XK_KP_Divide, NamedKey::NumpadDivide},
};

// The character a keysym types; 0 for none. Latin-1 keysyms are their code
// points and Unicode keysyms carry theirs; of the older keysyms beyond Latin-1
// only the euro sign is common enough on today's keyboards to need a name.
char32_t CharacterOfKeysym(KeySym keysym) {
    // The gap from 0x7F to 0x9F holds control codes, which type no character.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char32_t>(keysym);
    // A Unicode keysym is the code point plus 0x01000000, so 0x01000416 gives U+0416. Surrogates
    // fall inside the range but are no characters, hence the 0.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        const auto c = static_cast<char32_t>(keysym - 0x01000000);
        return (c >= 0xD800 && c <= 0xDFFF) ? 0 : c;
    }
    // XK_KP_7 gives U'7', so a recorded keypad digit is typed back as the plain digit.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<char32_t>(U'0' + (keysym - XK_KP_0));
    switch (keysym) {
        case XK_KP_Space: return U' ';
        case XK_KP_Equal: return U'=';
        case XK_KP_Decimal: return U'.';
        case XK_KP_Separator: return U',';
        case XK_EuroSign: return U'€';
        default: return 0;
    }
}

}  // namespace

// Function and named keys keep the Shift flag, since Shift+Tab is not Tab. A character drops it
// because the keysym already tells: XK_A is the capital. XK_F17 and above match none of the three
// steps and give nullopt.
std::optional<KeyStroke> StrokeForKeysym(KeySym keysym, bool shift, bool control, bool alt) {
    // The offset holds only while F1 to F16 stand in sequence in NamedKey: XK_F5 is 4 past XK_F1
    // and must land on NamedKey::F5.
    if (keysym >= XK_F1 && keysym <= XK_F16) {
        return KeyStroke{static_cast<NamedKey>(static_cast<KeySym>(NamedKey::F1) + (keysym - XK_F1)), 0, shift, control,
                         alt};
    }
    for (const KeysymKey& entry : kNamedKeysyms) {
        if (entry.keysym == keysym) return KeyStroke{entry.key, 0, shift, control, alt};
    }
    if (const char32_t c = CharacterOfKeysym(keysym); c != 0) return KeyStroke{NamedKey::None, c, false, control, alt};
    return std::nullopt;
}

std::vector<std::uint8_t> VirtualKeysForKeysym(KeySym keysym, bool shiftLevel) {
    // Must come before the shiftLevel test, or digits on the shifted level would be lost. XK_7
    // gives 0x37 on either level.
    if (keysym >= XK_0 && keysym <= XK_9) {
        return {static_cast<std::uint8_t>(0x30 + (keysym - XK_0))};
    }
    if (shiftLevel) return {};
    // Both letter cases share one code, as a virtual key names the key and not the symbol: XK_c
    // and XK_C each give 0x43.
    if (keysym >= XK_a && keysym <= XK_z) return {static_cast<std::uint8_t>(0x41 + (keysym - XK_a))};
    if (keysym >= XK_A && keysym <= XK_Z) return {static_cast<std::uint8_t>(0x41 + (keysym - XK_A))};
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        return {static_cast<std::uint8_t>(0x70 + (keysym - XK_F1))};
    }
    for (const KeysymVk& entry : kKeysymVks) {
        if (entry.keysym != keysym) continue;
        // A modifier answers to two codes, so a query for the general or the sided one finds it:
        // XK_Shift_R gives 0x10 and 0xA1.
        if (entry.sideVk != 0) return {entry.vk, entry.sideVk};
        return {entry.vk};
    }
    return {};
}

KeySym KeysymForNamedKey(NamedKey key) {
    switch (key) {
        case NamedKey::None: return NoSymbol;
        case NamedKey::Backspace: return XK_BackSpace;
        case NamedKey::Break: return XK_Break;
        case NamedKey::CapsLock: return XK_Caps_Lock;
        case NamedKey::Delete: return XK_Delete;
        case NamedKey::Down: return XK_Down;
        case NamedKey::End: return XK_End;
        case NamedKey::Enter: return XK_Return;
        case NamedKey::Escape: return XK_Escape;
        case NamedKey::Help: return XK_Help;
        case NamedKey::Home: return XK_Home;
        case NamedKey::Insert: return XK_Insert;
        case NamedKey::Left: return XK_Left;
        case NamedKey::NumLock: return XK_Num_Lock;
        case NamedKey::PageDown: return XK_Page_Down;
        case NamedKey::PageUp: return XK_Page_Up;
        case NamedKey::PrintScreen: return XK_Print;
        case NamedKey::Right: return XK_Right;
        case NamedKey::ScrollLock: return XK_Scroll_Lock;
        case NamedKey::Tab: return XK_Tab;
        case NamedKey::Up: return XK_Up;
        case NamedKey::F1:
        case NamedKey::F2:
        case NamedKey::F3:
        case NamedKey::F4:
        case NamedKey::F5:
        case NamedKey::F6:
        case NamedKey::F7:
        case NamedKey::F8:
        case NamedKey::F9:
        case NamedKey::F10:
        case NamedKey::F11:
        case NamedKey::F12:
        case NamedKey::F13:
        case NamedKey::F14:
        case NamedKey::F15:
        // The reverse of the offset in StrokeForKeysym, resting on the same unbroken F1 to F16
        // sequence.
        case NamedKey::F16: return XK_F1 + (static_cast<KeySym>(key) - static_cast<KeySym>(NamedKey::F1));
        case NamedKey::NumpadAdd: return XK_KP_Add;
        case NamedKey::NumpadSubtract: return XK_KP_Subtract;
        case NamedKey::NumpadMultiply: return XK_KP_Multiply;
        case NamedKey::NumpadDivide: return XK_KP_Divide;
    }
    // Reached only by a value that is none of the enumerators listed above.
    return NoSymbol;
}

// The switch takes the control characters that have a key of their own, and it must run first
// because the range checks below reject the rest of them.
KeySym KeysymForCharacter(char32_t character) {
    switch (character) {
        case U'\t': return XK_Tab;
        case U'\n':
        case U'\r': return XK_Return;
        case U'\b': return XK_BackSpace;
        case U'\x1b': return XK_Escape;
        case U'\x7f': return XK_Delete;
        default: break;
    }
    if (character < 0x20 || (character >= 0x80 && character < 0xA0)) return NoSymbol;
    if (character >= 0xD800 && character <= 0xDFFF) return NoSymbol;
    if (character > 0x10FFFF) return NoSymbol;
    // Latin-1 keysyms equal their code points; everything else has a Unicode keysym.
    if (character <= 0xFF) return static_cast<KeySym>(character);
    // The largest value left, 0x10FFFF, stays below bit 24, so the OR acts as an addition: U+20AC
    // gives 0x010020AC.
    return 0x01000000 | static_cast<KeySym>(character);
}

}  // namespace tapwell
