#pragma once

#include <array>
#include <string>

#include "engine/EngineState.h"
#include "engine/MouseSaver.h"
#include "options/OptionsMenu.h"

namespace tapwell {

// A check mark of the main menu or the tc menu, by the item's name.
struct MenuMark {
    const char* item;
    bool checked;
};

// Every check mark the menus show, as the state has them: one table for
// every front-end.
inline std::array<MenuMark, 14> MenuMarks(const EngineState& state) {
    const OptionMarks& o = *state.options;
    return {{{"showcount", o.showCount},
             {"smoothpointer", o.smoothPointer},
             {"StartMin", o.startMin},
             {"mousesaver", o.mouseSaver},
             {"CD", o.clickDetection},
             {"eht", o.hotKeys},
             {"recsteps", o.recordSteps},
             {"recpics", o.recordPictures},
             {"sww", o.startWithWindows},
             {"as1", o.autoStart},
             {"errlog", o.errorLogging},
             {"lctc", state.single->leftClick},
             {"rctc", state.single->rightClick},
             {"sttc", state.single->sendText}}};
}

// A menu item whose caption shows a number in use, by the item's name.
struct MenuCaption {
    const char* item;
    std::string caption;
};

// The captions that follow the state: the mouse saver's delay and the three
// numbers that humanise a run, so a run is never randomised unseen.
inline std::array<MenuCaption, 4> MenuCaptions(const EngineState& state) {
    const OptionMarks& o = *state.options;
    return {{{"mousesaver", MouseSaver::Caption(state.saver->delay)},
             {"savertol", OptionsMenu::ToleranceCaption(o.saverTolerance)},
             {"jitterpx", OptionsMenu::OffsetCaption(o.jitterPixels)},
             {"jitterpct", OptionsMenu::TimingCaption(o.jitterPercent)}}};
}

}  // namespace tapwell
