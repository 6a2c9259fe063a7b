#include "platform/CreateServices.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/linux/BackendChoice.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalInputOps.h"
#include "platform/portal/PortalRemoteDesktop.h"
#include "platform/portal/PortalScreenReader.h"
#include "platform/portal/SessionBus.h"
#include "platform/posix/PosixSystemInfo.h"
#include "platform/posix/XdgAutostart.h"
#include "platform/qt/InputWatcher.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtScreenPicker.h"
#include "platform/qt/QtShell.h"
#include "platform/wayland/KdeInputOps.h"
#include "platform/wayland/KwinScreenReader.h"
#include "platform/wayland/WlrootsInputOps.h"
#include "platform/wayland/WlrootsScreenReader.h"
#include "platform/x11/X11InputOps.h"
#include "platform/x11/X11KeyboardNotices.h"
#include "platform/x11/X11PointerWatch.h"
#include "platform/x11/X11ScreenReader.h"

namespace tapwell {

namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// What the first START says where no key reaches a run from other windows:
// the commands to bind instead, and where the desktop binds them.
std::string StopByCommand(const std::string& whereToBind) {
    return "On this desktop Escape, F6 and F12 do not reach Tapwell while another window has the focus. To stop a "
           "run, click STOP or run the command tapwell --stop (tapwell --pause and tapwell --capture stand for F6 "
           "and F12). Bind them to keys " +
           whereToBind + "; the help's page \"Tapwell on Wayland\" shows how.";
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// `pixels` says what the desktop's screen reader counts in, for the picker.
void AddDesktopServices(PlatformServices& services, QtScreenPicker::Pixels pixels) {
    auto dialogs = std::make_unique<QtDialogs>();
    // The window program's; the player hands it to nobody.
    auto picker = std::make_unique<QtScreenPicker>(pixels);
    services.ownBoxes = [boxes = dialogs.get(), preview = picker.get()](void* window) {
        boxes->SetParent(static_cast<QWidget*>(window));
        preview->SetParent(static_cast<QWidget*>(window));
    };
    services.dialogs = std::move(dialogs);
    services.screenPicker = std::move(picker);
    services.shell = std::make_unique<QtShell>();
    services.systemInfo = std::make_unique<PosixSystemInfo>();
    services.autostart = std::make_unique<XdgAutostart>(XdgAutostart::FromEnvironment());
    services.listenForCommands = CommandListeningOnQt();
}

// Wayland through a wlroots compositor's virtual pointer and keyboard. The
// windows are Wayland's too where Qt's plugin for it is installed.
void CreateWlrootsServices(PlatformServices& services) {
    std::unique_ptr<WlrootsInputOps> input = WlrootsInputOps::Open(nullptr, services.problem);
    if (!input) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", IsSet("DISPLAY") ? "wayland;xcb" : "wayland", 1);
    // On sway, Escape and F6 reach a run through bindings made for its time,
    // and F12 the window program through one made for the program's.
    if (const std::optional<std::string> swaySocket = Environment("SWAYSOCK")) {
        input->SetStopKeys(SwayStopKeys::Connect(*swaySocket));
        if (SwayStopKeys* keys = input->StopKeys()) {
            services.takeCaptureKey = [keys](bool taken) { keys->TakeCaptureKey(taken); };
        }
    }
    services.backendLine = "wlroots (Wayland): " + input->Limits();
    // The hint box shows some 24 characters: POS is the read-out that shows a dash.
    services.backendHint = input->StopKeys() ? "Wayland: POS unknown" : "Wayland: no keys, no POS";
    if (!input->StopKeys()) services.stopRouteNotice = StopByCommand("in the compositor's configuration");
    if (SwayStopKeys* stopKeys = input->StopKeys()) {
        // A binding's event wakes the loop: Escape acts as it comes. So does
        // what the compositor sends: a click that the overlay of click
        // detection caught, which the polls, asleep while the desktop is
        // quiet, would not see otherwise.
        services.watchInput = [stopKeys, wayland = input.get(), keys = std::shared_ptr<InputWatcher>(),
                               connection = std::shared_ptr<InputWatcher>()](std::function<void()> arrived) mutable {
            keys.reset();
            connection.reset();
            if (!arrived) return;
            keys = std::make_shared<InputWatcher>(stopKeys->EventFd(), [stopKeys, arrived] {
                stopKeys->ReadEvents();  // what is read no longer wakes the watcher
                arrived();
            });
            connection = std::make_shared<InputWatcher>(wayland->ConnectionFd(), [wayland, arrived] {
                wayland->DispatchPending();
                arrived();
            });
        };
    }
    // The screen through the compositor's screen copy, on a connection of its own.
    std::string noScreen;
    services.screen = WlrootsScreenReader::Open(nullptr, noScreen);
    services.input = std::move(input);
    services.eventLoop = std::make_unique<QtEventLoop>();
    AddDesktopServices(services, QtScreenPicker::Pixels::Logical);
}

// Wayland on KDE Plasma through KWin's fake input.
void CreateKdeServices(PlatformServices& services) {
    std::unique_ptr<KdeInputOps> input = KdeInputOps::Open(nullptr, services.problem);
    if (!input) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", IsSet("DISPLAY") ? "wayland;xcb" : "wayland", 1);
    // Escape, F6 and F12 reach Tapwell only through KWin's shortcut service:
    // asked now, so that the first line and the hint say what holds.
    std::string noBus;
    std::optional<SessionBus> bus = SessionBus::Open("", noBus);
    // KWin runs the service itself: one the bus would only start on demand
    // (kglobalaccel5's own daemon) cannot take keys on Wayland.
    input->SetShortcutsOffered(bus && bus->HasOwner(KdeStopKeys::kServiceName));
    bus.reset();
    services.backendLine = "kde (Wayland): " + input->Limits();
    // The hint box shows some 24 characters: POS is the read-out that shows a dash.
    services.backendHint = input->ShortcutsOffered() ? "KDE: POS unknown" : "No Esc: tapwell --stop";
    if (!input->ShortcutsOffered())
        services.stopRouteNotice = StopByCommand("in System Settings > Shortcuts > Custom Shortcuts");
    if (input->ShortcutsOffered()) {
        services.takeCaptureKey = [stopKeys = &input->StopKeys()](bool taken) {
            // As the window program starts, also what a crashed one left of
            // the digits goes: "Enable HotKeys" is off at first.
            if (taken) stopKeys->TakeDigits(false);
            stopKeys->TakeCaptureKey(taken);
        };
    }
    // A shortcut's press wakes the loop: Escape acts as it comes. So does
    // what the compositor sends: a click that the overlay of click detection
    // caught, which the polls, asleep while the desktop is quiet, would not
    // see otherwise.
    services.watchInput = [stopKeys = &input->StopKeys(), kde = input.get(),
                           connection = std::shared_ptr<InputWatcher>()](std::function<void()> arrived) mutable {
        connection.reset();
        stopKeys->SetArrived(arrived);
        if (!arrived) return;
        connection = std::make_shared<InputWatcher>(kde->ConnectionFd(), [kde, arrived] {
            kde->DispatchPending();
            arrived();
        });
    };
    // The screen through KWin's screenshots, which KWin gives to an installed
    // Tapwell only (its desktop entry names the interface); it goes before the input.
    std::string noScreen;
    services.screen = KwinScreenReader::Open(
        "", [kde = input.get()] { return kde->GetScreenSize(); }, noScreen);
    services.input = std::move(input);
    services.eventLoop = std::make_unique<QtEventLoop>();
    AddDesktopServices(services, QtScreenPicker::Pixels::Logical);
}

// Wayland through a remote-desktop session (GNOME): the portal, which asks
// the user; mutter's own API only where no portal runs at all.
void CreatePortalServices(PlatformServices& services) {
    std::unique_ptr<RemoteDesktopSession> session;
    if (PortalRemoteDesktop::Offered()) {
        // What the portal or the user refused stays refused: no way round it.
        const std::filesystem::path tokenFile =
            DataFile(ResolveDataFolder(GatherDataFolderInputs()), "RemoteDesktop.token");
        session = PortalRemoteDesktop::Start(tokenFile, services.problem);
    } else if (MutterRemoteDesktop::Offered()) {
        session = MutterRemoteDesktop::Start("", services.problem);
    } else {
        services.problem =
            "Neither the RemoteDesktop portal (xdg-desktop-portal) nor mutter's remote-desktop API answers on this "
            "session's D-Bus.";
    }
    if (!session) return;
    auto input = std::make_unique<PortalInputOps>(std::move(session), "");
    if (!input->WarmUp()) {
        services.problem = "The remote-desktop session ended as soon as it began.";
        return;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", IsSet("DISPLAY") ? "wayland;xcb" : "wayland", 1);
    services.backendLine = "portal (Wayland): " + input->Limits();
    // The keys reach Tapwell only through the commands; POS is live where
    // the screen cast tells the cursor's place.
    services.backendHint = input->PointerIsLive() ? "No Esc: tapwell --stop" : "Wayland: no keys, no POS";
    services.stopRouteNotice = StopByCommand("in GNOME's Settings > Keyboard > Keyboard Shortcuts > Custom Shortcuts");
    // The screen as the session's screen casts show it; it goes before the input.
    services.screen = std::make_unique<PortalScreenReader>(*input);
    services.input = std::move(input);
    services.eventLoop = std::make_unique<QtEventLoop>();
    AddDesktopServices(services, QtScreenPicker::Pixels::Logical);
}

void CreateX11Services(PlatformServices& services) {
    // Clicks and keys go to X; the windows must be on X too, also in a
    // Wayland session that offers XWayland.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!IsSet("DISPLAY")) {
        if (IsSet("WAYLAND_DISPLAY")) {
            services.problem =
                "This is a Wayland session without X11 support (WAYLAND_DISPLAY is set, DISPLAY is not), and its "
                "compositor offers no virtual pointer and keyboard (zwlr_virtual_pointer_manager_v1, "
                "zwp_virtual_keyboard_manager_v1) as sway and other wlroots compositors do, nor KWin's fake input "
                "(org_kde_kwin_fake_input, which KWin gives only to a program an installed desktop entry names), "
                "or cannot be reached, and neither the RemoteDesktop portal nor mutter's remote-desktop API answers "
                "on the session's D-Bus (GNOME). Other Wayland desktops are not supported yet: enable XWayland, or "
                "start Tapwell in an X11 session.";
        } else {
            services.problem =
                "Tapwell needs an X11 display, and DISPLAY is not set. Start it from your desktop "
                "session (its menu, or a terminal opened there), or set DISPLAY to a running X "
                "server. Without a screen, a virtual one serves: xvfb-run tapwell (package xvfb).";
        }
        return;
    }
    std::unique_ptr<X11InputOps> input = X11InputOps::Open(nullptr, services.problem);
    if (!input) return;
    services.backendLine = "x11";
    // The connection's socket is readable when input waits; a round trip that
    // left events queued in the library says so itself.
    // A warp of the pointer by another program is no input event: the
    // pointer watch tells of it, from its own thread.
    services.watchInput = [x11 = input.get(), watcher = std::shared_ptr<InputWatcher>(),
                           pointer = std::shared_ptr<X11PointerWatch>()](std::function<void()> arrived) mutable {
        x11->SetEventsQueuedListener({});
        pointer.reset();  // before the context its posts go to
        watcher.reset();
        if (!arrived) return;
        watcher = std::make_shared<InputWatcher>(x11->ConnectionFd(), arrived);
        x11->SetEventsQueuedListener([arrived, context = watcher.get()] { QTimer::singleShot(0, context, arrived); });
        pointer = X11PointerWatch::Start(nullptr, [arrived, context = watcher.get()] {
            QMetaObject::invokeMethod(context, arrived, Qt::QueuedConnection);
        });
    };
    // Qt follows the keyboard's state, and with it every button press on the
    // desktop: our own clicks would wake its reader thread while we wait for
    // the server's answer.
    services.tuneGuiConnection = [] {
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            IgnorePointerButtonsInKeyboardState(x11->display());
    };
    // The screen on a connection of its own; without it the steps that wait
    // for the screen say why they cannot.
    std::string noScreen;
    services.screen = X11ScreenReader::Open(nullptr, noScreen);
    auto loop = std::make_unique<QtEventLoop>();
    loop->SetDeadlineWarmUp([x11 = input.get()] { x11->KeepServerAwake(); });
    services.input = std::move(input);
    services.eventLoop = std::move(loop);
    AddDesktopServices(services, QtScreenPicker::Pixels::Device);
}

}  // namespace

PlatformServices CreateServices() {
    PlatformServices services;
    const BackendRequest request = ParseBackendRequest(Environment("TAPWELL_BACKEND"));
    if (!request.problem.empty()) {
        services.problem = request.problem;
        return services;
    }
    Backend backend = request.backend;
    if (backend == Backend::Auto) {
        // The fixed order: wlroots, kde, portal, x11 (BackendChoice.h).
        backend = Backend::X11;
        if (IsSet("WAYLAND_DISPLAY")) {
            if (WlrootsInputOps::CompositorOffersIt(nullptr)) {
                backend = Backend::Wlroots;
            } else if (KdeInputOps::CompositorOffersIt(nullptr)) {
                backend = Backend::Kde;
            } else if (PortalRemoteDesktop::Offered() || MutterRemoteDesktop::Offered()) {
                backend = Backend::Portal;
            }
        }
    }
    switch (backend) {
        case Backend::Wlroots: CreateWlrootsServices(services); break;
        case Backend::Kde: CreateKdeServices(services); break;
        case Backend::Portal: CreatePortalServices(services); break;
        case Backend::X11:
        case Backend::Auto: CreateX11Services(services); break;
    }
    return services;
}

DataFolderInputs GatherDataFolderInputs() {
    DataFolderInputs inputs;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    inputs.programFolder = error ? std::filesystem::current_path(error) : exe.parent_path();
    inputs.programFolderWritable = ::access(inputs.programFolder.c_str(), W_OK) == 0;
    inputs.tapwellHome = Environment("TAPWELL_HOME");
    inputs.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    inputs.home = Environment("HOME");
    return inputs;
}

}  // namespace tapwell
