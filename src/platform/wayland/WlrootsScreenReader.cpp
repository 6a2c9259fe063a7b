/*
 * Copies a rectangle of the compositor's logical layout into an Image, through wlr-screencopy and
 * shared memory. Open connects and learns the globals and outputs; Read then checks the area and
 * cuts it up by output, and ReadFromOutput asks for a frame, waits for the buffer's shape, hands
 * over a matching buffer, waits for the copy and scales it to logical pixels. The frame's events
 * fill a Frame on the caller's stack while DispatchUntil runs the connection. The buffer is kept
 * between reads, and a connection once marked broken makes later reads fail.
 */
#include "platform/wayland/WlrootsScreenReader.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

// How long a frame may take: the compositor copies at its output's next
// repaint, a refresh or two away.
constexpr std::chrono::milliseconds kFrameTimeout{1000};

// wl_shm formats little-endian in memory; those two hold our pixels' order.
bool IsBgraOrder(std::uint32_t format) { return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888; }
// Red and blue are swapped in these two, which ReadFromOutput puts right pixel by pixel.
bool IsRgbaOrder(std::uint32_t format) { return format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888; }

}  // namespace

// One copy's state, as the frame's events tell it.
struct WlrootsScreenReader::Frame {
    bool offered = false;  // a shared-memory buffer was named
    bool listed = false;   // every buffer kind was named (version 3), or the one (before)
    bool ready = false;
    bool failed = false;
    // The rows come bottom first.
    bool yInvert = false;
    std::uint32_t format = 0;
    std::int32_t width = 0, height = 0, stride = 0;
    std::uint32_t version = 1;
};

// The buffer copies land in, kept for the next read of the same shape.
struct WlrootsScreenReader::Buffer {
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
    std::uint32_t format = 0;
    std::int32_t width = 0, height = 0, stride = 0;

    // Members not yet set are null, so a Buffer given up halfway through PrepareBuffer frees just
    // what it holds.
    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (memory) munmap(memory, bytes);
    }
};

struct WlrootsScreenReader::Listeners {
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto& reader = *static_cast<WlrootsScreenReader*>(data);
        if (reader.m_layout.AddGlobal(registry, name, interface, version)) return;
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && !reader.m_shm) {
            reader.m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !reader.m_manager) {
            // Version 3 is the last whose events kFrameListener answers, and binding above what
            // the compositor offers is a protocol error: an offer of 1 binds 1, an offer of 5
            // would bind 3.
            reader.m_managerVersion = std::min<std::uint32_t>(version, 3);
            reader.m_manager = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, reader.m_managerVersion));
        }
    }
    static void GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
        static_cast<WlrootsScreenReader*>(data)->m_layout.RemoveGlobal(name);
    }

    static Frame& FrameOf(void* data) { return *static_cast<Frame*>(data); }
    static void BufferOffer(void* data, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t format, std::uint32_t width,
                            std::uint32_t height, std::uint32_t stride) {
        Frame& frame = FrameOf(data);
        // The first readable offer is taken.
        if (frame.offered && (IsBgraOrder(frame.format) || IsRgbaOrder(frame.format))) return;
        // An offer in another format is kept too until a later one replaces it; when none is
        // readable, the last one's number goes into ReadFromOutput's message.
        frame.offered = true;
        frame.format = format;
        frame.width = static_cast<std::int32_t>(width);
        frame.height = static_cast<std::int32_t>(height);
        frame.stride = static_cast<std::int32_t>(stride);
        // No buffer_done event comes below version 3, so waiting for one would run into the
        // timeout.
        if (frame.version < 3) frame.listed = true;
    }
    static void Flags(void* data, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t flags) {
        FrameOf(data).yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
    }
    static void Ready(void* data, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t /*secHi*/, std::uint32_t /*secLo*/,
                      std::uint32_t /*nsec*/) {
        FrameOf(data).ready = true;
    }
    static void Failed(void* data, zwlr_screencopy_frame_v1* /*frame*/) { FrameOf(data).failed = true; }
    // Empty, but it must be there: libwayland aborts the program when an event arrives whose
    // listener entry is null.
    static void Damage(void* /*data*/, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t /*x*/, std::uint32_t /*y*/,
                       std::uint32_t /*width*/, std::uint32_t /*height*/) {}
    // Version 3 may offer a dmabuf as well; it is passed over because the copies go to shared
    // memory.
    static void Dmabuf(void* /*data*/, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t /*format*/,
                       std::uint32_t /*width*/, std::uint32_t /*height*/) {}
    static void BufferDone(void* data, zwlr_screencopy_frame_v1* /*frame*/) { FrameOf(data).listed = true; }
};

