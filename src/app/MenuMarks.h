#pragma once

#include <array>

#include "engine/EngineState.h"

namespace tapwell {

// A check mark of the main menu or the tc menu, by the item's name.
struct MenuMark {
    const char* item;
    bool checked;
};

// Every check mark the menus show, as the state has them: one table for
// every front-end.
inline std::array<MenuMark, 13> MenuMarks(const EngineState& state) {
    const OptionMarks& o = *state.options;
    return {{{"showcount", o.showCount},
             {"smoothpointer", o.smoothPointer},
             {"StartMin", o.startMin},
             {"mousesaver", o.mouseSaver},
             {"CD", o.clickDetection},
             {"eht", o.hotKeys},
             {"recsteps", o.recordSteps},
             {"sww", o.startWithWindows},
             {"as1", o.autoStart},
             {"errlog", o.errorLogging},
             {"lctc", state.single->leftClick},
             {"rctc", state.single->rightClick},
             {"sttc", state.single->sendText}}};
}

}  // namespace tapwell
