#pragma once

#include <string>
#include <vector>

#include "engine/EngineState.h"

namespace tapwell::test {

// Fills the step table with these rows, each {x, y, minutes, seconds, clicks,
// loops}, and sets the step count to match.
inline void FillSteps(EngineState& state, const std::vector<std::vector<std::string>>& rows) {
    StepTable& table = state.table.Edit();
    table.Rows().assign(rows.size(), Step{});
    for (size_t i = 0; i < rows.size(); ++i) {
        Step& s = table.Row(static_cast<int>(i));
        s.x = rows[i][0];
        s.y = rows[i][1];
        s.minutes = rows[i][2];
        s.seconds = rows[i][3];
        s.clicks = rows[i][4];
        s.loops = rows[i][5];
    }
    table.SetStepCountText(std::to_string(rows.size()));
    state.SyncRowMarks();
}

}  // namespace tapwell::test