namespace {

const wl_registry_listener kScreenCopyRegistryListener = {WlrootsScreenReader::Listeners::Global,
                                                          WlrootsScreenReader::Listeners::GlobalRemove};
// The entries are matched by position, so they must stay in the order of the protocol's events.
const zwlr_screencopy_frame_v1_listener kFrameListener = {
    WlrootsScreenReader::Listeners::BufferOffer, WlrootsScreenReader::Listeners::Flags,
    WlrootsScreenReader::Listeners::Ready,       WlrootsScreenReader::Listeners::Failed,
    WlrootsScreenReader::Listeners::Damage,      WlrootsScreenReader::Listeners::Dmabuf,
    WlrootsScreenReader::Listeners::BufferDone,
};

}  // namespace

std::unique_ptr<WlrootsScreenReader> WlrootsScreenReader::Open(const char* displayName, std::string& problem) {
    wl_display* display = wl_display_connect(displayName);
    if (!display) {
        // Follows libwayland's own fallback, so that the message names the display that was tried.
        const char* name = displayName ? displayName : std::getenv("WAYLAND_DISPLAY");
        problem = "The screen cannot be read: cannot connect to the Wayland compositor \"" +
                  std::string(name ? name : "wayland-0") + "\".";
        return nullptr;
    }
    // The reader owns the connection from here on, so the early return below disconnects through
    // its destructor. The registry listener keeps its plain address, which stays the same when the
    // unique_ptr is moved.
    std::unique_ptr<WlrootsScreenReader> reader(new WlrootsScreenReader(display));
    reader->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(reader->m_registry, &kScreenCopyRegistryListener, reader.get());
    // The globals, then the outputs' places and sizes.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        problem = "The screen cannot be read: the Wayland compositor closed the connection.";
        return nullptr;
    }
    // A missing screencopy manager or wl_shm does not fail Open; CannotRead tells of it when a
    // read is tried.
    return reader;
}

WlrootsScreenReader::WlrootsScreenReader(wl_display* display) : m_display(display) {}

WlrootsScreenReader::~WlrootsScreenReader() {
    // Reset by hand because members are destroyed only after this body, when wl_buffer_destroy
    // would work on a connection already gone.
    m_buffer.reset();
    m_layout.Clear();
    if (m_manager) zwlr_screencopy_manager_v1_destroy(m_manager);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_registry) wl_registry_destroy(m_registry);
    // Disconnecting does not send what is still queued, so the destroy requests are flushed first.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

// Runs the connection's events on this thread until done() holds. False means the time was up or
// the connection failed; only a failure sets m_broken, so a read after a mere timeout may still
// succeed.
template <typename Done>
bool WlrootsScreenReader::DispatchUntil(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (m_broken) return false;
        // Events already in the queue come first: they may be what done() waits for, and poll
        // would not wake for them.
        if (wl_display_dispatch_pending(m_display) < 0) return m_broken = true, false;
        if (done()) return true;
        // Preparing is refused while events are queued, hence the draining. Once it succeeds,
        // every way out must read or cancel, or a later wl_display_read_events would wait for this
        // reader.
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) return m_broken = true, false;
        }
        // EAGAIN means the socket is full for now; the rest goes out with a later flush.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            return m_broken = true, false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Whole milliseconds are counted, so a last 0.6 ms is 0 and ends the wait.
        if (left.count() <= 0) {
            wl_display_cancel_read(m_display);
            return false;
        }
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        const int polled = poll(&fd, 1, static_cast<int>(left.count()));
        // Poll's own timeout and a signal both go round again, where the time left decides.
        if (polled <= 0) {
            wl_display_cancel_read(m_display);
            if (polled < 0 && errno != EINTR) return m_broken = true, false;
            continue;
        }
        // This only queues the events; the listeners run in the dispatch at the top of the next
        // pass.
        if (wl_display_read_events(m_display) < 0) return m_broken = true, false;
    }
    return true;
}

