#include "app/StepWaitEditor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "common/FileIo.h"
#include "common/NativeFile.h"
#include "common/NumberText.h"
#include "common/Png.h"
#include "common/TextEncoding.h"
#include "common/Version.h"
#include "engine/ScreenCondition.h"
#include "settings/StepRecords.h"
#include "settings/StepTable.h"

namespace tapwell {
namespace {

// The time a closed menu takes to leave the screen, and the windows beneath
// it to draw themselves again, before the still is read.
constexpr Milliseconds kMenuGoneTime{150};
// New names tried for a row's picture before giving up.
constexpr int kPictureNameAttempts = 1000;

std::string StepName(int row) { return "Step " + std::to_string(row + 1); }

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The rectangle of `screen` as a picture of its own.
Image Cropped(const Image& screen, const ScreenRect& area) {
    Image picture(area.width, area.height);
    for (std::int32_t y = 0; y < area.height; ++y) {
        for (std::int32_t x = 0; x < area.width; ++x) picture.At(x, y) = screen.At(area.x + x, area.y + y);
    }
    return picture;
}

}  // namespace

StepWaitEditor::StepWaitEditor(EngineState& state, EngineServices& services, ScreenPicker* picker,
                               PositionCapture& capture)
    : m_state(state), m_services(services), m_picker(picker), m_capture(capture) {}

StepWaitEditor::~StepWaitEditor() {
    if (PickArmed()) m_capture.DivertNextCapture({});
}

std::string StepWaitEditor::ColourPickHint(int row) {
    // Short enough for the title bar's small hint box up to step 999: the
    // colour of which step, and the keys that take it or leave it.
    return "Colour " + std::to_string(row + 1) + ": F12 or Esc";
}

std::string StepWaitEditor::MadeHint(int row, const StepCondition& condition) {
    // The step as its number shows it, and what it waits for in the words
    // the run's hint uses: "3: #00FF00 at 10,20", "3: ok.png".
    const std::string step = std::to_string(row + 1) + ": ";
    if (condition.Empty()) return step + "no wait";
    const ParsedCondition parsed = ParseCondition(condition);
    if (!parsed.condition) return step + condition.kind;
    return step + DescribeAwaited(*parsed.condition, parsed.condition->point.value_or(ScreenPoint{}));
}

std::string StepWaitEditor::PictureName(int row, int attempt) {
    const std::string base = "step" + std::to_string(row + 1) + "-picture";
    return attempt <= 1 ? base + ".png" : base + "-" + std::to_string(attempt) + ".png";
}

std::optional<int> StepWaitEditor::MenuRow() const {
    const std::optional<int> row = ParseStepCount(m_state.editor.noteRow);
    if (!row || !RowEditable(*row)) return std::nullopt;
    return row;
}

bool StepWaitEditor::RowEditable(int row) const { return m_state.RowOrNull(row) && !m_state.run->runActive; }

void StepWaitEditor::Tell(const std::string& text) {
    m_services.dialogs.MessageBox(text, kAppTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

bool StepWaitEditor::ScreenReadable() {
    if (!m_services.screen) {
        Tell(kNoReader);
        return false;
    }
    if (const std::string why = m_services.screen->CannotRead(); !why.empty()) {
        Tell("Tapwell cannot read the screen: " + ReaderReason(why) + ".");
        return false;
    }
    return true;
}

void StepWaitEditor::WaitForColour_Click() {
    const std::optional<int> row = MenuRow();
    if (!row || !ScreenReadable()) return;
    m_pickRow = *row;
    ArmColourPick();
    m_state.hint.Set(&HintLine::text, ColourPickHint(*row));
}

void StepWaitEditor::ArmColourPick() {
    m_picked.reset();
    m_capture.DivertNextCapture([this](std::optional<ScreenPoint> at) { TakeColour(at); },
                                [this](ScreenPoint at) {
                                    // Read while the pointer's own image is out of the screen.
                                    PickedPixel picked{at, ScreenRead::Done(), Image()};
                                    if (m_services.screen) {
                                        picked.read = m_services.screen->Read({at.x, at.y, 1, 1}, picked.pixel);
                                    }
                                    m_picked = std::move(picked);
                                });
}

void StepWaitEditor::CancelPick() {
    if (!PickArmed()) return;
    m_pickRow = -1;
    m_capture.DivertNextCapture({});
    m_state.hint.Set(&HintLine::text, std::string());
}

void StepWaitEditor::TakeColour(std::optional<ScreenPoint> at) {
    const int row = m_pickRow;
    if (!at) {
        // The desktop found no pointer this time: the next F12 tries again.
        ArmColourPick();
        return;
    }
    m_pickRow = -1;
    m_state.hint.Set(&HintLine::text, std::string());
    if (!RowEditable(row) || !ScreenReadable()) return;
    Image pixel;
    ScreenRead read = ScreenRead::Done();
    if (m_picked && m_picked->at == *at) {
        read = m_picked->read;
        pixel = std::move(m_picked->pixel);
    } else {
        read = m_services.screen->Read({at->x, at->y, 1, 1}, pixel);
    }
    m_picked.reset();
    if (!read) {
        Tell("Tapwell could not read the screen at " + std::to_string(at->x) + "," + std::to_string(at->y) + ": " +
             ReaderReason(read.problem) + ".");
        return;
    }
    StepCondition condition;
    condition.kind = kConditionColour;
    condition.x = std::to_string(at->x);
    condition.y = std::to_string(at->y);
    condition.colour = std::to_string(ColourWordFromPixel(pixel.At(0, 0)));
    Apply(row, condition);
}

void StepWaitEditor::WaitForPicture_Click() {
    const std::optional<int> row = MenuRow();
    if (!row) return;
    // Another change of a wait ends a colour pick that still waits for F12.
    CancelPick();
    if (!ScreenReadable()) return;
    if (!m_picker) {
        Tell(kNoPicker);
        return;
    }
    // The menu that chose this is still on the screen for a moment.
    const TimePoint until = m_services.loop.Now() + kMenuGoneTime;
    while (m_services.loop.Now() < until) m_services.loop.WaitForEvents(until);
    if (!RowEditable(*row) || !ScreenReadable()) return;

    const ScreenSize size = m_services.screen->Size();
    const ScreenRect whole{0, 0, size.width, size.height};
    Image still;
    if (whole.Empty()) {
        Tell("Tapwell could not read the screen: its size cannot be known.");
        return;
    }
    if (const ScreenRead read = m_services.screen->Read(whole, still); !read) {
        Tell("Tapwell could not read the screen: " + ReaderReason(read.problem) + ".");
        return;
    }
    const std::optional<ScreenRect> picked = m_picker->PickRegion(
        still, StepName(*row) + ": drag over the picture to wait for. Escape or the right button cancels.");
    if (!picked) return;
    const ScreenRect area = Intersection(*picked, whole);
    if (area.Empty()) return;
    const Image picture = Cropped(still, area);
    const std::string text = StepName(*row) + " waits until this picture shows anywhere on the screen (at least " +
                             NumberToText(kDefaultPictureThreshold) +
                             " % alike), then clicks its centre. If it has not shown after " +
                             NumberToText(kDefaultConditionTimeout) +
                             " seconds, the step's action is skipped (Wait options\u2026 changes that).";
    if (!m_picker->ConfirmPicture(picture, kPictureTitle, text)) return;
    // The boxes let events through: the row may have gone meanwhile.
    if (!RowEditable(*row)) return;
    const std::optional<std::string> name = StorePicture(*row, picture);
    if (!name) return;
    StepCondition condition;
    condition.kind = kConditionPicture;
    condition.picture = *name;
    Apply(*row, condition);
}

std::filesystem::path StepWaitEditor::PictureFolder() const {
    return m_services.pictureFolder.empty() ? m_services.settings.Path().parent_path() : m_services.pictureFolder;
}

std::optional<std::string> StepWaitEditor::StorePicture(int row, const Image& picture) {
    const std::string bytes = EncodePng(picture);
    const std::filesystem::path folder = PictureFolder();
    const auto usedByAStep = [this](const std::string& name) {
        if (EqualsIgnoringAsciiCase(m_state.single->job.wait.picture, name)) return true;
        for (const Step& step : m_state.table->Rows()) {
            if (EqualsIgnoringAsciiCase(step.wait.picture, name)) return true;
        }
        return false;
    };
    for (int attempt = 1; attempt <= kPictureNameAttempts; ++attempt) {
        const std::string name = PictureName(row, attempt);
        if (usedByAStep(name)) continue;
        const std::filesystem::path file = folder / name;
        // Made new or not at all: a file of that name (another set's picture) stays as it is.
        std::FILE* out = CreateNew(file);
        if (!out) {
            const int error = errno;
            if (error == EEXIST) continue;
            m_services.ReportIfFailed(WriteResult::Failure(file, ErrnoText(error)));
            return std::nullopt;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && FlushToDisk(out);
        const int error = errno;
        const bool closed = std::fclose(out) == 0;
        if (written && closed) return name;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        m_services.ReportIfFailed(WriteResult::Failure(file, ErrnoText(written ? errno : error)));
        return std::nullopt;
    }
    m_services.ReportIfFailed(
        WriteResult::Failure(folder / PictureName(row, 1), "every name for the step's picture is taken"));
    return std::nullopt;
}

void StepWaitEditor::Apply(int row, const StepCondition& condition) {
    if (Step* step = m_state.EditRow(row)) step->wait = condition;
    m_state.hint.Set(&HintLine::text, MadeHint(row, condition));
    m_services.ReportIfFailed(SaveStepCondition(m_services.settings, row, condition));
}

void StepWaitEditor::WaitOptions_Click() {
    const std::optional<int> row = MenuRow();
    if (!row) return;
    CancelPick();
    StepCondition condition = m_state.RowOrNull(*row)->wait;
    if (condition.Empty()) {
        m_services.dialogs.MessageBox(StepName(*row) +
                                          " waits for nothing on the screen. Choose Wait for colour or Wait for "
                                          "picture first.",
                                      kOptionsTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    const std::optional<std::string> seconds = m_services.dialogs.InputBox(
        "How many seconds " + StepName(*row) +
            " waits for the screen before it gives up (0 waits as long as it "
            "takes):",
        kOptionsTitle, condition.timeout.empty() ? NumberToText(kDefaultConditionTimeout) : condition.timeout);
    if (!seconds || Trimmed(*seconds).empty()) return;
    if (!ConditionTimeoutSeconds(Trimmed(*seconds))) {
        m_services.dialogs.MessageBox(kTimeoutRefused, kAppTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    const std::optional<std::string> action = m_services.dialogs.InputBox(
        "What " + StepName(*row) +
            " does when the time runs out or the screen cannot be tested: go on (acts all the same), skip (leaves "
            "out its action) or stop (ends the run):",
        kOptionsTitle, condition.onTimeout.empty() ? kOnTimeoutSkip : condition.onTimeout);
    if (!action || Trimmed(*action).empty()) return;
    std::string word = Trimmed(*action);
    for (char& c : word) c = FoldAsciiChar(c);
    if (word != kOnTimeoutGoOn && word != kOnTimeoutSkip && word != kOnTimeoutStop) {
        m_services.dialogs.MessageBox(kActionRefused, kAppTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // The boxes let events through: the row may have changed meanwhile.
    if (!RowEditable(*row) || m_state.RowOrNull(*row)->wait.Empty()) return;
    condition = m_state.RowOrNull(*row)->wait;
    condition.timeout = Trimmed(*seconds);
    condition.onTimeout = word;
    if (Step* step = m_state.EditRow(*row)) step->wait = condition;
    const bool timed = ConditionTimeoutSeconds(condition.timeout).value_or(0) > 0;
    m_state.hint.Set(&HintLine::text, std::to_string(*row + 1) +
                                          (timed ? ": " + condition.timeout + " s, then " + word : ": no time-out"));
    m_services.ReportIfFailed(SaveStepCondition(m_services.settings, *row, condition));
}

void StepWaitEditor::NoWait_Click() {
    const std::optional<int> row = MenuRow();
    if (!row) return;
    CancelPick();
    Apply(*row, {});
}

}  // namespace tapwell
