#include "platform/portal/CursorStream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef TAPWELL_HAVE_PIPEWIRE
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#endif

namespace tapwell {

std::optional<CursorStream::Reading> CursorStream::Latest() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest;
}

bool CursorStream::WaitForReadingAfter(std::uint64_t serial, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        return (m_latest && m_latest->serial > serial) || !m_failure.empty();
    }) && m_failure.empty();
}

std::string CursorStream::Failure() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

void CursorStream::Heard(bool onStream, std::int32_t x, std::int32_t y, std::int32_t videoWidth,
                         std::int32_t videoHeight) {
    Reading reading;
    reading.onStream = onStream;
    reading.at = std::chrono::steady_clock::now();
    // The metadata is in the stream's pixels, which a scaled monitor has
    // more of than the layout's points.
    const auto toLayout = [](std::int32_t at, std::int32_t extent, std::int32_t pixels) {
        if (pixels <= 0 || pixels == extent) return at;
        return static_cast<std::int32_t>(static_cast<std::int64_t>(at) * extent / pixels);
    };
    reading.place = {m_place.x + toLayout(x, m_place.width, videoWidth),
                     m_place.y + toLayout(y, m_place.height, videoHeight)};
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        reading.serial = m_latest ? m_latest->serial + 1 : 1;
        m_latest = reading;
    }
    m_changed.notify_all();
}

namespace {

// How a frame's 32-bit pixels lie in memory, byte by byte.
enum FrameOrder : std::uint32_t {
    Bgrx = 1,  // B, G, R, x: our pixels' order
    Rgbx,      // R, G, B, x
    Xrgb,      // x, R, G, B
    Xbgr,      // x, B, G, R
};

Pixel FramePixel(const unsigned char* p, std::uint32_t order) {
    switch (order) {
        case Rgbx: return MakePixel(p[0], p[1], p[2]);
        case Xrgb: return MakePixel(p[1], p[2], p[3]);
        case Xbgr: return MakePixel(p[3], p[2], p[1]);
        default: return MakePixel(p[2], p[1], p[0]);
    }
}

}  // namespace

void CursorStream::Pictured(const unsigned char* data, std::int32_t width, std::int32_t height, std::int32_t stride,
                            std::uint32_t order) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        m_frame.resize(row * static_cast<std::size_t>(height));
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(m_frame.data() + row * static_cast<std::size_t>(y),
                        data + static_cast<std::ptrdiff_t>(y) * stride, row);
        m_frameWidth = width;
        m_frameHeight = height;
        m_frameStride = static_cast<std::int32_t>(row);
        m_frameOrder = order;
        ++m_frames;
    }
    m_changed.notify_all();
}

std::uint64_t CursorStream::FrameCount() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool CursorStream::WaitForFrameAfter(std::uint64_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_frames > count || !m_failure.empty(); }) && m_failure.empty();
}

bool CursorStream::CopyFrame(const ScreenRect& area, Image& into, ScreenPoint at, std::string& problem) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames == 0) {
        problem = m_failure.empty() ? "the screen cast has sent no picture yet" : "the screen cast ended: " + m_failure;
        return false;
    }
    // The layout's points on this monitor to the frame's pixels, centre to centre.
    const double scaleX = static_cast<double>(m_frameWidth) / std::max(1, m_place.width);
    const double scaleY = static_cast<double>(m_frameHeight) / std::max(1, m_place.height);
    for (std::int32_t y = 0; y < area.height; ++y) {
        const auto sourceY =
            std::clamp(static_cast<std::int32_t>((area.y - m_place.y + y + 0.5) * scaleY), 0, m_frameHeight - 1);
        const unsigned char* row = m_frame.data() + static_cast<std::ptrdiff_t>(sourceY) * m_frameStride;
        for (std::int32_t x = 0; x < area.width; ++x) {
            const auto sourceX =
                std::clamp(static_cast<std::int32_t>((area.x - m_place.x + x + 0.5) * scaleX), 0, m_frameWidth - 1);
            into.At(at.x + x, at.y + y) = FramePixel(row + static_cast<std::ptrdiff_t>(sourceX) * 4, m_frameOrder);
        }
    }
    return true;
}

