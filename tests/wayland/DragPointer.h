#pragma once

#include <memory>
#include <string>

#include "engine/InputOps.h"

namespace tapwell::test {

// A virtual pointer of the test's own (zwlr_virtual_pointer_v1) that holds
// the left button down between moves, as a user drags; the backend's own
// pointer only clicks. Places are the layout's logical pixels.
class DragPointer {
public:
    explicit DragPointer(const std::string& display);
    ~DragPointer();
    DragPointer(const DragPointer&) = delete;
    DragPointer& operator=(const DragPointer&) = delete;

    bool Ready() const;
    // Each returns once the compositor has had the event.
    bool MoveTo(ScreenPoint at);
    bool LeftDown();
    bool LeftUp();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace tapwell::test
