#pragma once

#include <vector>

#include "engine/WindowHost.h"

namespace tapwell::test {

// Each part of a set of changes, in the parts' order.
inline std::vector<StateChange> PartsOf(StateChanges changes) {
    std::vector<StateChange> parts;
    for (int i = 0; i < kStateChangeCount; ++i) {
        if (changes.Has(static_cast<StateChange>(i))) parts.push_back(static_cast<StateChange>(i));
    }
    return parts;
}

// A window that only notes what it was told: every set of changes, one per
// turn of the event loop.
class ChangeLog : public NullWindowHost {
public:
    void StateChanged(StateChanges changes) override { turns.push_back(changes); }
    std::vector<StateChanges> turns;
};

}  // namespace tapwell::test
