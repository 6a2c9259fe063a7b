#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ScreenReader.h"

namespace tapwell::test {

// A Wayland client of the test's own that covers every output with a layer
// surface of the overlay layer (over every window) and paints rectangles
// of one colour on it, in the layout's logical pixels, at scale 1 (the
// compositor scales it up on a scaled output). White at first.
class LayerPainter {
public:
    explicit LayerPainter(const std::string& display);
    ~LayerPainter();
    LayerPainter(const LayerPainter&) = delete;
    LayerPainter& operator=(const LayerPainter&) = delete;

    bool Ready() const;
    // Paints `area` and returns once the compositor has shown it.
    void Paint(const ScreenRect& area, Pixel colour);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace tapwell::test