ScreenSize WlrootsScreenReader::Size() {
    wl_display_dispatch_pending(m_display);
    const OutputLayout::Box box = m_layout.Bounds();
    if (box.width <= 0 || box.height <= 0) return {};
    // The far edges counted from (0, 0), not the box's own size: a box at x 1920 that is 1280 wide
    // gives 3200.
    return {box.x + box.width, box.y + box.height};
}

std::string WlrootsScreenReader::CannotRead() {
    // Asked first, because what was bound earlier is of no use on a dead connection.
    if (m_broken) return "The screen cannot be read: the Wayland compositor closed the connection.";
    if (!m_manager) {
        return "The screen cannot be read: this Wayland compositor offers no screen copy "
               "(zwlr_screencopy_manager_v1, as sway and other wlroots compositors do).";
    }
    if (!m_shm) return "The screen cannot be read: this Wayland compositor offers no shared memory (wl_shm).";
    if (m_layout.Outputs().empty()) return "The screen cannot be read: the Wayland compositor names no output.";
    return {};
}

ScreenRead WlrootsScreenReader::Read(const ScreenRect& area, Image& into) {
    if (area.Empty()) return ScreenRead::Failed("The area to read (" + AreaText(area) + ") is empty.");
    const std::string cannot = CannotRead();
    if (!cannot.empty()) return ScreenRead::Failed(cannot);
    // Handles events already queued, without waiting, so that the bounds and the outputs below
    // agree with them.
    wl_display_dispatch_pending(m_display);
    const OutputLayout::Box box = m_layout.Bounds();
    if (!ScreenRect{box.x, box.y, box.width, box.height}.Contains(area)) {
        return ScreenRead::Failed("The area " + AreaText(area) + " is not wholly on the screen (" +
                                  AreaText({box.x, box.y, box.width, box.height}) + ").");
    }
    // What no output shows (a gap in the layout) reads black.
    into = Image(area.width, area.height, MakePixel(0, 0, 0));
    // An area over two outputs is read in parts: with outputs 1920 wide side by side, x 1900 and
    // width 40 become 20 columns from each. Where outputs overlap, the later one's pixels stay.
    for (const OutputLayout::Placed& output : m_layout.Outputs()) {
        const ScreenRect part =
            Intersection(area, {output.origin.x, output.origin.y, output.size.width, output.size.height});
        if (part.Empty()) continue;
        const ScreenRead read = ReadFromOutput(output, part, area, into);
        // The image then holds the parts copied so far and black elsewhere, so it counts only when
        // Read succeeds.
        if (!read) return read;
    }
    return ScreenRead::Done();
}

