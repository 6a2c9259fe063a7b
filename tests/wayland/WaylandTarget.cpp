// tapwell_wayland_target [--app-id ID] [--size WxH] [--fullscreen [--screen-at X,Y]] [--motion] [--focus]
// [--receipt-times] [--show X,Y,MS] [--commands FIFO] LOGFILE: a
// plain Qt window on Wayland (QT_QPA_PLATFORM=wayland) that writes one line
// per button or key event it receives to LOGFILE, flushed at once, so a test
// can see exactly what reached a native Wayland program other than Tapwell.
// Positions are surface-local, in logical pixels. Prints "ready" once the
// window is shown and has the keyboard focus (and, full screen, covers it). Runs until it is killed.
//
//   ButtonPress button=1 x=100 y=200
//   ButtonRelease button=1 x=100 y=200
//   Motion x=100 y=200                       (with --motion)
//   FocusIn, FocusOut                        (with --focus: the keyboard focus came or went)
//   KeyPress keysym=a state=0x0 text=a
//   Paste text=é€                            (after the KeyPress of Ctrl+V)
//
// --receipt-times ends each button line with " us=MICROSECONDS", the
// CLOCK_MONOTONIC time at which the window was handed the event, for the
// benchmarks. (The event's own Wayland time is the sending client's.)
//
// The format is tapwell_target's (tests/helpers/TargetClient.cpp): state holds
// Shift 0x1, Control 0x4, Alt 0x8; text is the key's UTF-8 text, with bytes
// below 0x20, 0x7f and "\" written as \xNN. The compositor's window rules
// place the window by its app id; --fullscreen asks for the whole output
// instead, where no rules are (KWin), so that surface-local places are the
// screen's; --screen-at picks the output that holds the layout's place X,Y.
#include <xkbcommon/xkbcommon.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "helpers/KnownPicture.h"

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 1;
        case Qt::MiddleButton: return 2;
        case Qt::RightButton: return 3;
        default: return 0;
    }
}

class TargetWindow : public QRasterWindow {
public:
    TargetWindow(std::FILE* log, bool motion, bool focus, bool receiptTimes)
        : m_log(log), m_motion(motion), m_focus(focus), m_receiptTimes(receiptTimes) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        for (const auto& [rect, colour] : m_painted) painter.fillRect(rect, colour);
        if (m_paintedLogged < m_painted.size()) {
            m_paintedLogged = m_painted.size();
            std::fprintf(m_log, "Painted %zu\n", m_paintedLogged);
            std::fflush(m_log);
        }
        if (!m_showing) return;
        const int side = tapwell::test::kKnownPictureSide;
        QImage picture(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) picture.setPixel(x, y, tapwell::test::KnownPicturePixel(x, y));
        }
        painter.drawImage(m_showAt, picture);
        if (m_shownLogged) return;
        m_shownLogged = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(m_log, "Shown x=%d y=%d us=%lld\n", m_showAt.x(), m_showAt.y(),
                     static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
        std::fflush(m_log);
    }

