#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScreenReader.h"
#include "platform/portal/PortalInputOps.h"

namespace tapwell {

// The screen of a remote-desktop session (GNOME) as its screen casts show
// it: the newest frame of each monitor's stream (CursorStream), in the
// screen's coordinates (PortalInputOps'). A read takes what the streams
// have, without waiting: the compositor sends a frame when the picture
// changes, so what is read is at most a frame behind the screen.
class PortalScreenReader final : public ScreenReader {
public:
    // `input` must outlive the reader.
    explicit PortalScreenReader(const PortalInputOps& input) : m_input(input) {}

    ScreenSize Size() override;
    std::string CannotRead() override;
    ScreenRead Read(const ScreenRect& area, Image& into) override;

    // How many frames each stream has sent; then waits until every stream
    // has sent more than that (for tests: what was drawn in between is then
    // in the frames); false when one did not within `limit`.
    std::vector<std::uint64_t> FrameCounts() const;
    bool WaitForFramesAfter(const std::vector<std::uint64_t>& counts, std::chrono::milliseconds limit) const;

private:
    const PortalInputOps& m_input;
};

}  // namespace tapwell
