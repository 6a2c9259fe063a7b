#pragma once

#include <optional>

#include "common/ColourWords.h"
#include "options/ColourTheme.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"

namespace tapwell {

// Which colour the picks of the colour selector set.
enum class ColourChoice { Font, Background };

enum class ColourSaveOutcome {
    Saved,     // both keys written
    Declined,  // the user answered No to the equal-colours question
    Failed,    // the file could not be written; the user was told why
};

// What the colour selector does apart from drawing: the chosen option, the
// swatches, picking, and the three buttons that store or fill in colours. The
// window draws what this holds and runs ApplyColors where the comments say.
class ColourSelectorModel {
public:
    // Reads the current swatches; "Font Color" is selected.
    ColourSelectorModel(SettingsStore& settings, Dialogs& dialogs);

    ColourChoice Selected() const { return m_selected; }
    void Select(ColourChoice choice) { m_selected = choice; }

    // FontColor(0) and BGColor(0): the stored pair as the swatches show it.
    ColourWord CurrentFont() const { return m_currentFont; }
    ColourWord CurrentBack() const { return m_currentBack; }
    // FontColor(1) and BGColor(1): the colours being picked.
    ColourWord NewFont() const { return m_newFont; }
    ColourWord NewBack() const { return m_newBack; }
    // The colour under the last pick; nothing before the first. The window
    // previews it as the labels' text colour (Font) or its background.
    std::optional<ColourWord> Preview() const { return m_preview; }

    // Reads the stored pair into the current swatches again.
    void ReloadCurrent();

    // A pick: the colour becomes the preview and the selected new swatch.
    void Pick(ColourWord colour);
    // A pick at a point of a picture; false (nothing changes) outside the drawing.
    bool PickAt(ColourField field, int x, int y);
    // A mouse move picks only while exactly the left button is held.
    static bool MovePicks(int buttonState) { return buttonState == kLeftButton; }
    static constexpr int kLeftButton = 1;

    // "Save New Colors": asks first when both new colours are equal, writes
    // "FontColor" then "BGColor" on Yes, and reads the current swatches again
    // whatever the answer. The window then applies the colours to itself and
    // the main window.
    ColourSaveOutcome SaveNewColors();
    // "Default": stores the default pair and says a restart is needed; true
    // when it was stored. The window closes after it.
    bool Default();
    // "Preset": fills the new swatches with the preset pair; writes nothing.
    // The window then applies the stored colours again, undoing the preview.
    void Preset();

private:
    WriteResult StorePair(std::string_view font, std::string_view back);

    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    ColourChoice m_selected = ColourChoice::Font;
    ColourWord m_currentFont = kShownEmptyFontColour;
    ColourWord m_currentBack = kShownEmptyBackColour;
    ColourWord m_newFont = kSystemButtonFace;
    ColourWord m_newBack = kSystemButtonFace;
    std::optional<ColourWord> m_preview;
};

}  // namespace tapwell