public:
    // Reads the paint commands that have come on `fd`.
    void ReadCommands(int fd) {
        char chunk[512];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) return;
        m_pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, end + 1)) {
            int x = 0, y = 0, width = 0, height = 0;
            unsigned int rgb = 0;
            if (std::sscanf(m_pending.c_str(), "paint %d %d %d %d %x", &x, &y, &width, &height, &rgb) == 5)
                m_painted.push_back({QRect(x, y, width, height), QColor::fromRgb(rgb)});
        }
        update();
    }

    // Draws the known picture at `at` from now on.
    void ShowPicture(QPoint at) {
        m_showAt = at;
        m_showing = true;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { LogButton("ButtonPress", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { LogButton("ButtonRelease", event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_motion) return;
        const QPoint at = event->position().toPoint();
        std::fprintf(m_log, "Motion x=%d y=%d\n", at.x(), at.y());
        std::fflush(m_log);
    }
    void focusInEvent(QFocusEvent* /*event*/) override { LogFocus("FocusIn"); }
    void focusOutEvent(QFocusEvent* /*event*/) override { LogFocus("FocusOut"); }
    void keyPressEvent(QKeyEvent* event) override {
        char name[64] = {};
        if (xkb_keysym_get_name(event->nativeVirtualKey(), name, sizeof name) <= 0) {
            std::snprintf(name, sizeof name, "0x%x", event->nativeVirtualKey());
        }
        unsigned int state = 0;
        if (event->modifiers() & Qt::ShiftModifier) state |= 0x1;
        if (event->modifiers() & Qt::ControlModifier) state |= 0x4;
        if (event->modifiers() & Qt::AltModifier) state |= 0x8;
        std::fprintf(m_log, "KeyPress keysym=%s state=0x%x text=%s\n", name, state,
                     Escaped(event->text().toStdString()).c_str());
        // Ctrl+V pastes, as a text field would: what the clipboard held.
        if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
            std::fprintf(m_log, "Paste text=%s\n", Escaped(QGuiApplication::clipboard()->text().toStdString()).c_str());
        }
        std::fflush(m_log);
    }

private:
    void LogFocus(const char* what) {
        if (!m_focus) return;
        std::fprintf(m_log, "%s\n", what);
        std::fflush(m_log);
    }
    void LogButton(const char* what, QMouseEvent* event) {
        timespec now{};
        if (m_receiptTimes) clock_gettime(CLOCK_MONOTONIC, &now);
        const QPoint at = event->position().toPoint();
        std::fprintf(m_log, "%s button=%d x=%d y=%d", what, ButtonNumber(event->button()), at.x(), at.y());
        if (m_receiptTimes) {
            std::fprintf(m_log, " us=%lld", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
        }
        std::fputc('\n', m_log);
        std::fflush(m_log);
    }

    std::FILE* m_log;
    bool m_motion;
    bool m_focus;
    bool m_receiptTimes;
    QPoint m_showAt;
    std::vector<std::pair<QRect, QColor>> m_painted;
    std::size_t m_paintedLogged = 0;
    std::string m_pending;
    bool m_showing = false;
    bool m_shownLogged = false;
};

}  // namespace

int main(int argc, char** argv) {
    QString appId = "tapwell_wayland_target";
    QSize size(640, 480);
    bool motion = false;
    bool focus = false;
    bool fullScreen = false;
    bool receiptTimes = false;
    std::optional<QPoint> screenAt;
    std::optional<QPoint> showAt;
    int showAfter = 0;
    const char* commands = nullptr;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        if (std::strcmp(argv[arg], "--app-id") == 0 && arg + 1 < argc - 1) {
            appId = argv[++arg];
        } else if (std::strcmp(argv[arg], "--size") == 0 && arg + 1 < argc - 1) {
            int width = 0, height = 0;
            if (std::sscanf(argv[++arg], "%dx%d", &width, &height) != 2) break;
            size = QSize(width, height);
        } else if (std::strcmp(argv[arg], "--motion") == 0) {
            motion = true;
        } else if (std::strcmp(argv[arg], "--focus") == 0) {
            focus = true;
        } else if (std::strcmp(argv[arg], "--fullscreen") == 0) {
            fullScreen = true;
        } else if (std::strcmp(argv[arg], "--screen-at") == 0 && arg + 1 < argc - 1) {
            int x = 0, y = 0;
            if (std::sscanf(argv[++arg], "%d,%d", &x, &y) != 2) break;
            screenAt = QPoint(x, y);
        } else if (std::strcmp(argv[arg], "--receipt-times") == 0) {
            receiptTimes = true;
        } else if (std::strcmp(argv[arg], "--commands") == 0 && arg + 1 < argc - 1) {
            commands = argv[++arg];
        } else if (std::strcmp(argv[arg], "--show") == 0 && arg + 1 < argc - 1) {
            int x = 0, y = 0;
            if (std::sscanf(argv[++arg], "%d,%d,%d", &x, &y, &showAfter) != 3 || showAfter < 0) break;
            showAt = QPoint(x, y);
        } else {
            break;
        }
    }
    if (arg != argc - 1) {
        std::fprintf(stderr,
                     "usage: tapwell_wayland_target [--app-id ID] [--size WxH] [--fullscreen [--screen-at X,Y]] "
                     "[--motion] [--focus] [--receipt-times] [--show X,Y,MS] [--commands FIFO] LOGFILE\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[argc - 1], "w");
    if (!log) {
        std::perror(argv[argc - 1]);
        return 1;
    }
    QGuiApplication application(argc, argv);
    // The window rules of the test's compositor find the window by it.
    QGuiApplication::setDesktopFileName(appId);
    TargetWindow window(log, motion, focus, receiptTimes);
    window.setFlag(Qt::FramelessWindowHint);
    window.resize(size);
    if (screenAt) {
        QScreen* screen = QGuiApplication::screenAt(*screenAt);
        if (!screen) {
            std::fprintf(stderr, "tapwell_wayland_target: no screen at %d,%d\n", screenAt->x(), screenAt->y());
            return 1;
        }
        window.setScreen(screen);
        window.setPosition(screen->geometry().topLeft());
    }
    // Open for writing too, so that the pipe never reads as ended.
    std::unique_ptr<QSocketNotifier> commandNotifier;
    if (commands) {
        const int fd = open(commands, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::perror(commands);
            return 1;
        }
        commandNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(commandNotifier.get(), &QSocketNotifier::activated,
                         [&window, fd] { window.ReadCommands(fd); });
    }
    // Full screen, where no window rule can place it (mutter), its
    // surface-local places are the screen's.
    if (fullScreen) {
        window.showFullScreen();
    } else {
        window.show();
    }
    // Ready once the compositor has given the window the keyboard focus.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isActive() || !window.isExposed()) return;
        if (fullScreen && window.size() != window.screen()->size()) return;
        poll.stop();
        std::printf("ready\n");
        std::fflush(stdout);
        if (showAt) QTimer::singleShot(showAfter, &window, [&window, at = *showAt] { window.ShowPicture(at); });
    });
    poll.start(10);
    return application.exec();
}
