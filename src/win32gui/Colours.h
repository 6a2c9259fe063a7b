#pragma once

#include <windows.h>

#include <map>

namespace tapwell {

// The main window's look: its two colours (the design's, or a theme's), its
// pointer, and the brushes that paint the controls, made once per colour.
struct WindowColours {
    COLORREF back = RGB(46, 54, 66);
    COLORREF text = RGB(222, 228, 235);
    // The window's own pointer, over its background, panels and the START and STOP pictures.
    HCURSOR pointer = nullptr;

    HBRUSH Brush(COLORREF colour) {
        auto it = m_brushes.find(colour);
        if (it == m_brushes.end()) it = m_brushes.emplace(colour, CreateSolidBrush(colour)).first;
        return it->second;
    }
    ~WindowColours() {
        for (auto& [colour, brush] : m_brushes) DeleteObject(brush);
    }

private:
    std::map<COLORREF, HBRUSH> m_brushes;
};

}  // namespace tapwell
