#include "app/ClickPictures.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/NativeFile.h"
#include "common/Png.h"

namespace tapwell {
namespace {

// Names tried before the folder counts as full: far more pictures than any
// table of steps holds.
constexpr int kNamesTried = 1000000;

}  // namespace

ScreenRect ClickSquare(ScreenPoint at, ScreenSize screen) {
    const ScreenRect whole{0, 0, screen.width, screen.height};
    if (at.x < 0 || at.y < 0 || at.x >= screen.width || at.y >= screen.height) return {};
    const ScreenRect square{at.x - kClickPictureSide / 2, at.y - kClickPictureSide / 2, kClickPictureSide,
                            kClickPictureSide};
    return Intersection(square, whole);
}

ClickPicture ReadClickPicture(ScreenReader* screen, ScreenPoint at) {
    ClickPicture picture;
    if (!screen) {
        picture.problem = "this desktop's screen cannot be read";
        return picture;
    }
    if (std::string why = screen->CannotRead(); !why.empty()) {
        picture.problem = std::move(why);
        return picture;
    }
    picture.area = ClickSquare(at, screen->Size());
    if (picture.area.Empty()) {
        picture.problem = "the click at " + std::to_string(at.x) + "," + std::to_string(at.y) + " is off the screen";
        return picture;
    }
    if (ScreenRead read = screen->Read(picture.area, picture.pixels); !read) {
        picture.problem = std::move(read.problem);
        picture.pixels = {};
        return picture;
    }
    if (picture.pixels.width != picture.area.width || picture.pixels.height != picture.area.height) {
        picture.problem = "the screen gave a picture of another size";
        picture.pixels = {};
    }
    return picture;
}

ScreenPoint OffsetFromCentre(const ScreenRect& area, ScreenPoint at) {
    return {at.x - (area.x + area.width / 2), at.y - (area.y + area.height / 2)};
}

bool OneColour(const Image& picture) {
    for (const Pixel p : picture.pixels) {
        if (p != picture.pixels.front()) return false;
    }
    return true;
}

NewPicture WriteNewPicture(const std::filesystem::path& folder, const Image& picture, int& next) {
    const std::string bytes = EncodePng(picture);
    for (int tried = 0; tried < kNamesTried && next > 0; ++tried, ++next) {
        const std::string name = "recorded-" + std::to_string(next) + ".png";
        const std::filesystem::path file = folder / name;
        std::FILE* taken = CreateNew(file);
        if (!taken) {
            const int error = errno;
            if (error == EEXIST) continue;
            return {{}, WriteResult::Failure(file, std::generic_category().message(error))};
        }
        std::fclose(taken);
        ++next;
        WriteResult result = WriteFileAtomically(file, bytes);
        if (!result) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            return {{}, std::move(result)};
        }
        return {name, std::move(result)};
    }
    return {{}, WriteResult::Failure(folder / "recorded-N.png", "every name for a new picture is taken")};
}

}  // namespace tapwell
