/*
 * Finds where a picture appears in a larger image, in two passes of rising precision. The first
 * compares averaged grey cells at coarse steps over the whole area and only ranks places; the
 * second compares full-size grey at every pixel around the best of them. PictureSimilarity then
 * grades one place per candidate in colour, and that grade alone is held against the threshold.
 * The finder prepares its picture once and keeps its working buffers between searches, so a single
 * finder must not run two searches at the same time.
 */
#include "engine/ScreenMatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace tapwell {
namespace {

// Work the first pass may do, in multiply-adds: a 64 x 64 picture on a full
// HD screen gets cells of 8 pixels.
constexpr double kFirstPassBudget = 12e6;
// Work the look around the first pass's best places may do.
constexpr double kSecondPassBudget = 8e6;
// Limits on the places the second pass looks at, whatever its budget works out to: small pictures
// do not get thousands, large ones still get a few.
constexpr int kMostCandidates = 512;
constexpr int kFewestCandidates = 4;

inline std::uint8_t Grey(Pixel p) {
    // The weights add up to 256, so the shift divides by their sum, and 128 rounds. White gives
    // (65280 + 128) >> 8 = 255, which still fits the byte.
    return static_cast<std::uint8_t>((77 * PixelRed(p) + 150 * PixelGreen(p) + 29 * PixelBlue(p) + 128) >> 8);
}

std::size_t Index(std::int32_t x, std::int32_t y, std::int32_t width) {
    // Widened before multiplying, so a large image does not overflow 32 bits. Both coordinates
    // must be 0 or more.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// A place for the picture's top left corner, in pixels of the area. The score ranks places within
// one search and is not on the threshold's scale.
struct Candidate {
    float score;
    std::int32_t x;
    std::int32_t y;
};

}  // namespace

// The picture must lie wholly inside the area at x, y; that is not checked here. An exact copy
// scores 1. The result is the lower of two measures, since each alone is fooled: correlation
// ignores brightness and contrast, closeness ignores the pattern.
double PictureSimilarity(const Image& area, std::int32_t x, std::int32_t y, const Image& picture) {
    const std::int64_t n = static_cast<std::int64_t>(picture.width) * picture.height;
    if (n == 0) return 0;
    // Per channel: the sums of the picture (t) and the area (s), of their squares and of their
    // products. Whole numbers keep them exact until the division.
    std::int64_t st[3] = {}, ss[3] = {}, stt[3] = {}, sss[3] = {}, sts[3] = {};
    std::int64_t absolute = 0;
    for (std::int32_t row = 0; row < picture.height; ++row) {
        const Pixel* t = &picture.pixels[Index(0, row, picture.width)];
        const Pixel* s = &area.pixels[Index(x, y + row, area.width)];
        for (std::int32_t col = 0; col < picture.width; ++col) {
            const std::int64_t tv[3] = {PixelRed(t[col]), PixelGreen(t[col]), PixelBlue(t[col])};
            const std::int64_t sv[3] = {PixelRed(s[col]), PixelGreen(s[col]), PixelBlue(s[col])};
            for (int c = 0; c < 3; ++c) {
                st[c] += tv[c];
                ss[c] += sv[c];
                stt[c] += tv[c] * tv[c];
                sss[c] += sv[c] * sv[c];
                sts[c] += tv[c] * sv[c];
                absolute += tv[c] > sv[c] ? tv[c] - sv[c] : sv[c] - tv[c];
            }
        }
    }
    // The mean difference per channel as a share of the full range: 51 levels on average give 1 -
    // 51 / 255 = 0.8.
    const double closeness = 1.0 - static_cast<double>(absolute) / (3.0 * 255.0 * static_cast<double>(n));
    double cov = 0, tvar = 0, svar = 0;
    const double dn = static_cast<double>(n);
    // Each channel loses its own mean before the three are added, so a picture of one strong
    // colour has no variance, however much its red and blue differ.
    for (int c = 0; c < 3; ++c) {
        cov += static_cast<double>(sts[c]) - static_cast<double>(st[c]) * static_cast<double>(ss[c]) / dn;
        tvar += static_cast<double>(stt[c]) - static_cast<double>(st[c]) * static_cast<double>(st[c]) / dn;
        svar += static_cast<double>(sss[c]) - static_cast<double>(ss[c]) * static_cast<double>(ss[c]) / dn;
    }
    // Less than a hundredth of a level of spread per pixel is no pattern.
    const double flat = 1e-4 * dn;
    // A plain picture has no pattern to correlate, so only the nearness of its colours counts.
    if (tvar < flat) return closeness;
    // A picture with a pattern cannot be on an even patch. This also keeps the division below away
    // from zero.
    if (svar < flat) return 0;
    const double correlation = cov / std::sqrt(tvar * svar);
    // Grey stripes of 100 and 200 over stripes of 50 and 100 correlate perfectly, but differ by 75
    // on average, so the result is 1 - 75 / 255, about 0.71.
    return std::min(correlation, closeness);
}

// Grey values, their mean and the root of their summed squared deviations depend on the picture
// alone, so they are worked out once for all searches. The root is 0 for a plain picture, which
// Find tests before dividing by it.
PictureFinder::PictureFinder(Image picture) : m_picture(std::move(picture)) {
    m_grey.resize(m_picture.pixels.size());
    double sum = 0;
    for (std::size_t i = 0; i < m_grey.size(); ++i) {
        m_grey[i] = Grey(m_picture.pixels[i]);
        sum += m_grey[i];
    }
    if (!m_grey.empty()) m_greyMean = sum / static_cast<double>(m_grey.size());
    double sq = 0;
    for (std::uint8_t g : m_grey) sq += (g - m_greyMean) * (g - m_greyMean);
    m_greyNorm = std::sqrt(sq);
}

// Gives the smallest power of two that keeps the first pass within its budget. For a 64 x 64
// picture `largest` is 16; on 1920 x 1080, cells of 4 cost 960 * 540 * 256, far too much, and
// cells of 8 cost 480 * 270 * 64, about 8.3 million, which fits.
int PictureFinder::CellSizeFor(std::int32_t areaWidth, std::int32_t areaHeight) const {
    // Fewer than 4 x 4 cells tell too little apart: a small picture gets
    // small cells, over the budget if need be.
    int largest = 1;
    while (largest < 64 && m_picture.width / (largest * 2) >= 4 && m_picture.height / (largest * 2) >= 4) largest *= 2;
    for (int cell = 1; cell < largest; cell *= 2) {
        const int step = std::max(1, cell / 2);
        // A slight overestimate: it also counts places near the right and bottom edges where the
        // picture no longer fits.
        const double places =
            std::ceil(static_cast<double>(areaWidth) / step) * std::ceil(static_cast<double>(areaHeight) / step);
        const int across = m_picture.width / cell, down = m_picture.height / cell;  // whole cells only
        const double cells = static_cast<double>(across) * down;
        if (places * cells <= kFirstPassBudget) return cell;
    }
    // Reached when no smaller cell fits the budget, and returned without a test of its own. A
    // picture 7 pixels wide gets 1 here, so every pixel of the area is tried.
    return largest;
}

// Kept per cell size, since that size follows from the area's: repeated searches of an equal area
// build the cells once. The reference points into `m_coarse`, which a later call may extend.
const PictureFinder::Coarse& PictureFinder::CoarseFor(int cell) {
    for (const Coarse& c : m_coarse) {
        if (c.cell == cell) return c;
    }
    Coarse c;
    c.cell = cell;
    // Whole cells only: of 70 pixels, cells of 8 use 64, and the last 6 first count in the second
    // pass.
    c.cols = m_picture.width / cell;
    c.rows = m_picture.height / cell;
    c.values.assign(static_cast<std::size_t>(c.cols) * static_cast<std::size_t>(c.rows), 0.0f);
    double sum = 0;
    for (int v = 0; v < c.rows; ++v) {
        for (int u = 0; u < c.cols; ++u) {
            double cellSum = 0;
            for (int y = v * cell; y < (v + 1) * cell; ++y) {
                for (int x = u * cell; x < (u + 1) * cell; ++x) cellSum += m_grey[Index(x, y, m_picture.width)];
            }
            const double mean = cellSum / (static_cast<double>(cell) * cell);
            c.values[Index(u, v, c.cols)] = static_cast<float>(mean);
            sum += mean;
        }
    }
    const double mean = sum / static_cast<double>(c.values.size());
    double sq = 0;
    for (float& value : c.values) {
        // With the mean taken out the values add up to zero, which lets Find multiply them with
        // raw cell means.
        value = static_cast<float>(value - mean);
        sq += static_cast<double>(value) * value;
    }
    c.norm = std::sqrt(sq);
    m_coarse.push_back(std::move(c));
    return m_coarse.back();
}

// The place comes back in pixels of the area. Only places that survive the first pass's ranking
// are compared at full size, so the threshold plays no part until the end.
std::optional<PictureMatch> PictureFinder::Find(const Image& area, double threshold) {
    const std::int32_t tw = m_picture.width, th = m_picture.height;
    const std::int32_t width = area.width, height = area.height;
    // Past this line `lastX` and `lastY` are at least 0, and the picture has at least one cell.
    if (m_picture.Empty() || area.Empty() || tw > width || th > height) return std::nullopt;
    // The last corner at which the picture still fits, itself included.
    const std::int32_t lastX = width - tw, lastY = height - th;

    m_areaGrey.resize(area.pixels.size());
    for (std::size_t i = 0; i < area.pixels.size(); ++i) m_areaGrey[i] = Grey(area.pixels[i]);
    // Sums of grey over every rectangle from the origin.
    const std::int32_t iw = width + 1;
    // One extra row and column of zeros spare the sums below a special case at the left and top
    // edges.
    m_integral.assign(static_cast<std::size_t>(iw) * static_cast<std::size_t>(height + 1), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint32_t rowSum = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            rowSum += m_areaGrey[Index(x, y, width)];
            m_integral[Index(x + 1, y + 1, iw)] = m_integral[Index(x + 1, y, iw)] + rowSum;
        }
    }
    auto boxSum = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        // The left and upper parts are taken away, and their shared corner, then removed twice, is
        // added back. The cost is the same for a box of any size.
        return m_integral[Index(x + w, y + h, iw)] - m_integral[Index(x, y + h, iw)] - m_integral[Index(x + w, y, iw)] +
               m_integral[Index(x, y, iw)];
    };

    // First pass: cells of f x f, every step = f/2 pixels. The places a
    // phase (a, b) of the step reaches are a grid of cells of their own.
    const int cell = CellSizeFor(width, height);
    const int step = std::max(1, cell / 2);
    // One phase for cells of 1, otherwise two. With cells of 8 the step is 4: phase 0 reaches 0,
    // 8, 16 and phase 1 reaches 4, 12, 20, together every fourth pixel.
    const int phases = cell / step;
    const Coarse& coarse = CoarseFor(cell);
    const int cols = coarse.cols, rows = coarse.rows;
    const float cellArea = static_cast<float>(cell * cell);
    const double cellCount = static_cast<double>(cols) * rows;
    // Tests the cells, not the pixels: a fine checkerboard averages out to equal cells and is
    // ranked by its mean grey as well.
    const bool flatPicture = coarse.norm < 1e-3;
    std::vector<Candidate> candidates;
    for (int b = 0; b < phases; ++b) {
        for (int a = 0; a < phases; ++a) {
            const std::int32_t ox = a * step, oy = b * step;
            const std::int32_t dw = (width - ox) / cell, dh = (height - oy) / cell;
            // A shifted grid can have one cell fewer than the unshifted one, too few to hold the
            // picture.
            if (dw < cols || dh < rows) continue;
            // Mean grey per cell of this phase, overwritten by the next. The means are left as
            // they are, unlike the picture's.
            m_cells.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
            for (std::int32_t cj = 0; cj < dh; ++cj) {
                for (std::int32_t ci = 0; ci < dw; ++ci) {
                    m_cells[Index(ci, cj, dw)] =
                        static_cast<float>(boxSum(ox + ci * cell, oy + cj * cell, cell, cell)) / cellArea;
                }
            }
            // Sums of the cells and of their squares over every rectangle from the origin.
            const std::int32_t sw = dw + 1;
            // Filled with zeros for each phase, as the width changes with it and the first row and
            // column must be 0.
            m_cellSums.assign(static_cast<std::size_t>(sw) * static_cast<std::size_t>(dh + 1), 0.0);
            m_cellSquares.assign(m_cellSums.size(), 0.0);
            for (std::int32_t cj = 0; cj < dh; ++cj) {
                double rowSum = 0, rowSquares = 0;
                for (std::int32_t ci = 0; ci < dw; ++ci) {
                    const double d = m_cells[Index(ci, cj, dw)];
                    rowSum += d;
                    rowSquares += d * d;
                    m_cellSums[Index(ci + 1, cj + 1, sw)] = m_cellSums[Index(ci + 1, cj, sw)] + rowSum;
                    m_cellSquares[Index(ci + 1, cj + 1, sw)] = m_cellSquares[Index(ci + 1, cj, sw)] + rowSquares;
                }
            }
            auto windowOf = [&](const std::vector<double>& sums, std::int32_t ci, std::int32_t cj) {
                return sums[Index(ci + cols, cj + rows, sw)] - sums[Index(ci, cj + rows, sw)] -
                       sums[Index(ci + cols, cj, sw)] + sums[Index(ci, cj, sw)];
            };
            for (std::int32_t cj = 0; cj + rows <= dh; ++cj) {
                const std::int32_t py = oy + cj * cell;
                if (py > lastY) break;
                for (std::int32_t ci = 0; ci + cols <= dw; ++ci) {
                    const std::int32_t px = ox + ci * cell;
                    // The cells may fit where the picture does not. For a picture 70 wide in an
                    // area 100 wide, 8 cells of 8 fit at x = 32, but the last possible corner is
                    // 30.
                    if (px > lastX) break;
                    const double sum = windowOf(m_cellSums, ci, cj);
                    float score = 0;
                    if (flatPicture) {
                        // A plain picture: how near the cells' mean is to its grey.
                        score = static_cast<float>(1.0 - std::abs(sum / cellCount - m_greyMean) / 255.0);
                    } else {
                        // The sum of the squared deviations from the window's mean, without a
                        // second walk over its cells.
                        const double spread = windowOf(m_cellSquares, ci, cj) - sum * sum / cellCount;
                        // An evenly grey window keeps the score 0, which avoids dividing by almost
                        // nothing.
                        if (spread > 1e-3) {
                            // The picture's cells less their mean: the window's mean drops out.
                            float dot = 0;
                            for (int v = 0; v < rows; ++v) {
                                const float* d = &m_cells[Index(ci, cj + v, dw)];
                                const float* t = &coarse.values[Index(0, v, cols)];
                                for (int u = 0; u < cols; ++u) dot += t[u] * d[u];
                            }
                            // The norm cannot be near zero here, as such pictures took the other
                            // branch.
                            score = static_cast<float>(dot / (coarse.norm * std::sqrt(spread)));
                        }
                    }
                    candidates.push_back({score, px, py});
                }
            }
        }
    }
    if (candidates.empty()) return std::nullopt;

    // The best places, each at least a step from those before it.
    const std::int32_t radius = step - 1;
    // Work per place: 64 x 64 with a step of 4 has a radius of 3, so 7 * 7 * 4096 = 200704, and
    // the budget allows 39 places. The radius is one less than the step, so it reaches every pixel
    // between a place and its neighbours on the grid.
    const double around = static_cast<double>(2 * radius + 1) * (2 * radius + 1) * tw * th;
    const int wanted = std::clamp(static_cast<int>(kSecondPassBudget / around), kFewestCandidates, kMostCandidates);
    // More are sorted than wanted, because the neighbours of a good place score well too and are
    // dropped below. The rest stay unsorted to save time.
    const std::size_t shortlist = std::min(candidates.size(), static_cast<std::size_t>(wanted) * 16);
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(shortlist), candidates.end(),
                      [](const Candidate& l, const Candidate& r) {
                          // Equal scores go by position, upper first and then left, so the order
                          // does not depend on which phase found a place.
                          if (l.score != r.score) return l.score > r.score;
                          return l.y != r.y ? l.y < r.y : l.x < r.x;
                      });
    std::vector<Candidate> chosen;
    for (std::size_t i = 0; i < shortlist && static_cast<int>(chosen.size()) < wanted; ++i) {
        const Candidate& c = candidates[i];
        // With a step of 4, a place 4 to the right of a chosen one is dropped, as their
        // surroundings overlap; one 8 to the right is kept.
        const bool near = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& o) {
            return std::abs(o.x - c.x) <= step && std::abs(o.y - c.y) <= step;
        });
        if (!near) chosen.push_back(c);
    }

    // Second pass: every pixel around each, by full-size grey correlation.
    const double n = static_cast<double>(tw) * th;
    std::optional<PictureMatch> best;
    for (const Candidate& c : chosen) {
        double bestCorrelation = -2;
        std::int32_t bx = c.x, by = c.y;
        // Held between 0 and the last corner, so the picture never reaches past the area's edge.
        const std::int32_t x0 = std::max(0, c.x - radius), x1 = std::min(lastX, c.x + radius);
        const std::int32_t y0 = std::max(0, c.y - radius), y1 = std::min(lastY, c.y + radius);
        // Sums of squares over the pixels around, from their own corner.
        const std::int32_t lw = x1 - x0 + tw, lh = y1 - y0 + th, sw = lw + 1;
        // Rebuilt for each place and only as large as the tried positions touch. The sums need 64
        // bits: about 66,000 white pixels already exceed 32.
        m_squares.assign(static_cast<std::size_t>(sw) * static_cast<std::size_t>(lh + 1), 0);
        for (std::int32_t y = 0; y < lh; ++y) {
            std::uint64_t rowSum = 0;
            const std::uint8_t* s = &m_areaGrey[Index(x0, y0 + y, width)];
            for (std::int32_t x = 0; x < lw; ++x) {
                rowSum += static_cast<std::uint64_t>(s[x]) * s[x];
                m_squares[Index(x + 1, y + 1, sw)] = m_squares[Index(x + 1, y, sw)] + rowSum;
            }
        }
        for (std::int32_t y = y0; y <= y1; ++y) {
            for (std::int32_t x = x0; x <= x1; ++x) {
                std::uint64_t ts = 0;
                for (std::int32_t row = 0; row < th; ++row) {
                    const std::uint8_t* t = &m_grey[Index(0, row, tw)];
                    const std::uint8_t* s = &m_areaGrey[Index(x, y + row, width)];
                    // A product is at most 65025, so 32 bits hold a row of up to 66,051 pixels;
                    // the total over the rows is kept in 64.
                    std::uint32_t rowTs = 0;
                    for (std::int32_t col = 0; col < tw; ++col) rowTs += static_cast<std::uint32_t>(t[col]) * s[col];
                    ts += rowTs;
                }
                // The squares are counted from the corner of the surroundings, while boxSum takes
                // coordinates of the whole area.
                const std::int32_t lx = x - x0, ly = y - y0;
                const std::uint64_t sq = m_squares[Index(lx + tw, ly + th, sw)] - m_squares[Index(lx, ly + th, sw)] -
                                         m_squares[Index(lx + tw, ly, sw)] + m_squares[Index(lx, ly, sw)];
                const double sum = boxSum(x, y, tw, th);
                const double spread = static_cast<double>(sq) - sum * sum / n;
                double correlation = 0;
                if (m_greyNorm < 1e-3) {
                    // A plain picture: the nearest mean grey.
                    correlation = -std::abs(sum / n - m_greyMean);
                } else if (spread > 1e-3) {
                    // The products less mean times sum equal the summed products of both
                    // deviations, so the area's own mean is not needed. An even patch skips this
                    // and stays at 0.
                    correlation = (static_cast<double>(ts) - m_greyMean * sum) / (m_greyNorm * std::sqrt(spread));
                }
                // Strictly greater, so among equals the first one met, the uppermost and then
                // leftmost, stays.
                if (correlation > bestCorrelation) {
                    bestCorrelation = correlation;
                    bx = x;
                    by = y;
                }
            }
        }
        // Colours of equal grey look alike up to here; this is where they are told apart.
        const double score = PictureSimilarity(area, bx, by, m_picture);
        if (score < threshold) continue;
        // Equal scores go to the upper, then the left place, whatever order the candidates came
        // in.
        if (!best || score > best->score ||
            (score == best->score && (by < best->y || (by == best->y && bx < best->x)))) {
            best = PictureMatch{bx, by, score};
        }
    }
    // Empty when no graded place reached the threshold; a score equal to it is enough.
    return best;
}

}  // namespace tapwell
