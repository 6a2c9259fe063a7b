/*
 * Reads a rectangle of the screen by asking KWin for a screenshot and receiving its pixels over a
 * pipe. Read checks the area against the screen's size and hands it to Capture; CannotRead calls
 * Capture with a single pixel to learn whether KWin permits it. Capture passes the pipe's write
 * end along with the D-Bus call, drains the read end with ReadAll and converts the bytes into the
 * caller's Image, going by the size, stride and format in the reply. Its first success sets
 * m_readOnce, after which CannotRead no longer probes.
 */
#include "platform/wayland/KwinScreenReader.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace tapwell {

namespace {

constexpr const char* kKwinService = "org.kde.KWin";
constexpr const char* kScreenShotPath = "/org/kde/KWin/ScreenShot2";
// How long the pixels may take to come down the pipe.
constexpr std::chrono::milliseconds kPixelsTimeout{2000};

// QImage's formats that KWin sends: 32-bit words, 0xAARRGGBB (in memory
// B, G, R, A), or bytes R, G, B, A.
constexpr std::uint32_t kQImageRgb32 = 4, kQImageArgb32 = 5, kQImageArgb32Premultiplied = 6;
constexpr std::uint32_t kQImageRgbx8888 = 16, kQImageRgba8888 = 17, kQImageRgba8888Premultiplied = 18;

// A missing key, another type or a negative value all give 0, which Capture rejects as a width,
// height or format and replaces as a stride.
std::uint32_t Number(const BusDictionary& results, const char* key) {
    const auto it = results.find(key);
    if (it == results.end()) return 0;
    if (const auto* u = std::get_if<std::uint32_t>(&it->second)) return *u;
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i > 0 ? static_cast<std::uint32_t>(*i) : 0;
    return 0;
}

// Everything written to `fd` until its writer closes it.
bool ReadAll(int fd, std::vector<unsigned char>& bytes, std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + kPixelsTimeout;
    bytes.clear();
    bytes.reserve(expected);
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            continue;
        }
        // End of file: no write end is open any more. Whether enough bytes came is for Capture to
        // judge.
        if (got == 0) return true;
        if (errno == EINTR) continue;
        // EAGAIN only means that the non-blocking pipe is empty for now; other errors end the
        // read.
        if (errno != EAGAIN) return false;
        // The deadline was fixed once, so repeated waits do not extend it: 1500 ms in, poll gets
        // the 500 ms that remain.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        // A poll that times out is not treated apart: the loop reads once more, and if the pipe is
        // still empty the check above gives up.
        if (poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
}

}  // namespace

std::unique_ptr<KwinScreenReader> KwinScreenReader::Open(const std::string& busAddress,
                                                         std::function<ScreenSize()> size, std::string& problem) {
    std::optional<SessionBus> bus = SessionBus::Open(busAddress, problem);
    if (!bus) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<KwinScreenReader>(new KwinScreenReader(std::move(*bus), std::move(size)));
}

KwinScreenReader::KwinScreenReader(SessionBus bus, std::function<ScreenSize()> size)
    : m_bus(std::move(bus)), m_size(std::move(size)) {}

std::string KwinScreenReader::CannotRead() {
    if (m_readOnce) return {};
    if (!m_bus.HasOwner(kKwinService)) {
        return "The screen cannot be read: KWin's screenshot service (org.kde.KWin.ScreenShot2) does not answer "
               "on the session bus.";
    }
    // One pixel says whether KWin lets Tapwell have its screenshots.
    Image pixel;
    // Goes to Capture and not through Read, so that KWin's answer alone decides and the screen's
    // size plays no part.
    const ScreenRead read = Capture({0, 0, 1, 1}, pixel);
    return read ? std::string() : read.problem;
}

ScreenRead KwinScreenReader::Read(const ScreenRect& area, Image& into) {
    if (area.Empty()) return ScreenRead::Failed("The area to read (" + AreaText(area) + ") is empty.");
    const ScreenSize size = Size();
    if (!ScreenRect{0, 0, size.width, size.height}.Contains(area)) {
        return ScreenRead::Failed("The area " + AreaText(area) + " is not wholly on the screen (" +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) + ").");
    }
    return Capture(area, into);
}