bool WlrootsScreenReader::PrepareBuffer(std::uint32_t format, std::int32_t width, std::int32_t height,
                                        std::int32_t stride) {
    // The whole shape must match, since the compositor answers a buffer that differs from its
    // offer with a protocol error.
    if (m_buffer && m_buffer->format == format && m_buffer->width == width && m_buffer->height == height &&
        m_buffer->stride == stride) {
        return true;
    }
    // Let go before the new one is made, so two screens' worth of memory are not held at once and
    // any failure below leaves m_buffer null.
    m_buffer.reset();
    auto buffer = std::make_unique<Buffer>();
    // For 1920 x 1080 with a stride of 7680 this is 8,294,400 bytes.
    buffer->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("tapwell-screen", MFD_CLOEXEC);
    if (fd < 0) return false;
    // A new memfd has length 0, and touching a mapping past the file's end raises SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    // Stored only after the check above: MAP_FAILED is not null, and the destructor would try to
    // unmap it.
    buffer->memory = memory;
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<std::int32_t>(buffer->bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    // The mapping does not need the descriptor, and libwayland made its own duplicate for the
    // request.
    close(fd);
    buffer->format = format;
    buffer->width = width;
    buffer->height = height;
    buffer->stride = stride;
    m_buffer = std::move(buffer);
    return true;
}

ScreenRead WlrootsScreenReader::ReadFromOutput(const OutputLayout::Placed& output, const ScreenRect& part,
                                               const ScreenRect& area, Image& into) {
    // The loops below map rows to rows and columns to columns, which does not hold for a turned
    // picture.
    if (output.transform != WL_OUTPUT_TRANSFORM_NORMAL) {
        return ScreenRead::Failed("The screen cannot be read on a turned or mirrored output (transform " +
                                  std::to_string(output.transform) + ").");
    }
    Frame frame;
    // Set before any event is dispatched, because BufferOffer decides by it whether the list is
    // complete.
    frame.version = m_managerVersion;
    // The region is counted from the output's own corner: x 2000 on an output at 1920 is sent as
    // 80. The 0 leaves the pointer out of the picture.
    zwlr_screencopy_frame_v1* handle = zwlr_screencopy_manager_v1_capture_output_region(
        m_manager, 0, output.output, part.x - output.origin.x, part.y - output.origin.y, part.width, part.height);
    zwlr_screencopy_frame_v1_add_listener(handle, &kFrameListener, &frame);
    // Destroys the frame on every return. Being declared after `frame`, it goes first, so no late
    // event can write to a Frame that has left the stack.
    struct Release {
        zwlr_screencopy_frame_v1* frame;
        ~Release() { zwlr_screencopy_frame_v1_destroy(frame); }
    } release{handle};
    // A failed event ends the wait with true as well, so it is tested once more.
    if (!DispatchUntil([&] { return frame.listed || frame.failed; }, kFrameTimeout) || frame.failed) {
        return ScreenRead::Failed("The compositor did not copy the screen's pixels of " + AreaText(part) + ".");
    }
    // Pixels are read as 4 bytes each; with a shorter stride the last row would run past the end
    // of the mapping.
    if (!frame.offered || !(IsBgraOrder(frame.format) || IsRgbaOrder(frame.format)) || frame.width <= 0 ||
        frame.height <= 0 || frame.stride < frame.width * 4) {
        return ScreenRead::Failed(
            "The compositor offers the screen's pixels only in a form Tapwell cannot read "
            "(shared-memory format " +
            std::to_string(frame.format) + ").");
    }
    if (!PrepareBuffer(frame.format, frame.width, frame.height, frame.stride)) {
        return ScreenRead::Failed("No shared memory for the screen's pixels could be made.");
    }
    // Only queued here; DispatchUntil flushes it. The memory holds this frame's pixels once ready
    // has come.
    zwlr_screencopy_frame_v1_copy(handle, m_buffer->buffer);
    if (!DispatchUntil([&] { return frame.ready || frame.failed; }, kFrameTimeout) || frame.failed) {
        return ScreenRead::Failed("The compositor did not copy the screen's pixels of " + AreaText(part) + ".");
    }
    // The output's pixels to logical ones: each logical pixel takes the one
    // at its centre (the same pixel at scale 1).
    const auto* bytes = static_cast<const unsigned char*>(m_buffer->memory);
    const bool swap = IsRgbaOrder(frame.format);
    for (std::int32_t y = 0; y < part.height; ++y) {
        // At scale 2, 100 logical rows come from 200: row 0 takes 1 and row 99 takes 199. At scale
        // 1, row 0 gives 0.5 and so 0. The 0.5 also makes the product a double, which large sizes
        // do not overflow.
        std::int32_t sourceY = static_cast<std::int32_t>((y + 0.5) * frame.height / part.height);
        sourceY = std::clamp(sourceY, 0, frame.height - 1);
        // Mirrored after scaling: of 200 rows, row 1 becomes 198.
        if (frame.yInvert) sourceY = frame.height - 1 - sourceY;
        const auto* row = reinterpret_cast<const Pixel*>(bytes + static_cast<std::ptrdiff_t>(sourceY) * frame.stride);
        // The part's place within the area is its place in the image, whose (0, 0) is the area's
        // corner.
        Pixel* out = &into.At(part.x - area.x, part.y - area.y + y);
        // With equal widths each column is its own source, so the row needs no scaling. Alpha is
        // set to full because the X formats leave that byte undefined.
        if (frame.width == part.width && !swap) {
            for (std::int32_t x = 0; x < part.width; ++x) out[x] = row[x] | 0xFF000000u;
            continue;
        }
        for (std::int32_t x = 0; x < part.width; ++x) {
            const std::int32_t sourceX =
                std::clamp(static_cast<std::int32_t>((x + 0.5) * frame.width / part.width), 0, frame.width - 1);
            Pixel p = row[sourceX];
            // Green and alpha stay while the outer two colours trade places: 0xAA112233 becomes
            // 0xAA332211.
            if (swap) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            out[x] = p | 0xFF000000u;
        }
    }
    return ScreenRead::Done();
}

}  // namespace tapwell