void CursorStream::Failed(const std::string& why) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failure.empty()) m_failure = why;
    }
    m_changed.notify_all();
}

#ifdef TAPWELL_HAVE_PIPEWIRE

namespace {

// Room for the cursor's image that comes with the metadata when it changes:
// the compositor leaves the image out where it does not fit, never the place.
constexpr std::int32_t CursorMetaSize(std::int32_t width, std::int32_t height) {
    return static_cast<std::int32_t>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + width * height * 4;
}

// Builds a parameter with the builder's functions: its macros are C's
// (compound literals, statement expressions).
class PodBuilder {
public:
    PodBuilder(std::uint8_t* data, std::uint32_t size) { spa_pod_builder_init(&m_builder, data, size); }
    void BeginObject(std::uint32_t type, std::uint32_t id) {
        spa_pod_builder_push_object(&m_builder, &m_frames[m_depth++], type, id);
    }
    void BeginChoice(std::uint32_t type) { spa_pod_builder_push_choice(&m_builder, &m_frames[m_depth++], type, 0); }
    const spa_pod* End() { return static_cast<const spa_pod*>(spa_pod_builder_pop(&m_builder, &m_frames[--m_depth])); }
    void Key(std::uint32_t key) { spa_pod_builder_prop(&m_builder, key, 0); }
    void Id(std::uint32_t value) { spa_pod_builder_id(&m_builder, value); }
    void Int(std::int32_t value) { spa_pod_builder_int(&m_builder, value); }
    void Rectangle(std::uint32_t width, std::uint32_t height) { spa_pod_builder_rectangle(&m_builder, width, height); }
    void Fraction(std::uint32_t num, std::uint32_t denom) { spa_pod_builder_fraction(&m_builder, num, denom); }
    // A property whose value is an integer range: the default first.
    void IntRange(std::uint32_t key, std::int32_t preferred, std::int32_t least, std::int32_t most) {
        Key(key);
        BeginChoice(SPA_CHOICE_Range);
        Int(preferred);
        Int(least);
        Int(most);
        End();
    }

private:
    spa_pod_builder m_builder{};
    spa_pod_frame m_frames[4]{};
    int m_depth = 0;
};

}  // namespace

struct CursorStream::PipeWire {
    CursorStream* owner = nullptr;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook streamListener{};
    std::int32_t videoWidth = 0, videoHeight = 0;
    std::uint32_t order = 0;  // FrameOrder; 0: a format whose pixels are not kept

    ~PipeWire() {
        if (loop) pw_thread_loop_lock(loop);
        if (stream) {
            spa_hook_remove(&streamListener);
            pw_stream_destroy(stream);
        }
        if (core) pw_core_disconnect(core);
        if (loop) {
            pw_thread_loop_unlock(loop);
            pw_thread_loop_stop(loop);
        }
        if (context) pw_context_destroy(context);
        if (loop) pw_thread_loop_destroy(loop);
    }

