#pragma once

#include <array>

namespace tapwell {

// The red marks the tutorial puts on the first step row's fields. The tutorial
// knows nothing of the main window; whoever opens it says where the marks go.
class TutorialMarks {
public:
    // One mark per field, in the order X, Y, minutes, seconds, clicks, loop count.
    using Fields = std::array<bool, 6>;

    virtual ~TutorialMarks() = default;
    // The marks as they stand.
    virtual Fields Marked() const = 0;
    // Replaces the marks and has them redrawn. Cannot fail; returns at once.
    virtual void Show(const Fields& marks) = 0;
};

}  // namespace tapwell
