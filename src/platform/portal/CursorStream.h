#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "engine/ScreenReader.h"
#include "platform/portal/RemoteDesktopSession.h"

namespace tapwell {

// Where the pointer is, as a screen-cast stream's cursor metadata tells it
// (PipeWire's SPA_META_Cursor), and what the monitor shows: the newest
// frame's pixels are kept (a copy of its rows as they came, in the 32-bit
// format negotiated), for the screen reader. The compositor sends a frame
// whenever the pointer moves or the picture changes, so both follow the
// desktop a frame later (some milliseconds).
//
// PipeWire runs the stream on a thread of its own; the methods may be
// called from any thread.
class CursorStream {
public:
    // What the metadata said last.
    struct Reading {
        bool onStream = false;                     // false: the pointer is on another monitor
        ScreenPoint place;                         // in the layout: the stream's origin added
        std::uint64_t serial = 0;                  // counts the readings: 1 for the first
        std::chrono::steady_clock::time_point at;  // when it came
    };

    // Whether this build reads PipeWire at all.
    static bool Built();
    // Reads the stream `source` names, on the monitor at `place` in the
    // layout. Nothing, and a sentence in `problem`, when PipeWire cannot be
    // reached or refuses the stream. Takes `source.fd` either way.
    static std::unique_ptr<CursorStream> Open(const CursorSource& source, const StreamPlace& place,
                                              std::string& problem);
    ~CursorStream();
    CursorStream(const CursorStream&) = delete;
    CursorStream& operator=(const CursorStream&) = delete;

    // Nothing before the first metadata came.
    std::optional<Reading> Latest() const;
    // Waits until a reading newer than `serial` has come; false when none
    // came within `limit` (the pointer did not move, or the stream ended).
    bool WaitForReadingAfter(std::uint64_t serial, std::chrono::milliseconds limit) const;
    // Why the stream ended, once it did; empty while it runs.
    std::string Failure() const;

    // Copies `area`, in the layout's logical pixels and wholly on this
    // stream's monitor, from the newest frame into `into` with its top left
    // corner at `at`: each pixel the frame's at its centre (a scaled monitor
    // streams more pixels than it has points). False, with a reason, before
    // any frame with pixels came.
    bool CopyFrame(const ScreenRect& area, Image& into, ScreenPoint at, std::string& problem) const;
    // How many frames with pixels have come.
    std::uint64_t FrameCount() const;
    // Waits until more than `count` frames with pixels have come; false
    // when none did within `limit` (nothing changed, or the stream ended).
    bool WaitForFrameAfter(std::uint64_t count, std::chrono::milliseconds limit) const;

    struct PipeWire;  // the library's objects, where the build has it

private:
    explicit CursorStream(StreamPlace place);
    // Called on PipeWire's thread.
    void Heard(bool onStream, std::int32_t x, std::int32_t y, std::int32_t videoWidth, std::int32_t videoHeight);
    void Failed(const std::string& why);
    // Called on PipeWire's thread with a frame's rows.
    void Pictured(const unsigned char* data, std::int32_t width, std::int32_t height, std::int32_t stride,
                  std::uint32_t order);

    StreamPlace m_place;
    std::unique_ptr<PipeWire> m_pipeWire;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::optional<Reading> m_latest;
    std::string m_failure;
    // The newest frame: its rows as they came, and how its bytes lie (FrameOrder).
    std::vector<unsigned char> m_frame;
    std::int32_t m_frameWidth = 0, m_frameHeight = 0, m_frameStride = 0;
    std::uint32_t m_frameOrder = 0;
    std::uint64_t m_frames = 0;
};

}  // namespace tapwell