    static void StateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state, const char* error) {
        auto* self = static_cast<PipeWire*>(data);
        if (state == PW_STREAM_STATE_ERROR) {
            self->owner->Failed(std::string("the stream failed: ") + (error ? error : "no reason given"));
        } else if (state == PW_STREAM_STATE_UNCONNECTED) {
            self->owner->Failed("the stream ended");
        }
    }

    // The format is the compositor's choice; what is asked for in return
    // is a few buffers of shared memory, each with the cursor's metadata.
    static void ParamChanged(void* data, uint32_t id, const spa_pod* param) {
        auto* self = static_cast<PipeWire*>(data);
        if (id != SPA_PARAM_Format || !param) return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) >= 0) {
            self->videoWidth = static_cast<std::int32_t>(info.size.width);
            self->videoHeight = static_cast<std::int32_t>(info.size.height);
            switch (info.format) {
                case SPA_VIDEO_FORMAT_BGRx:
                case SPA_VIDEO_FORMAT_BGRA: self->order = Bgrx; break;
                case SPA_VIDEO_FORMAT_RGBx:
                case SPA_VIDEO_FORMAT_RGBA: self->order = Rgbx; break;
                case SPA_VIDEO_FORMAT_xRGB:
                case SPA_VIDEO_FORMAT_ARGB: self->order = Xrgb; break;
                case SPA_VIDEO_FORMAT_xBGR:
                case SPA_VIDEO_FORMAT_ABGR: self->order = Xbgr; break;
                default: self->order = 0; break;
            }
        }
        std::uint8_t buffer[1024];
        PodBuilder pod(buffer, sizeof(buffer));
        const spa_pod* params[3];
        pod.BeginObject(SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
        pod.IntRange(SPA_PARAM_BUFFERS_buffers, 4, 2, 8);
        pod.Key(SPA_PARAM_BUFFERS_dataType);
        pod.BeginChoice(SPA_CHOICE_Flags);
        pod.Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
        pod.End();
        params[0] = pod.End();
        pod.BeginObject(SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
        pod.Key(SPA_PARAM_META_type);
        pod.Id(SPA_META_Header);
        pod.Key(SPA_PARAM_META_size);
        pod.Int(static_cast<std::int32_t>(sizeof(spa_meta_header)));
        params[1] = pod.End();
        pod.BeginObject(SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
        pod.Key(SPA_PARAM_META_type);
        pod.Id(SPA_META_Cursor);
        pod.IntRange(SPA_PARAM_META_size, CursorMetaSize(64, 64), CursorMetaSize(1, 1), CursorMetaSize(1024, 1024));
        params[2] = pod.End();
        pw_stream_update_params(self->stream, params, 3);
    }

    // Every frame goes back at once, its pixels copied where it has any
    // (one that only moved the cursor has none); the newest one's metadata
    // is the place.
    static void Process(void* data) {
        auto* self = static_cast<PipeWire*>(data);
        while (pw_buffer* b = pw_stream_dequeue_buffer(self->stream)) {
            const auto* cursor = static_cast<const spa_meta_cursor*>(
                spa_buffer_find_meta_data(b->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
            if (cursor) {
                self->owner->Heard(spa_meta_cursor_is_valid(cursor), cursor->position.x, cursor->position.y,
                                   self->videoWidth, self->videoHeight);
            }
            self->KeepPixels(*b->buffer);
            pw_stream_queue_buffer(self->stream, b);
        }
    }

    void KeepPixels(const spa_buffer& buffer) {
        if (order == 0 || buffer.n_datas < 1 || videoWidth <= 0 || videoHeight <= 0) return;
        const spa_data& plane = buffer.datas[0];
        if (!plane.data || !plane.chunk || plane.chunk->size == 0 ||
            (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0) {
            return;
        }
        const std::int32_t stride = plane.chunk->stride > 0 ? plane.chunk->stride : videoWidth * 4;
        const std::uint64_t needed = static_cast<std::uint64_t>(plane.chunk->offset) +
                                     static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(videoHeight - 1) +
                                     static_cast<std::uint64_t>(videoWidth) * 4;
        if (stride < videoWidth * 4 || needed > plane.maxsize) return;
        owner->Pictured(static_cast<const unsigned char*>(plane.data) + plane.chunk->offset, videoWidth, videoHeight,
                        stride, order);
    }
};

CursorStream::CursorStream(StreamPlace place) : m_place(place) {}

bool CursorStream::Built() { return true; }

std::unique_ptr<CursorStream> CursorStream::Open(const CursorSource& source, const StreamPlace& place,
                                                 std::string& problem) {
    pw_init(nullptr, nullptr);
    std::unique_ptr<CursorStream> self(new CursorStream(place));
    self->m_pipeWire = std::make_unique<PipeWire>();
    PipeWire& pw = *self->m_pipeWire;
    pw.owner = self.get();
    pw.loop = pw_thread_loop_new("tapwell-cursor", nullptr);
    if (!pw.loop) {
        if (source.fd >= 0) ::close(source.fd);
        problem = "PipeWire's loop could not be made";
        return nullptr;
    }
    pw.context = pw_context_new(pw_thread_loop_get_loop(pw.loop), nullptr, 0);
    if (!pw.context || pw_thread_loop_start(pw.loop) < 0) {
        if (source.fd >= 0) ::close(source.fd);
        problem = "PipeWire's loop could not be started";
        return nullptr;
    }
    pw_thread_loop_lock(pw.loop);
    // The connection takes the descriptor, also when it fails.
    pw.core = source.fd >= 0 ? pw_context_connect_fd(pw.context, source.fd, nullptr, 0)
                             : pw_context_connect(pw.context, nullptr, 0);
    if (!pw.core) {
        pw_thread_loop_unlock(pw.loop);
        problem = "PipeWire cannot be reached";
        return nullptr;
    }
    pw.stream = pw_stream_new(pw.core, "Tapwell pointer",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!pw.stream) {
        pw_thread_loop_unlock(pw.loop);
        problem = "PipeWire refused a stream";
        return nullptr;
    }
    static const pw_stream_events kStreamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &PipeWire::StateChanged;
        events.param_changed = &PipeWire::ParamChanged;
        events.process = &PipeWire::Process;
        return events;
    }();
    pw_stream_add_listener(pw.stream, &pw.streamListener, &kStreamEvents, &pw);

    // Raw video of 32-bit pixels, whose order the frames' copies keep.
    std::uint8_t buffer[1024];
    PodBuilder pod(buffer, sizeof(buffer));
    pod.BeginObject(SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    pod.Key(SPA_FORMAT_mediaType);
    pod.Id(SPA_MEDIA_TYPE_video);
    pod.Key(SPA_FORMAT_mediaSubtype);
    pod.Id(SPA_MEDIA_SUBTYPE_raw);
    pod.Key(SPA_FORMAT_VIDEO_format);
    pod.BeginChoice(SPA_CHOICE_Enum);
    for (std::uint32_t format : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                 SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                                 SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR}) {
        pod.Id(format);
    }
    pod.End();
    pod.Key(SPA_FORMAT_VIDEO_size);
    pod.BeginChoice(SPA_CHOICE_Range);
    pod.Rectangle(static_cast<std::uint32_t>(place.width), static_cast<std::uint32_t>(place.height));
    pod.Rectangle(1, 1);
    pod.Rectangle(16384, 16384);
    pod.End();
    // mutter offers a rate of 0/1 (frames as things change) and a range of
    // highest rates.
    pod.Key(SPA_FORMAT_VIDEO_framerate);
    pod.BeginChoice(SPA_CHOICE_Range);
    pod.Fraction(0, 1);
    pod.Fraction(0, 1);
    pod.Fraction(1000, 1);
    pod.End();
    pod.Key(SPA_FORMAT_VIDEO_maxFramerate);
    pod.BeginChoice(SPA_CHOICE_Range);
    pod.Fraction(60, 1);
    pod.Fraction(1, 1);
    pod.Fraction(1000, 1);
    pod.End();
    const spa_pod* format = pod.End();
    const int connected = pw_stream_connect(
        pw.stream, PW_DIRECTION_INPUT, source.node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
    pw_thread_loop_unlock(pw.loop);
    if (connected < 0) {
        problem = "PipeWire refused to connect to the stream";
        return nullptr;
    }
    return self;
}

CursorStream::~CursorStream() { m_pipeWire.reset(); }

#else

struct CursorStream::PipeWire {};

CursorStream::CursorStream(StreamPlace place) : m_place(place) {}

bool CursorStream::Built() { return false; }

std::unique_ptr<CursorStream> CursorStream::Open(const CursorSource& source, const StreamPlace& /*place*/,
                                                 std::string& problem) {
    if (source.fd >= 0) ::close(source.fd);
    problem = "this Tapwell was built without PipeWire (libpipewire-0.3)";
    return nullptr;
}

CursorStream::~CursorStream() = default;

#endif

}  // namespace tapwell
