#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/FileIo.h"
#include "common/Image.h"
#include "engine/InputRecorder.h"
#include "engine/ScreenReader.h"

namespace tapwell {

// "Record pictures": the picture a recorded click waits for is the square
// of this many pixels around the place clicked, clipped at the screen's edges.
inline constexpr std::int32_t kClickPictureSide = 48;

// The square centred on `at` on a screen of `screen`, clipped to it; empty
// when `at` is not on the screen.
ScreenRect ClickSquare(ScreenPoint at, ScreenSize screen);

// The square around `at` as the screen shows it now; `problem` says why it
// could not be read (no screen reader, one that cannot read this desktop, a
// failed read, a place off the screen).
ClickPicture ReadClickPicture(ScreenReader* screen, ScreenPoint at);

// From the centre a picture of `area` is clicked at (its left plus half its
// width, as a run finds it) to `at`: 0,0 unless the square was clipped.
ScreenPoint OffsetFromCentre(const ScreenRect& area, ScreenPoint at);

// Whether every pixel of the picture is the same: such a picture is found
// wherever that colour fills a square (PictureSimilarity scores it by colour
// alone), so a recorded one is looked for only where it was.
bool OneColour(const Image& picture);

// A picture written under a name of its own, or why it was not.
struct NewPicture {
    std::string name;  // the file's name in the folder, once written
    WriteResult result;
};

// Writes `picture` as a PNG into `folder` under "recorded-N.png" with the
// lowest N from `next` on that no file there has, and moves `next` past it.
// The name is taken by creating the file, which never opens one already
// there (nor one another program makes at the same moment), and the bytes
// then replace it whole; so no other picture is ever written over.
NewPicture WriteNewPicture(const std::filesystem::path& folder, const Image& picture, int& next);

}  // namespace tapwell
