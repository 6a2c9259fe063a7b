/*
 * Holds the state behind the colour selector: the stored pair, a new pair filled by picks or by
 * the preset, and a preview. Picks and the preset change memory only. SaveNewColors and Default
 * reach the settings file, both through StorePair, and both report a failed write to the user.
 * ReloadCurrent brings the stored pair back into the current swatches, at construction and at the
 * end of a save.
 */
#include "options/ColourSelectorModel.h"

#include <string>

#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "support/ReportWriteFailure.h"

namespace tapwell {
namespace {

constexpr std::string_view kEqualColoursQuestion =
    "Backcolor and font color are exactly the same color.  You won't be able to see text.  Do you still want to "
    "continue?";
constexpr std::string_view kReloadMessage = "You must reload the program in order for changes to take effect.";

}  // namespace

ColourSelectorModel::ColourSelectorModel(SettingsStore& settings, Dialogs& dialogs)
    : m_settings(settings), m_dialogs(dialogs) {
    ReloadCurrent();
}

void ColourSelectorModel::ReloadCurrent() {
    ProfileFile file = m_settings.Snapshot();
    // Shown as stored, not normalised: a negative background shows as its
    // system colour. A key without a colour shows the design defaults.
    m_currentBack = StoredColour(file.Read(keys::kColourSection, keys::kBackColourKey)).value_or(kShownEmptyBackColour);
    m_currentFont = StoredColour(file.Read(keys::kColourSection, keys::kFontColourKey)).value_or(kShownEmptyFontColour);
}

void ColourSelectorModel::Pick(ColourWord colour) {
    m_preview = colour;
    (m_selected == ColourChoice::Font ? m_newFont : m_newBack) = colour;
}

bool ColourSelectorModel::PickAt(ColourField field, int x, int y) {
    std::optional<ColourWord> colour = ColourFieldPixel(field, x, y);
    if (!colour) return false;
    Pick(*colour);
    return true;
}

ColourSaveOutcome ColourSelectorModel::SaveNewColors() {
    ColourSaveOutcome outcome = ColourSaveOutcome::Saved;
    // Before any pick both new colours are kSystemButtonFace, so saving straight away asks the
    // question too.
    if (m_newFont == m_newBack &&
        m_dialogs.MessageBox(std::string(kEqualColoursQuestion), kAppTitle, MessageButtons::YesNo,
                             MessageIcon::Question) != DialogAnswer::Yes) {
        outcome = ColourSaveOutcome::Declined;
    }
    if (outcome == ColourSaveOutcome::Saved) {
        // The colours are stored as signed decimal text: kPresetFontColour goes out as
        // "-2147483640".
        WriteResult result = StorePair(std::to_string(m_newFont), std::to_string(m_newBack));
        if (!result) {
            ReportWriteFailure(m_dialogs, result);
            outcome = ColourSaveOutcome::Failed;
        }
    }
    // Runs after a declined or failed save as well, so the current swatches show what is stored
    // and not what was picked.
    ReloadCurrent();
    return outcome;
}

bool ColourSelectorModel::Default() {
    // Neither pair of swatches is touched here; the current ones keep the earlier colours until
    // ReloadCurrent runs.
    WriteResult result = StorePair(kDefaultFontColourText, kDefaultBackColourText);
    if (!result) {
        ReportWriteFailure(m_dialogs, result);
        return false;
    }
    m_dialogs.MessageBox(std::string(kReloadMessage), kAppTitle, MessageButtons::Ok, MessageIcon::Information);
    return true;
}

void ColourSelectorModel::Preset() {
    m_newFont = kPresetFontColour;
    m_newBack = kPresetBackColour;
}

WriteResult ColourSelectorModel::StorePair(std::string_view font, std::string_view back) {
    // One write, so the file never holds a new font with an old background.
    return m_settings.Update([&](ProfileFile& file) {
        file.Set(keys::kColourSection, keys::kFontColourKey, font);
        file.Set(keys::kColourSection, keys::kBackColourKey, back);
    });
}

}  // namespace tapwell
