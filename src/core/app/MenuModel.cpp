/*
 * Holds the constant table behind the popup menus and answers whether an entry is to be shown. A
 * front-end walks Entries(), leaves out what IsShown() rejects, and groups the rest by their menu
 * name. A chosen entry leads either to its handler, which is called with the running application,
 * or to a WindowAction that the front-end carries out itself. The table holds no state: marks and
 * changing captions come from MenuMarks and MenuCaptions, which find their items by the names used
 * here. The help entries build a HelpAndUpdates through MakeHelp for a single call.
 */
#include "app/MenuModel.h"

#include <array>

#include "app/SingleClickEditor.h"
#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "app/StepWaitEditor.h"
#include "app/Tapwell.h"
#include "options/KeepAlive.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"
#include "options/StartWithWindows.h"

namespace tapwell {
namespace menu_model {
namespace {

using K = Kind;
using W = WindowAction;

// Fields follow Entry's order, so the recording items must spell out W::None to reach their
// ShownWhen. Separators, the submenu and the items with a WindowAction have no handler, so it must
// be tested before it is called. A CheckItem's name must equal its name in MenuMarks, as
// "showcount" does, or its mark is not found. The size must match the rows: a row too many does
// not compile, while a size too large adds empty entries whose menu and name are null.
constexpr std::array<Entry, 44> kEntries{{
    {kMainMenu, "OneOrMulti", "Enable Single Click Feature", K::Item,
     [](Tapwell& app) { app.Editor().OneOrMulti_Click(); }},
    {kMainMenu, "linechar10", "", K::Separator},
    {kMainMenu, "SetSteps", "Change # of Steps", K::Item, [](Tapwell& app) { app.Steps().SetSteps_Click(); }},
    {kMainMenu, "linechar1", "", K::Separator},
    {kMainMenu, "loadset", "Load Settings", K::Item, nullptr, W::LoadSettings},
    {kMainMenu, "saveset", "Save Settings", K::Item,
     [](Tapwell& app) { app.Sets().SaveSettingsSet(SettingsSetValues::From(app.State())); }},
    {kMainMenu, "linechar2", "", K::Separator},
    {kMainMenu, "showcount", "Show countdown", K::CheckItem, [](Tapwell& app) { app.Options().showcount_Click(); }},
    {kMainMenu, "smoothpointer", "Smooth pointer scroll", K::CheckItem,
     [](Tapwell& app) { app.Options().smoothpointer_Click(); }},
    {kMainMenu, "StartMin", "Minimize on START", K::CheckItem, [](Tapwell& app) { app.Options().StartMin_Click(); }},
    {kMainMenu, "mousesaver", "MouseSaver", K::CheckItem, [](Tapwell& app) { app.mousesaver_Click(); }},
    {kMainMenu, "savertol", "Mouse saver tolerance\u2026", K::Item,
     [](Tapwell& app) { app.Options().SaverTolerance_Click(); }},
    {kMainMenu, "jitterpx", "Random offset\u2026", K::Item, [](Tapwell& app) { app.Options().RandomOffset_Click(); }},
    {kMainMenu, "jitterpct", "Random timing\u2026", K::Item, [](Tapwell& app) { app.Options().RandomTiming_Click(); }},
    {kMainMenu, "linechar3", "", K::Separator},
    {kMainMenu, "CD", "Click Detection Enabled", K::CheckItem, [](Tapwell& app) { app.CD_Click(); }},
    {kMainMenu, "recsteps", "Record Steps", K::CheckItem, [](Tapwell& app) { app.RecordSteps_Click(); }, W::None,
     ShownWhen::StepsCanBeRecorded},
    {kMainMenu, "recpics", "Record pictures", K::CheckItem, [](Tapwell& app) { app.Options().recpics_Click(); },
     W::None, ShownWhen::StepsCanBeRecorded},
    {kMainMenu, "eht", "Enable HotKeys", K::CheckItem, [](Tapwell& app) { app.eht_Click(); }},
    {kMainMenu, "KA", "Keep Alive!", K::Item, [](Tapwell& app) { app.KeepAlivePage().KA_Click(); }},
    {kMainMenu, "linechar4", "", K::Separator},
    {kMainMenu, "sww", "Start with Windows", K::CheckItem,
     [](Tapwell& app) { app.StartWithWindowsItem().sww_Click(); }},
    {kMainMenu, "as1", "AutoStart", K::CheckItem, [](Tapwell& app) { app.Options().as1_Click(); }},
    {kMainMenu, "errlog", "Error Logging", K::CheckItem, [](Tapwell& app) { app.Options().errlog_Click(); }},
    {kMainMenu, "linechar5", "", K::Separator},
    {kMainMenu, "changecolors", "Change Colors", K::Item, nullptr, W::ChangeColours},
    {kMainMenu, "linechar9", "", K::Separator},
    {kMainMenu, "totclicks", "Total Clicks: ", K::Item, [](Tapwell& app) { app.Options().totclicks_Click(); }},
    {kMainMenu, "linechar6", "", K::Separator},
    {kMainMenu, kAboutMenu, "About", K::Submenu},
    {kAboutMenu, "AboutForm", "About", K::Item, nullptr, W::AboutBox},
    {kAboutMenu, "sim", "Simulator", K::Item, nullptr, W::Tutorial},
    {kAboutMenu, "linechar8", "", K::Separator},
    {kAboutMenu, "Help", "Help", K::Item, [](Tapwell& app) { MakeHelp(app).Help_Click(); }},
    {kAboutMenu, "cfu", "Check for Updates...", K::Item, [](Tapwell& app) { MakeHelp(app).cfu_Click(); }},
    {kClickTypeMenu, "rctc", "Right Click", K::CheckItem, [](Tapwell& app) { app.SingleEditor().RightClick_Click(); }},
    {kClickTypeMenu, "lctc", "Left Click", K::CheckItem, [](Tapwell& app) { app.SingleEditor().LeftClick_Click(); }},
    {kClickTypeMenu, "sttc", "Send Text", K::CheckItem, [](Tapwell& app) { app.SingleEditor().SendText_Click(); }},
    {kNoteMenu, "AddNote", "Add Note", K::Item, [](Tapwell& app) { app.Editor().AddNote_Click(); }},
    {kNoteMenu, "linechar11", "", K::Separator},
    {kNoteMenu, "waitcolour", "Wait for colour\u2026", K::Item,
     [](Tapwell& app) { app.WaitEditor().WaitForColour_Click(); }},
    {kNoteMenu, "waitpicture", "Wait for picture\u2026", K::Item,
     [](Tapwell& app) { app.WaitEditor().WaitForPicture_Click(); }},
    {kNoteMenu, "waitoptions", "Wait options\u2026", K::Item,
     [](Tapwell& app) { app.WaitEditor().WaitOptions_Click(); }},
    {kNoteMenu, "nowait", "No wait", K::Item, [](Tapwell& app) { app.WaitEditor().NoWait_Click(); }},
}};

}  // namespace

// The span points into a constant with static storage, so it and the entries' addresses stay valid
// for the whole run.
std::span<const Entry> Entries() { return kEntries; }

bool IsShown(const Entry& entry, const Tapwell& app) {
    switch (entry.shown) {
        case ShownWhen::Always: return true;
        // Asked anew on each call, so the answer is the application's at that moment.
        case ShownWhen::StepsCanBeRecorded: return app.CanRecordSteps();
    }
    // Reached only by a value outside the enumeration; such an entry is shown. Without a default
    // case, compilers can warn about an enumerator the switch does not handle.
    return true;
}

}  // namespace menu_model

HelpAndUpdates MakeHelp(Tapwell& app) {
    // The lambda keeps a reference to app, so the result must not outlive it. HelpFile() runs when
    // the path is asked for, not here.
    return HelpAndUpdates(app.Services().shell, app.Settings(), [&app] { return app.HelpFile(); });
}

}  // namespace tapwell
