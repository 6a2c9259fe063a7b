#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/Image.h"
#include "engine/InputOps.h"

namespace tapwell {

// A rectangle of the screen in the pixels InputOps places the pointer in.
struct ScreenRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(const ScreenRect& other) const {
        return !other.Empty() && other.x >= x && other.y >= y &&
               static_cast<std::int64_t>(other.x) + other.width <= static_cast<std::int64_t>(x) + width &&
               static_cast<std::int64_t>(other.y) + other.height <= static_cast<std::int64_t>(y) + height;
    }
    bool operator==(const ScreenRect&) const = default;
};

// The part of `a` that lies in `b`; empty when none does.
inline ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x), top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
            static_cast<std::int32_t>(bottom - top)};
}

// "W x H at X, Y", for the readers' messages.
inline std::string AreaText(const ScreenRect& area) {
    return std::to_string(area.width) + " x " + std::to_string(area.height) + " at " + std::to_string(area.x) + ", " +
           std::to_string(area.y);
}

// A reader's sentence (CannotRead, a failed Read) as the clause that follows
// "the screen cannot be read: " in a longer message: without that opening of
// its own, and without its full stop.
inline std::string ReaderReason(std::string sentence) {
    for (const char* opening : {"The screen cannot be read: ", "the screen cannot be read: "}) {
        if (sentence.rfind(opening, 0) == 0) sentence.erase(0, std::char_traits<char>::length(opening));
    }
    if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
    return sentence;
}

// What came of reading the screen: nothing to say, or why it failed.
struct ScreenRead {
    std::string problem;

    static ScreenRead Done() { return {}; }
    static ScreenRead Failed(std::string why) { return {std::move(why)}; }
    explicit operator bool() const { return problem.empty(); }
};

// What is on the screen, for steps that wait for a colour or a picture.
// Called from the user-interface thread only, at a poll's pace: a read should
// cost about what its area's pixels take to copy, and never wait for the user.
class ScreenReader {
public:
    virtual ~ScreenReader() = default;

    // The screen's size in pixels, the space `Read` takes; 0 x 0 when it
    // cannot be known.
    virtual ScreenSize Size() = 0;
    // Why this desktop's screen cannot be read at all (no permission asked
    // yet, refused, nothing that gives its pixels), as a sentence for the
    // user; empty when it can be.
    virtual std::string CannotRead() { return {}; }
    // Reads `area`, which must lie on the screen (within Size()), into
    // `into`: resized to the area, rows top to bottom, every pixel opaque.
    // Fails with a reason, leaving `into` unspecified, for an area that is
    // empty or not wholly on the screen, or when the desktop refused.
    virtual ScreenRead Read(const ScreenRect& area, Image& into) = 0;
};

}  // namespace tapwell