ScreenRead KwinScreenReader::Capture(const ScreenRect& area, Image& into) {
    int fds[2] = {-1, -1};
    // Close-on-exec keeps child processes from inheriting a write end, which would hold back the
    // end of file. Non-blocking reads let ReadAll keep its deadline.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return ScreenRead::Failed("No pipe for the screen's pixels.");
    // Room for the whole area, where the system allows, so that KWin never waits for us.
    const std::size_t expected = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4;
    // A 100 x 50 area has 20000 bytes and asks for 24096; the request is capped at 1 MiB. A
    // refusal is ignored, as the pipe then keeps its former size.
    fcntl(fds[0], F_SETPIPE_SZ, static_cast<int>(std::min<std::size_t>(expected + 4096, 1 << 20)));
    BusDictionary results;
    std::string error;
    const bool called = m_bus.Call(
        kKwinService, kScreenShotPath, kInterface, "CaptureArea",
        [&](sd_bus_message* m) {
            // The arguments follow the order of CaptureArea's signature: position, size, options,
            // and last the pipe's write end.
            return sd_bus_message_append(m, "iiuu", area.x, area.y, static_cast<std::uint32_t>(area.width),
                                         static_cast<std::uint32_t>(area.height)) >= 0 &&
                   AppendDictionary(m, {{"include-cursor", false}, {"native-resolution", false}}) &&
                   sd_bus_message_append(m, "h", fds[1]) >= 0;
        },
        [&](sd_bus_message* m) { return ReadDictionary(m, results); }, error);
    // Must come before ReadAll: while our own write end is open, read never reports the end of
    // file and the read would time out.
    close(fds[1]);
    if (!called) {
        close(fds[0]);
        // The refusal is recognised by the error's wording, so that the user hears about the
        // desktop entry and not just of a failure.
        if (error.find("NoAuthorized") != std::string::npos || error.find("not authorized") != std::string::npos) {
            return ScreenRead::Failed(
                "The screen cannot be read: KWin gives its screenshots (org.kde.KWin.ScreenShot2) only to programs "
                "whose installed desktop entry names that interface, and refused Tapwell (install it, so that its "
                "desktop entry is found: " +
                error + ").");
        }
        return ScreenRead::Failed("The screen cannot be read: KWin's screenshot failed (" + error + ").");
    }
    std::vector<unsigned char> bytes;
    const bool complete = ReadAll(fds[0], bytes, expected);
    close(fds[0]);
    const auto width = static_cast<std::int32_t>(Number(results, "width"));
    const auto height = static_cast<std::int32_t>(Number(results, "height"));
    // A missing or too small stride is raised to the least a row needs, 400 bytes for 100 pixels.
    // A larger one is kept, since rows may be padded.
    const std::uint32_t stride =
        std::max<std::uint32_t>(Number(results, "stride"), static_cast<std::uint32_t>(width) * 4);
    const std::uint32_t format = Number(results, "format");
    const bool words = format == kQImageRgb32 || format == kQImageArgb32 || format == kQImageArgb32Premultiplied;
    const bool rgba = format == kQImageRgbx8888 || format == kQImageRgba8888 || format == kQImageRgba8888Premultiplied;
    // The loops below index the bytes by stride and height, so a transfer that was cut short or an
    // unknown format has to stop here.
    if (!complete || width <= 0 || height <= 0 || (!words && !rgba) ||
        bytes.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) {
        return ScreenRead::Failed("KWin's screenshot of " + AreaText(area) + " came in a form Tapwell cannot read.");
    }
    m_readOnce = true;
    // The screenshot's pixels to the area's, centre to centre (the same at scale 1).
    into = Image(area.width, area.height);
    for (std::int32_t y = 0; y < area.height; ++y) {
        // Takes the source row under the target row's middle. With 150 source rows for 100, row 0
        // gives 0.75 and so 0, row 1 gives 2.25 and so 2, and row 99 gives 149.25 and so 149.
        const auto sourceY = std::clamp(static_cast<std::int32_t>((y + 0.5) * height / area.height), 0, height - 1);
        const unsigned char* row = bytes.data() + static_cast<std::size_t>(sourceY) * stride;
        for (std::int32_t x = 0; x < area.width; ++x) {
            const auto sourceX = std::clamp(static_cast<std::int32_t>((x + 0.5) * width / area.width), 0, width - 1);
            const unsigned char* p = row + static_cast<std::size_t>(sourceX) * 4;
            // Red is the third byte of a word but the first in the byte formats. The fourth byte
            // is not read, so the formats with and without alpha share this path.
            into.At(x, y) = words ? MakePixel(p[2], p[1], p[0]) : MakePixel(p[0], p[1], p[2]);
        }
    }
    return ScreenRead::Done();
}

}  // namespace tapwell
