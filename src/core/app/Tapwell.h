#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/IdlePolls.h"
#include "engine/MouseSaver.h"
#include "engine/MultiClickRun.h"
#include "engine/PositionCapture.h"
#include "engine/RunControl.h"
#include "engine/RunSupport.h"
#include "engine/ScreenPicker.h"
#include "engine/SingleClickRun.h"
#include "settings/SettingsStore.h"
#include "options/Autostart.h"
#include "support/Dialogs.h"
#include "support/ErrorStep.h"
#include "support/Shell.h"
#include "support/SystemInfo.h"
#include "support/TutorialMarks.h"

namespace tapwell {

class KeepAlive;
class Lifecycle;
class OptionsMenu;
class SettingsSets;
class SingleClickEditor;
class StartWithWindows;
class StateTutorialMarks;
class StepCount;
class StepEditor;
class StepRecording;
class StepWaitEditor;

// The operating-system services Tapwell works through.
struct TapwellServices {
    InputOps& input;
    EventLoop& loop;
    Dialogs& dialogs;
    Shell& shell;
    SystemInfo& system;
    Autostart& autostart;
    // Null where the screen cannot be read (EngineServices::screen).
    ScreenReader* screen = nullptr;
    // Where steps' pictures are, when not in the data folder (EngineServices::pictureFolder).
    std::filesystem::path pictureFolder = {};
    // Lets the user pick a picture off the screen for a step to wait for;
    // null where the front-end has none (the player).
    ScreenPicker* screenPicker = nullptr;
};

// The hint after ON TOP where the window system does not grant it (Wayland).
inline constexpr const char* kOnTopNotGranted = "Wayland: no ON TOP";
// The hints after "Enable HotKeys" is checked where the desktop takes the
// digits from every window for it (Wayland), or cannot hear them at all.
inline constexpr const char* kDigitKeysTaken = "Keys 0-9: Tapwell's only";
inline constexpr const char* kDigitKeysNotHeard = "Wayland: no digit keys";

// The application: it owns the state that the main window shows, the window's
// timers and the engine, and offers the handlers that the window's gestures
// call. Everything runs on the user-interface thread.
class Tapwell {
public:
    Tapwell(TapwellServices services, std::filesystem::path dataFolder);
    ~Tapwell();
    Tapwell(const Tapwell&) = delete;
    Tapwell& operator=(const Tapwell&) = delete;

    // The window that draws the state; null for none.
    void SetWindowHost(WindowHost* host) { m_windowHost.target = host; }

    // What the window draws. The window reads it and changes it only through
    // the handlers; it is told what changed once per turn of the event loop.
    const EngineState& State() const { return m_state; }
    // The state to write, for the application's own parts and the tests.
    EngineState& EditState() { return m_state; }
    SettingsStore& Settings() { return m_settings; }
    ErrorStep& Errors() { return m_errorStep; }
    EngineTimers& Timers() { return m_timers; }
    const std::filesystem::path& DataFolder() const { return m_dataFolder; }
    // The folder that holds the program; the data folder unless told otherwise.
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(std::filesystem::path folder);
    // The help document that the greeting, the Help item and the tutorial open.
    std::filesystem::path HelpFile() const { return m_helpFile; }
    void SetHelpFile(std::filesystem::path file) { m_helpFile = std::move(file); }
    // Where a new data folder takes its settings file from (SettingsSeedSources);
    // none unless told, so a new folder starts without one.
    void SetSettingsSources(std::vector<std::filesystem::path> sources) { m_settingsSources = std::move(sources); }

    // The invisible buttons: multi-click run, single-click run.
    void Command2_Click() {
        EndRecording();
        EndColourPick();
        SayStopRouteOnce();
        m_polls.Wake();
        m_multiRun.Perform();
    }
    // The table's run as AutoStart begins it: nobody pressed START, so
    // nothing is asked first.
    void AutoStartRun() {
        EndRecording();
        EndColourPick();
        m_polls.Wake();
        m_multiRun.Perform();
    }
    void Command3_Click() {
        EndRecording();
        EndColourPick();
        SayStopRouteOnce();
        m_polls.Wake();
        m_singleRun.Perform();
    }
    // The same runs for a player without a window: the table `passes` times
    // or the job `passes` times (LOOP's own way when not given).
    RunEnd PlayTable(std::optional<int> passes) {
        EndColourPick();
        m_polls.Wake();
        return m_multiRun.Perform(passes);
    }
    RunEnd PlaySingleClickJob(std::optional<int> times) {
        EndColourPick();
        m_polls.Wake();
        return m_singleRun.Perform(times);
    }
    // Who hears of each action of a run.
    void SetActionObserver(ActionObserver observer) { m_support.SetActionObserver(std::move(observer)); }
    void StopRun() { m_control.StopRun(); }
    // Input has arrived: Escape acts now rather than at its next poll, and
    // the polls run again if they slept.
    void InputArrived();
    // The input backend calls InputArrived whenever input arrives, so the
    // polls may sleep while the desktop is quiet.
    void SetInputWakeUps(bool on) { m_polls.SetInputWakeUps(on); }
    // The 100 ms Escape poll can be switched off, so that a test sees the key
    // arrive by the backend's own path (InputArrived) and by nothing else.
    void SetEscapePollOn(bool on) { m_escapePollOn = on; }
    // Where Escape cannot reach a run from other windows (GNOME), what the
    // first START says in a box before its run: how to stop it instead.
    // Once per program; empty for none.
    void SetStopRouteNotice(std::string text) { m_stopRouteNotice = std::move(text); }

