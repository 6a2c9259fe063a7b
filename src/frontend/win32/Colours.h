#pragma once

#include <windows.h>

#include <cmath>
#include <map>

#include "app/WindowModel.h"

namespace tapwell {

// The main window's look: its two colours (the design's, or a theme's), its
// pointer, and the brushes that paint the controls, made once per colour.
struct WindowColours {
    COLORREF back = static_cast<COLORREF>(window_model::kBackground);
    COLORREF text = static_cast<COLORREF>(window_model::kText);
    // The window's own pointer, over its background, panels and the START and STOP pictures.
    HCURSOR pointer = nullptr;
    // Screen pixels per design pixel: the window's dots per inch over 96. The
    // window is laid out, hit-tested and painted in design pixels.
    double scale = 1.0;

    int Px(double design) const { return static_cast<int>(std::lround(design * scale)); }
    RECT Px(const RECT& r) const { return RECT{Px(r.left), Px(r.top), Px(r.right), Px(r.bottom)}; }
    int Design(int pixels) const { return static_cast<int>(std::floor(pixels / scale)); }
    // Painting in design pixels: the device context scales everything drawn.
    void ScaleDrawing(HDC dc) const {
        SetGraphicsMode(dc, GM_ADVANCED);
        const auto factor = static_cast<FLOAT>(scale);
        const XFORM transform{factor, 0, 0, factor, 0, 0};
        SetWorldTransform(dc, &transform);
    }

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
