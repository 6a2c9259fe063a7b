#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Tapwell.h"
#include "helpers/StepRows.h"
#include "helpers/TempFolder.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/FakeScreen.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/ScriptedScreenPicker.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell::test {

using namespace std::chrono_literals;

// A desktop that also notes when, in virtual time, each click happened, and
// ends a run that never returns to the test: past kRunawayMoves pointer
// placements it throws instead of letting the test hang.
class TimedDesktop : public FakeDesktop {
public:
    static constexpr int kRunawayMoves = 300000;

    explicit TimedDesktop(const VirtualEventLoop& loop) : m_loop(loop) {}
    bool SetCursorPos(std::int32_t x, std::int32_t y) override {
        if (++m_sets > kRunawayMoves) throw std::runtime_error("runaway run: the pointer was placed too often");
        if (onSet) onSet(m_sets);
        NoteSent("set");
        return FakeDesktop::SetCursorPos(x, y);
    }
    bool SendHeldInput() override {
        if (MoveHeld()) NoteSent("held move");
        return FakeDesktop::SendHeldInput();
    }
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override {
        ++m_moves;
        if (onMove) onMove(m_moves);
        NoteSent("move");
        return FakeDesktop::MoveAbsolute(nx, ny);
    }
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override {
        pieceSizes.push_back(strokes.size());
        if (onKeys) onKeys();
        NoteSent("keys");
        return FakeDesktop::SendKeyStrokes(strokes, wait);
    }
    bool ClickLeft() override {
        m_clickTimes.push_back(m_loop.Elapsed());
        if (onClick) onClick();
        NoteSent("left");
        return FakeDesktop::ClickLeft();
    }
    bool ClickRight() override {
        m_clickTimes.push_back(m_loop.Elapsed());
        NoteSent("right");
        return FakeDesktop::ClickRight();
    }
    const std::vector<Clock::duration>& ClickTimes() const { return m_clickTimes; }
    // What went out and when, "left at 2000 ms", a run of the same entries noted once.
    const std::vector<std::string>& SentAt() const { return m_sent; }
    int Placements() const { return m_sets; }
    // Runs as a left click is made, as a handler pumped inside a burst would.
    std::function<void()> onClick;
    // Runs as the pointer is placed, with the number of placements so far.
    std::function<void(int)> onSet;
    // Runs as a step of a glide is made, with the number of steps so far.
    std::function<void(int)> onMove;
    int Moves() const { return m_moves; }
    // Runs as keys are sent; pieceSizes has one entry per sending.
    std::function<void()> onKeys;
    std::vector<std::size_t> pieceSizes;

private:
    void NoteSent(const std::string& what) {
        // Whole milliseconds rounded down: anything sent before its deadline shows as before it.
        const auto ms = std::chrono::floor<std::chrono::milliseconds>(m_loop.Elapsed()).count();
        std::string entry = what + " at " + std::to_string(ms) + " ms";
        if (m_sent.empty() || m_sent.back() != entry) m_sent.push_back(std::move(entry));
    }

    const VirtualEventLoop& m_loop;
    std::vector<std::string> m_sent;
    int m_sets = 0;
    int m_moves = 0;
    std::vector<Clock::duration> m_clickTimes;
};

// A window that records what it was asked to show: the hint line's texts, the
// step numbers' colours (one letter a row) and the loop fields, each time they
// change, without repeats.
class RecordingWindow : public WindowHost {
public:
    explicit RecordingWindow(const EngineState& state) : m_state(state) {}

    void StateChanged(StateChanges changes) override {
        ++turns;
        if (onTurn) onTurn();
        if (changes.Has(StateChange::Hint)) Note(hints, m_state.hint->text);
        if (changes.Has(StateChange::StepColours)) Note(colours, Colours());
        if (changes.Has(StateChange::Table)) {
            std::string loops;
            for (const Step& s : m_state.table->Rows()) loops += (loops.empty() ? "" : " ") + s.loops;
            Note(loopFields, loops);
        }
    }
    void Minimise() override { calls.push_back("minimise"); }
    void RestoreNormal() override { calls.push_back("restore"); }
    void FocusStepField(int row, StepField field) override {
        calls.push_back("focus " + std::to_string(row) + " " + std::to_string(static_cast<int>(field)));
    }
    void FocusLiveX() override { calls.push_back("focus live x"); }

    std::string Colours() const {
        std::string letters;
        for (ColourWord c : *m_state.numberColours) {
            letters += c == kRed ? 'R' : c == kGreen ? 'G' : c == kYellow ? 'Y' : c == kWhite ? 'W' : '?';
        }
        return letters;
    }

    std::vector<std::string> hints, colours, loopFields, calls;
    int turns = 0;                 // times the window was told of changes
    std::function<void()> onTurn;  // runs as the window is told, as a redraw would

private:
    static void Note(std::vector<std::string>& list, const std::string& value) {
        if (list.empty() || list.back() != value) list.push_back(value);
    }
    const EngineState& m_state;
};

// Tapwell on the fakes, in virtual time, with its data in a temporary folder.
// It reads the screen only when made with a screen (kWithScreen): then
// `screen`, 800 x 600 of dark grey, is what it reads. The scripted picker
// answers whenever a picture is picked off the screen.
class AppFixture : public ::testing::Test {
protected:
    static constexpr bool kWithScreen = true;
    static constexpr ScreenSize kScreenSize{800, 600};

    explicit AppFixture(bool withScreen = false) : readsScreen(withScreen) { app.SetWindowHost(&window); }

    // A table of steps: {x, y, minutes, seconds, clicks, loops}.
    void SetSteps(const std::vector<std::vector<std::string>>& rows) { FillSteps(state, rows); }

    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    TimePoint At(Clock::duration d) const { return VirtualEventLoop::kStart + d; }

    TempFolder folder;
    VirtualEventLoop loop;
    TimedDesktop desktop{loop};
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    FakeScreen screen{loop, kScreenSize, MakePixel(20, 20, 20)};
    ScriptedScreenPicker picker;
    bool readsScreen = false;
    Tapwell app{
        TapwellServices{desktop, loop, dialogs, shell, system, autostart, readsScreen ? &screen : nullptr, {}, &picker},
        folder.Path()};
    EngineState& state = app.EditState();
    RecordingWindow window{state};
};

}  // namespace tapwell::test