    // The switches.
    void SetTableLoop(bool on);        // LOOP of the control bar; stored at once
    void SetSingleClickLoop(bool on);  // LOOP of the Single-Click panel; off stops
    void SetOnTop(bool on);
    // The theme's text colour as stored; step numbers at rest take it.
    void SetThemeFontColour(const std::string& stored);
    // The hint line's text, as a pointer move over a control shows it; not
    // while steps are recorded, whose hint keeps the line.
    void ShowHint(const std::string& text);

    // The humanised runs' random numbers start from this seed (tests).
    void SeedRandomness(std::uint32_t seed) { m_support.Randomness().Seed(seed); }

    // Menu items of the engine.
    void mousesaver_Click() { m_saver.MenuClick(); }
    void CD_Click() { m_capture.ClickDetectionMenuClick(); }
    void eht_Click();
    // A capture asked for from outside the key polls, as one tap of F12.
    void CaptureNow() { m_capture.CaptureNow(); }
    // "Record Steps": a new recording of the user's clicks and keys, or its end.
    void RecordSteps_Click();
    // Whether this desktop can record steps; the menus show the item only then.
    bool CanRecordSteps() const;

    // Shows a failed save to the user: which file, and why.
    void ReportWriteFailure(const WriteResult& result);

    // The window-less halves of the main window's editors and its life.
    StepCount& Steps() { return *m_steps; }
    StepEditor& Editor() { return *m_editor; }
    StepRecording& Recording() { return *m_recording; }
    StepWaitEditor& WaitEditor() { return *m_waitEditor; }
    SingleClickEditor& SingleEditor() { return *m_singleEditor; }
    Lifecycle& Life() { return *m_lifecycle; }
    OptionsMenu& Options() { return *m_options; }
    SettingsSets& Sets() { return *m_sets; }
    KeepAlive& KeepAlivePage() { return *m_keepAlive; }
    StartWithWindows& StartWithWindowsItem() { return *m_startWithWindows; }
    // The tutorial's red marks on the first step's fields.
    TutorialMarks& TutorialFieldMarks();

    TapwellServices& Services() { return m_services; }
    EngineServices& Engine() { return m_engineServices; }
    WindowHost& Window() { return m_windowHost; }

private:
    struct ForwardingWindowHost : WindowHost {
        WindowHost* target = nullptr;
        void StateChanged(StateChanges changes) override {
            if (target) target->StateChanged(changes);
        }
        void Minimise() override {
            if (target) target->Minimise();
        }
        void RestoreNormal() override {
            if (target) target->RestoreNormal();
        }
        void FocusStepField(int row, StepField field) override {
            if (target) target->FocusStepField(row, field);
        }
        void FocusLiveX() override {
            if (target) target->FocusLiveX();
        }
        void MoveTo(double x, double y) override {
            if (target) target->MoveTo(x, y);
        }
        double Width() const override { return target ? target->Width() : layout::kWindowWidth; }
        double Height() const override { return target ? target->Height() : 0; }
        void OpenTutorial() override {
            if (target) target->OpenTutorial();
        }
        void ApplyColours() override {
            if (target) target->ApplyColours();
        }
        void CloseOtherWindows() override {
            if (target) target->CloseOtherWindows();
        }
        bool ContainsScreenPoint(ScreenPoint point) const override {
            return target && target->ContainsScreenPoint(point);
        }
        bool CanStayOnTop() const override { return !target || target->CanStayOnTop(); }
    };

    void CreateTimers();
    // A run, closing or a START ends the recording first: a run's own clicks are not the user's.
    void EndRecording();
    // Escape or a run's start ends a colour pick that waits for F12.
    void EndColourPick();
    // The Escape poll: a run stops, and a colour pick ends.
    void EscapePoll();
    void SayStopRouteOnce();
    // Tells the window the parts written since it was last told.
    void TellWindow();

    TapwellServices m_services;
    // Posted calls hold it weakly, so one that runs after the application is gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_helpFile;
    std::filesystem::path m_programFolder;
    std::vector<std::filesystem::path> m_settingsSources;
    SettingsStore m_settings;
    ForwardingWindowHost m_windowHost;
    ErrorStep m_errorStep;
    EngineState m_state;
    EngineTimers m_timers;
    EngineServices m_engineServices;
    RunSupport m_support;
    RunControl m_control;
    IdlePolls m_polls;
    bool m_escapePollOn = true;
    std::string m_stopRouteNotice;
    MouseSaver m_saver;
    PositionCapture m_capture;
    SingleClickRun m_singleRun;
    MultiClickRun m_multiRun;
    std::unique_ptr<StepCount> m_steps;
    std::unique_ptr<StepEditor> m_editor;
    std::unique_ptr<StepRecording> m_recording;
    std::unique_ptr<StepWaitEditor> m_waitEditor;
    std::unique_ptr<SingleClickEditor> m_singleEditor;
    std::unique_ptr<Lifecycle> m_lifecycle;
    std::unique_ptr<OptionsMenu> m_options;
    std::unique_ptr<SettingsSets> m_sets;
    std::unique_ptr<KeepAlive> m_keepAlive;
    std::unique_ptr<StartWithWindows> m_startWithWindows;
    std::unique_ptr<StateTutorialMarks> m_tutorialMarks;
};

}  // namespace tapwell
