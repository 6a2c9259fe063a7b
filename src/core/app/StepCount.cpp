#include "app/StepCount.h"

#include <algorithm>
#include <optional>

#include "common/NumberText.h"
#include "common/TapwellError.h"
#include "common/Version.h"
#include "engine/WindowLayout.h"
#include "settings/StepRecords.h"
#include "support/ErrorStep.h"

namespace tapwell {
namespace {

constexpr const char* kDefaultAnswer = "10";
constexpr const char* kLoading = "LOADING";

// The scroll maximum counts what the panel is taller than this, in scroll units.
constexpr double kScrollSpan = 300;

}  // namespace

StepCount::StepCount(EngineState& state, EngineServices& services) : m_state(state), m_services(services) {}

// The panel grows by a field and a gap per row, plus one row and the headings;
// above 10 rows the table is seen through a fixed view and scrolls.
TableLayout StepCount::ComputeLayout(int steps, int rows) {
    using namespace layout;
    TableLayout result;
    const double n = steps;
    result.panelHeight = (n + 1) * kRowGap + (n + 1) * kRowHeight + kPanelExtra;
    if (rows > kRowsWithoutScrolling) {
        result.frame5Top = result.panelTop + kViewHeight;
        result.scrollMax = static_cast<int>(RoundHalfEven(-(result.panelHeight - kScrollSpan) / kScrollUnit));
    } else {
        result.frame5Top = result.panelTop + result.panelHeight;
        result.scrollMax = 0;
    }
    result.scrollValue = 0;
    result.windowHeight = result.frame5Top + kControlBarHeight + kBelowControlBar;
    result.scrollVisible = steps > kRowsWithoutScrolling;
    result.collapsed = false;
    return result;
}

void StepCount::SetSteps_Click() {
    EngineState& state = m_state;
    WindowHost& window = m_services.window;
    Dialogs& dialogs = m_services.dialogs;

    const ScreenSize screen = m_services.input.GetScreenSize();
    const DialogPosition position{static_cast<int>(RoundHalfEven(screen.width / 2.0 - window.Width() / 2.0)),
                                  static_cast<int>(RoundHalfEven(screen.height / 2.0 - window.Height() / 2.0))};
    const std::optional<std::string> answer =
        dialogs.InputBox(kPrompt, "Set Steps for " + AppCaption(), kDefaultAnswer, position);
    if (!answer || answer->empty() || !IsNumeric(*answer)) return;

    if (*answer == "0") {
        // The count follows the rows on screen; nothing is rebuilt.
        state.table.Edit().SetStepCountText(std::to_string(state.table->RowCount()));
        return;
    }
    const std::optional<int> count = ParseStepCount(*answer);
    if (!count || *count < 1) {
        // Rows are indexed by a 16-bit number: anything else cannot be placed.
        dialogs.MessageBox(kRefused, AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }

    try {
        // The count changes first: a failure further on leaves the new count
        // with the rows as far as they got.
        state.table.Edit().SetStepCountText(*answer);

        state.layout.Edit().collapsed = true;
        state.hint.Edit().text = kLoading;
        m_services.loop.Pump();

        Step& first = state.table.Edit().Row(0);
        first.x = first.y = first.minutes = first.seconds = first.clicks = first.loops = "0";
        first.textToType = "0";
        first.button = ClickButton::Left;
        first.typing = false;

        RebuildStepRows();

        // Number fields come from the file as last saved, not from the screen.
        LoadStepTable(m_services.settings, state.table.Edit());

        state.hint.Edit().text.clear();
    } catch (const TapwellError& error) {
        m_services.errorStep(error, ErrorStep::kArrayChange);
    }
}

void StepCount::RebuildStepRows() {
    EngineState& state = m_state;
    std::vector<Step>& rows = state.table.Edit().Rows();
    const int n = state.table->StepCount();
    const int c = state.table->RowCount();

    // Growing keeps every row; anything else rebuilds all rows after the first.
    const int first = n > c ? c : 1;
    rows.resize(static_cast<size_t>(first));
    state.numberColours.Edit().resize(std::min(state.numberColours->size(), static_cast<size_t>(first)));
    rows.reserve(static_cast<size_t>(std::max(n, 1)));
    for (int j = first; j < n; ++j) rows.push_back(rows.front());
    // Colours follow the rows; notes stay with their row positions.
    state.SyncRowMarks();

    const bool singleMode = state.layout->singleMode;
    TableLayout& layout = state.layout.Edit();
    layout = ComputeLayout(n, state.table->RowCount());
    layout.singleMode = singleMode;
}

}  // namespace tapwell
