/*
 * Steps through the tutorial's paragraphs, with m_counter as the index of the paragraph the next
 * press will show. Form_Load resets the texts and buttons, Next shows a paragraph and applies its
 * row of kChanges to the marks, and Close clears them all. The rows hold differences rather than
 * full sets of marks, so they have to be applied in order.
 */
#include "support/Tutorial.h"

#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

enum Change : signed char { Keep = 0, Mark = 1, Unmark = -1 };

// Each paragraph marks the fields it explains and unmarks the previous ones.
// Columns in TutorialMarks::Fields order: X, Y, minutes, seconds, clicks, loop count.
constexpr std::array<std::array<Change, 6>, 5> kChanges = {{
    {Keep, Keep, Mark, Mark, Keep, Keep},
    {Mark, Mark, Unmark, Unmark, Keep, Keep},
    {Unmark, Unmark, Keep, Keep, Mark, Keep},
    {Keep, Keep, Keep, Keep, Unmark, Mark},
    {Keep, Keep, Keep, Keep, Keep, Unmark},
}};

}  // namespace

Tutorial::Tutorial(TutorialMarks& marks, SettingsStore& settings,
                   std::function<void(const WriteResult&)> reportWriteFailure)
    : m_marks(marks), m_settings(settings), m_reportWriteFailure(std::move(reportWriteFailure)) {}

void Tutorial::Form_Load() {
    m_counter = 0;
    m_text = kIntro;
    m_nextCaption = kNextCaption;
    m_closeVisible = true;
    m_helpVisible = false;
    // This comes last, so the window's state is complete even when the failure report is shown.
    if (WriteResult result = m_settings.WriteSetting(keys::kFormSection, keys::kFirstRunKey, "1");
        !result && m_reportWriteFailure) {
        m_reportWriteFailure(result);
    }
}

Tutorial::After Tutorial::Next() {
    // The counter is 5 once the last paragraph has been shown, and this press is then the one
    // labelled "Close". The loop count's mark is already gone, taken off by the last row of
    // kChanges.
    if (m_counter > kLastParagraph) return After::CloseWindow;
    const size_t n = static_cast<size_t>(m_counter);
    m_text = kParagraphs[n];
    // The current marks are the starting point, so a Keep field stays as it is. At counter 1, X
    // and Y become marked, minutes and seconds are unmarked, and clicks and loop count do not
    // change.
    TutorialMarks::Fields marks = m_marks.Marked();
    for (size_t field = 0; field < kChanges[n].size(); ++field) {
        if (kChanges[n][field] != Keep) marks[field] = kChanges[n][field] == Mark;
    }
    m_marks.Show(marks);
    if (m_counter == kLastParagraph) {
        m_closeVisible = false;
        m_nextCaption = kCloseCaption;
        m_helpVisible = true;
    }
    ++m_counter;
    return After::FocusMainWindow;
}

void Tutorial::Close() { m_marks.Show(TutorialMarks::Fields{}); }

}  // namespace tapwell
