#pragma once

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

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace tapwell::test
