#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/InputOps.h"

struct _XDisplay;

namespace tapwell::test {

// The test's own look at the X server, on a connection apart from the one
// under test.
class XProbe {
public:
    explicit XProbe(const std::string& displayName);
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool Connected() const { return m_display != nullptr; }
    ScreenPoint Pointer();
    // Another program's warp of the pointer (XWarpPointer: no input event).
    void WarpPointer(ScreenPoint to);
    // The whole core keyboard map: every key code's keysyms.
    std::vector<unsigned long> KeyboardMap();
    // Whether some key code carries this keysym at all.
    bool KeymapHas(unsigned long keysym);
    // A key code that carries this keysym; 0 when none does.
    int KeycodeOf(unsigned long keysym);
    // Another program's remap: the key code gives this keysym on both levels.
    void MapKeycode(int keycode, unsigned long keysym);
    // Another program's tap of a key code, through XTest.
    void TapKeycode(int keycode);
    // What the screen shows in a rectangle, row by row, each pixel 0xRRGGBB;
    // empty when it cannot be read (a part off the screen).
    std::vector<std::uint32_t> Pixels(int x, int y, int width, int height);

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace tapwell::test
