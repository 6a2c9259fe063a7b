/*
 * Builds the engine and the editors around one shared m_state and drives them from timers and from
 * arriving input. A write to the state leads through its wake-up to a posted TellWindow, which
 * hands the collected changes to the window host. Escape reaches both a run and a waiting colour
 * pick through EscapePoll, whether a timer or the input backend noticed the key. The parts keep
 * references to one another, so the order in which they are built matters, and the timers come
 * last, when their ticks have something to call.
 */
#include "app/Tapwell.h"

#include "app/Lifecycle.h"
#include "app/SingleClickEditor.h"
#include "app/StateTutorialMarks.h"
#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "app/StepRecording.h"
#include "app/StepWaitEditor.h"
#include "common/DataPaths.h"
#include "options/KeepAlive.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"
#include "options/StartWithWindows.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "support/ReportWriteFailure.h"
#include "support/WindowsVersion.h"

namespace tapwell {

// Members are initialised in the order the class declares them, and later ones lean on earlier
// ones: m_settings and the others read m_dataFolder, not the parameter it was moved from, and
// m_recording and m_lifecycle take *m_steps, which has to exist by then. m_timers is handed out
// while still empty; CreateTimers fills it at the end of the body.
Tapwell::Tapwell(TapwellServices services, std::filesystem::path dataFolder)
    : m_services(services),
      m_dataFolder(std::move(dataFolder)),
      m_helpFile(DataFile(m_dataFolder, "Tapwell.chm")),
      m_programFolder(m_dataFolder),
      m_settings(DataFile(m_dataFolder, keys::kSettingsFileName)),
      m_errorStep(services.dialogs, services.shell, m_dataFolder),
      m_engineServices{services.input,
                       services.loop,
                       services.dialogs,
                       m_settings,
                       m_windowHost,
                       [this](const TapwellError& error, std::string_view procedure) {
                           // errorLogging is looked up when an error comes, not when this callback
                           // is made, so a changed option counts from the next error on.
                           m_errorStep.Handle(error, procedure, m_state.options->errorLogging);
                       },
                       [this](const WriteResult& result) { ReportWriteFailure(result); },
                       services.screen,
                       services.pictureFolder},
      m_support(m_state, m_engineServices, m_timers),
      m_control(m_state, m_engineServices, m_timers),
      m_polls(m_state, m_timers, services.loop),
      m_saver(m_state, m_engineServices, m_timers),
      m_capture(m_state, m_engineServices, m_timers),
      m_singleRun(m_state, m_engineServices, m_support, m_control),
      m_multiRun(m_state, m_engineServices, m_timers, m_support, m_control, m_saver),
      m_steps(std::make_unique<StepCount>(m_state, m_engineServices)),
      m_editor(std::make_unique<StepEditor>(m_state, services.dialogs, m_settings)),
      m_recording(std::make_unique<StepRecording>(m_state, m_engineServices, m_timers, *m_steps)),
      m_waitEditor(std::make_unique<StepWaitEditor>(m_state, m_engineServices, services.screenPicker, m_capture)),
      m_singleEditor(std::make_unique<SingleClickEditor>(m_state, services.dialogs, m_settings)),
      m_lifecycle(std::make_unique<Lifecycle>(
          LifecycleParts{m_state, m_engineServices, services.shell, *m_steps, m_dataFolder,
                         [this] { return m_helpFile; }, [this] { return m_settingsSources; },
                         [this](bool on) { SetOnTop(on); }, [this](bool on) { SetTableLoop(on); },
                         [this] { AutoStartRun(); }, [this] { StopRun(); }, [this] { EndRecording(); }})),
      m_options(std::make_unique<OptionsMenu>(m_state, m_settings, services.dialogs)),
      m_sets(std::make_unique<SettingsSets>(m_settings, services.dialogs, m_dataFolder)),
      m_keepAlive(std::make_unique<KeepAlive>(
          services.dialogs, services.shell, m_dataFolder, [this] { m_windowHost.Minimise(); },
          [this] { m_windowHost.RestoreNormal(); })),
      m_tutorialMarks(std::make_unique<StateTutorialMarks>(m_state)) {
    // The poll given to m_support goes straight to m_control and leaves the colour pick alone:
    // each of this class's run starters has ended the pick before Perform.
    m_support.SetEscapePoll([this] { m_control.EscapePoll(); });
    // Posted rather than called directly: the wake-up comes while some part is writing the state,
    // and the window should read it once that code has returned to the loop.
    m_state.Changes().SetWakeUp([this, alive = std::weak_ptr<bool>(m_alive)] {
        m_services.loop.Post([this, alive] {
            if (alive.lock()) TellWindow();
        });
    });
    // Makes m_startWithWindows, which the initialiser list leaves null.
    SetProgramFolder(m_programFolder);
    m_state.system.osName = GetWindowsVersion(services.system);
    m_state.system.waitableTimers = m_state.system.osName != kWindows95Name;
    CreateTimers();
}

Tapwell::~Tapwell() {
    // Closing ends a recording: nothing listens once the program is gone.
    EndRecording();
}

// Calls EscapePoll without looking at m_escapePollOn; that switch silences the timer's route only.
void Tapwell::InputArrived() {
    m_polls.Wake();
    m_recording->Poll();
    EscapePoll();
}

void Tapwell::EscapePoll() {
    if (m_control.EscapePoll()) EndColourPick();
}

void Tapwell::EndColourPick() {
    if (m_waitEditor) m_waitEditor->CancelPick();
}

void Tapwell::RecordSteps_Click() {
    m_polls.Wake();
    m_recording->MenuClick();
}

bool Tapwell::CanRecordSteps() const { return m_recording->Available(); }

void Tapwell::EndRecording() {
    if (m_recording) m_recording->End();
}

// Autostart's program path is derived from the folder, so the item is built anew for each folder.
// A reference got earlier from StartWithWindowsItem() dangles after this call.
void Tapwell::SetProgramFolder(std::filesystem::path folder) {
    m_programFolder = std::move(folder);
    m_startWithWindows = std::make_unique<StartWithWindows>(m_state, m_settings, m_services.dialogs,
                                                            m_services.autostart, AutostartProgram(m_programFolder));
}

void Tapwell::TellWindow() {
    const StateChanges changes = m_state.Changes().Take();
    if (!changes.Empty()) m_windowHost.StateChanged(changes);
}

// The helper sets the interval before it enables a timer, so none starts ticking with an interval
// it was not given. The read-out, F12 and Escape timers run from the start; the others wait until
// their feature switches them on.
void Tapwell::CreateTimers() {
    EventLoop& loop = m_services.loop;
    auto make = [&loop](Milliseconds interval, bool enabled, std::function<void()> tick) {
        std::unique_ptr<IntervalTimer> timer = loop.CreateTimer(std::move(tick));
        timer->SetInterval(interval);
        timer->SetEnabled(enabled);
        return timer;
    };
    m_timers.liveReadout = make(kLiveInterval, true, [this] { m_capture.LiveTick(); });
    m_timers.clickDetection = make(kClickDetectionInterval, false, [this] { m_capture.ClickDetectionTick(); });
    // SleepIfQuiet comes last, so F12 and the pause key have both been looked at in this tick
    // before the polls may go to sleep.
    m_timers.f12AndPause = make(kF12Interval, true, [this] {
        m_capture.F12Tick();
        m_control.PausePoll();
        m_polls.SleepIfQuiet();
    });
    m_timers.digitKeys = make(kDigitInterval, false, [this] { m_capture.DigitTick(); });
    m_timers.escapeKey = make(kEscapeInterval, true, [this] {
        if (m_escapePollOn) EscapePoll();
    });
    m_timers.saverCountdown = make(kSaverCountdownInterval, false, [this] { m_saver.CountdownTick(); });
    m_timers.saverWatch = make(Milliseconds(0), false, [this] { m_saver.WatchTick(); });
    m_timers.recording = make(kRecordingInterval, false, [this] { m_recording->Poll(); });
}

// The early return keeps an unchanged switch from writing the file again. The state changes before
// the write, so a failed save is reported but LOOP stays as the user set it.
void Tapwell::SetTableLoop(bool on) {
    if (m_state.run->tableLoop == on) return;
    m_state.run.Edit().tableLoop = on;
    ReportWriteFailure(m_settings.WriteSetting(keys::kFormSection, keys::kLoopKey, on ? keys::kYes : keys::kNo));
}

// The old value is read before the edit because only the change from on to off stops a run.
// Switching off a LOOP that is already off leaves a run of one pass going.
void Tapwell::SetSingleClickLoop(bool on) {
    const bool was = m_state.single->loop;
    m_state.single.Edit().loop = on;
    if (was != on && !on) m_control.StopRun();
}

void Tapwell::SetOnTop(bool on) {
    m_state.run.Edit().onTop = on;
    // The switch is kept and stored all the same: the file may go back to a desktop that grants it.
    if (on && !m_windowHost.CanStayOnTop()) ShowHint(kOnTopNotGranted);
}

void Tapwell::eht_Click() {
    switch (m_capture.HotKeysMenuClick()) {
        case DigitKeys::Heard: break;
        case DigitKeys::Taken: ShowHint(kDigitKeysTaken); break;
        case DigitKeys::NotHeard: ShowHint(kDigitKeysNotHeard); break;
    }
}

// Recolours only the numbers at rest, which it knows by their colour: the old idle colour must be
// read before the new one is stored. With rows coloured idle, red, idle, rows 0 and 2 take the new
// colour and row 1 stays red.
void Tapwell::SetThemeFontColour(const std::string& stored) {
    const ColourWord oldIdle = m_state.ThemeFontColour();
    m_state.themeFontColor = stored;
    const ColourWord idle = m_state.ThemeFontColour();
    for (size_t row = 0; row < m_state.numberColours->size(); ++row) {
        if ((*m_state.numberColours)[row] == oldIdle) m_state.PaintNumber(static_cast<int>(row), idle);
    }
}

TutorialMarks& Tapwell::TutorialFieldMarks() { return *m_tutorialMarks; }

void Tapwell::ShowHint(const std::string& text) {
    // The recording's count and how to end it stay in view: the user moves
    // over this window to reach the menu while recording.
    if (m_recording->Recording()) return;
    // So does what a colour pick asks of the user, until F12 or Escape.
    if (m_waitEditor->PickArmed()) return;
    // The tests above guard this route only; code that sets m_state.hint directly is not held back
    // by them.
    m_state.hint.Set(&HintLine::text, text);
}

// std::exchange empties the notice before the box opens, so another START that arrives while the
// box is up finds nothing to say and does not open a second one.
void Tapwell::SayStopRouteOnce() {
    if (m_stopRouteNotice.empty()) return;
    m_services.dialogs.MessageBox(std::exchange(m_stopRouteNotice, {}), kAppTitle, MessageButtons::Ok,
                                  MessageIcon::Information);
}

// The tapwell:: prefix reaches the free function; without it the name would find this member,
// which takes no dialogs.
void Tapwell::ReportWriteFailure(const WriteResult& result) { tapwell::ReportWriteFailure(m_services.dialogs, result); }

}  // namespace tapwell
