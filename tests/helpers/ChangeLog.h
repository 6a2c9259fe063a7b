#pragma once

#include <vector>

#include "engine/WindowHost.h"

namespace tapwell::test {

// A window that only notes which kinds of change it was told of, in order.
class ChangeLog : public NullWindowHost {
public:
    void StateChanged(StateChange change) override { changes.push_back(change); }
    std::vector<StateChange> changes;
};

}  // namespace tapwell::test
