/*
 * Reads the screen's pixels from the monitors' screen casts and pieces them into one image. The
 * streams, their places and the origin belong to the PortalInputOps it refers to, so a position
 * read here is the same position the pointer moves to. Read checks the area against Size and the
 * streams through CannotRead, then copies from each monitor the area touches. FrameCounts and
 * WaitForFramesAfter go together: take the counts, change the screen, then wait.
 */
#include "platform/portal/PortalScreenReader.h"

#include <algorithm>
#include <vector>

namespace tapwell {

// The far edges of the monitors, measured from the origin. With 1920 x 1080 at (-1920, 0) and 2560
// x 1440 at (0, 0), the origin is (-1920, 0) and the result is 4480 x 1440.
ScreenSize PortalScreenReader::Size() {
    const std::vector<StreamPlace>& places = m_input.StreamPlaces();
    if (places.empty()) return {};
    std::int32_t right = 0, bottom = 0;
    for (const StreamPlace& place : places) {
        right = std::max(right, place.x + place.width - m_input.Origin().x);
        bottom = std::max(bottom, place.y + place.height - m_input.Origin().y);
    }
    return {right, bottom};
}

std::string PortalScreenReader::CannotRead() {
    // Asked first, because a build without PipeWire has no streams either and this reason is the
    // more exact one.
    if (!CursorStream::Built()) {
        return "The screen cannot be read: this Tapwell was built without PipeWire (libpipewire-0.3), which "
               "carries the screen cast's pictures.";
    }
    if (m_input.Streams().empty()) {
        return "The screen cannot be read: the screen cast gives no pictures (" + m_input.StreamProblem() + ").";
    }
    // One ended stream makes the whole screen unreadable, even for an area on another monitor.
    for (const auto& stream : m_input.Streams()) {
        if (std::string failure = stream->Failure(); !failure.empty())
            return "The screen cannot be read: the screen cast ended (" + failure + ").";
    }
    return {};
}

ScreenRead PortalScreenReader::Read(const ScreenRect& area, Image& into) {
    if (area.Empty()) return ScreenRead::Failed("The area to read (" + AreaText(area) + ") is empty.");
    const ScreenSize size = Size();
    if (!ScreenRect{0, 0, size.width, size.height}.Contains(area)) {
        return ScreenRead::Failed("The area " + AreaText(area) + " is not wholly on the screen (" +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) + ").");
    }
    const std::string cannot = CannotRead();
    if (!cannot.empty()) return ScreenRead::Failed(cannot);
    // What no monitor shows (between monitors of different sizes) reads black.
    into = Image(area.width, area.height, MakePixel(0, 0, 0));
    const ScreenPoint origin = m_input.Origin();
    // Places are in layout coordinates, the area in the screen's. With the monitors above, a 40 x
    // 20 area at (1900, 100) becomes (-20, 100): its left 20 columns come from the first monitor
    // and go to (0, 0) in the image, the right 20 from the second and go to (20, 0).
    const ScreenRect inLayout{area.x + origin.x, area.y + origin.y, area.width, area.height};
    const std::vector<StreamPlace>& places = m_input.StreamPlaces();
    for (std::size_t i = 0; i < places.size() && i < m_input.Streams().size(); ++i) {
        const StreamPlace& place = places[i];
        const ScreenRect part = Intersection(inLayout, {place.x, place.y, place.width, place.height});
        if (part.Empty()) continue;
        std::string problem;
        if (!m_input.Streams()[i]->CopyFrame(part, into, {part.x - inLayout.x, part.y - inLayout.y}, problem))
            return ScreenRead::Failed("The screen cannot be read: " + problem + ".");
    }
    return ScreenRead::Done();
}

std::vector<std::uint64_t> PortalScreenReader::FrameCounts() const {
    std::vector<std::uint64_t> counts;
    for (const auto& stream : m_input.Streams()) counts.push_back(stream->FrameCount());
    return counts;
}

bool PortalScreenReader::WaitForFramesAfter(const std::vector<std::uint64_t>& counts,
                                            std::chrono::milliseconds limit) const {
    // One deadline for all streams: with a limit of 500 ms, a first stream that takes 300 leaves
    // 200 for the rest.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto& streams = m_input.Streams();
    // Counts are matched to streams by index, so a list of another length cannot be compared.
    if (streams.empty() || counts.size() != streams.size()) return false;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!streams[i]->WaitForFrameAfter(counts[i], left)) return false;
    }
    return true;
}

}  // namespace tapwell
