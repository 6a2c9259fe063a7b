#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/Image.h"

namespace tapwell {

// Whether a pixel is a colour: each of red, green and blue within
// `tolerance` (0 .. 255) of the colour's; alpha is not compared.
inline bool ColourMatches(Pixel seen, Pixel wanted, int tolerance) {
    auto within = [tolerance](int a, int b) { return (a > b ? a - b : b - a) <= tolerance; };
    return within(PixelRed(seen), PixelRed(wanted)) && within(PixelGreen(seen), PixelGreen(wanted)) &&
           within(PixelBlue(seen), PixelBlue(wanted));
}

// Where a picture was found in an area: its top-left corner in the area's
// pixels, and how alike the two were there (PictureSimilarity).
struct PictureMatch {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double score = 0;
};

// How alike `picture` is to the part of `area` whose top-left corner is at
// (x, y), which must hold the whole picture: 1 for the same pixels, lower the
// less alike. It is the lower of two measures over red, green and blue:
// - the normalised cross-correlation of the two, each less its mean, which
//   follows the picture's pattern and is 0 against a plain part of the area
//   (so a mostly plain picture does not match anything plain);
// - 1 less the mean difference per channel over 255, which follows the
//   colours (so a dimmed or paler copy of the pattern scores lower).
// A picture of one colour has no pattern: its score is the second measure.
// Alpha is not looked at.
double PictureSimilarity(const Image& area, std::int32_t x, std::int32_t y, const Image& picture);

// Finds a picture anywhere in an area, at the exact pixel, coarse to fine:
// - a first pass compares the picture's grey levels, averaged over cells of
//   f x f pixels, with the area's at every f/2-th pixel (the cell size f is
//   the smallest that keeps this pass within a fixed budget of work, so a
//   search costs about the same whatever the sizes);
// - the best places of that pass (a few dozen, apart from each other) are
//   then looked at pixel by pixel around each, by their full-size grey
//   correlation, and the best pixel of each is scored with PictureSimilarity.
// The picture is prepared once; one finder serves every poll of a wait.
class PictureFinder {
public:
    explicit PictureFinder(Image picture);

    const Image& Picture() const { return m_picture; }
    // The best place whose score is at least `threshold` (0 .. 1); nothing
    // when there is none, or when the area is smaller than the picture.
    std::optional<PictureMatch> Find(const Image& area, double threshold);
    // The cell size the first pass uses on an area of this size (1: none).
    int CellSizeFor(std::int32_t areaWidth, std::int32_t areaHeight) const;

private:
    struct Coarse {
        int cell = 1;
        int cols = 0;
        int rows = 0;
        std::vector<float> values;  // less their mean
        double norm = 0;            // their root sum of squares
    };
    const Coarse& CoarseFor(int cell);

    Image m_picture;
    std::vector<std::uint8_t> m_grey;  // the picture's grey levels
    double m_greyMean = 0;
    double m_greyNorm = 0;
    std::vector<Coarse> m_coarse;
    // Scratch, kept between searches.
    std::vector<std::uint8_t> m_areaGrey;
    std::vector<std::uint32_t> m_integral;
    std::vector<float> m_cells;
    std::vector<double> m_cellSums;
    std::vector<double> m_cellSquares;
    std::vector<std::uint64_t> m_squares;
};

}  // namespace tapwell
