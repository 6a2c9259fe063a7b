// The summary's percentiles: exact for a short run, within the histogram's
// stated precision for a long one, in the same memory however long.
#include "app/LatenessSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tapwell {
namespace {

// Takes the nearest-rank percentile: the rank is the fraction of the count, rounded up and counted
// from 1. For 10 values, 0.5 gives rank 5 (index 4) and 0.99 gives 9.9, so rank 10 (index 9). The
// clamp lifts the rank 0 of fraction 0 to the smallest value. The list must hold at least one
// value.
double ExactPercentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TEST(LatenessSummary, AShortRunsPercentilesAreItsOwnValues) {
    LatenessSummary summary;
    std::vector<double> values;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lateness(-0.5, 30.0);
    // Fills the summary to exactly kExactCount, the limit itself, where it must still be exact.
    for (std::size_t i = 0; i < LatenessSummary::kExactCount; ++i) {
        values.push_back(lateness(random));
        summary.Add(values.back());
    }
    EXPECT_TRUE(summary.Exact());
    EXPECT_EQ(summary.Count(), values.size());
    for (double fraction : {0.0, 0.5, 0.99, 1.0}) {
        // Compared without tolerance, so the summary has to use the same rank rule and may not
        // interpolate between neighbours.
        EXPECT_EQ(summary.Percentile(fraction), ExactPercentile(values, fraction)) << fraction;
    }
    EXPECT_EQ(summary.Max(), *std::max_element(values.begin(), values.end()));
}

TEST(LatenessSummary, ALongRunsPercentilesAreWithinHalfAPercent) {
    struct Case {
        const char* what;
        double low, high;
    };
    // Late, early and late mixed, and all but equal.
    const Case cases[] = {
        {"late", 0.01, 5000}, {"early and late", -3, 40}, {"all early", -9, -0.2}, {"one value", 2.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LatenessSummary summary;
        std::vector<double> values;
        std::mt19937 random(11);
        // Spread over orders of magnitude, as lateness is.
        std::uniform_real_distribution<double> spread(0, 1);
        for (int i = 0; i < 200000; ++i) {
            // Cubing draws the values towards the low end: a draw of 0.5 becomes 0.125, so in the
            // first case the median is near 625, not 2500.
            const double t = std::pow(spread(random), 3);
            values.push_back(c.low + (c.high - c.low) * t);
            summary.Add(values.back());
        }
        EXPECT_FALSE(summary.Exact());
        EXPECT_EQ(summary.Count(), values.size());
        EXPECT_EQ(summary.Max(), *std::max_element(values.begin(), values.end()));
        for (double fraction : {0.5, 0.99}) {
            const double exact = ExactPercentile(values, fraction);
            // A relative tolerance shrinks to nothing near zero, so kSmallest is its floor.
            EXPECT_NEAR(summary.Percentile(fraction), exact,
                        std::max(std::fabs(exact) * 0.005, LatenessSummary::kSmallest))
                << fraction;
        }
    }
}

TEST(LatenessSummary, AValueFarBeyondTheBucketsIsStillCountedAndTheMaximumExact) {
    LatenessSummary summary;
    for (std::size_t i = 0; i < LatenessSummary::kExactCount; ++i) summary.Add(1.0);
    summary.Add(1e15);  // a clock jump
    summary.Add(-1e15);
    EXPECT_EQ(summary.Count(), LatenessSummary::kExactCount + 2);
    EXPECT_EQ(summary.Max(), 1e15);
    // One outlier lies on either side, which leaves the median among the ones.
    EXPECT_NEAR(summary.Percentile(0.5), 1.0, 0.005);
    EXPECT_LE(summary.Percentile(1.0), 1e15);
    EXPECT_LT(summary.Percentile(0.0), -1e10);
}

}  // namespace
}  // namespace tapwell
