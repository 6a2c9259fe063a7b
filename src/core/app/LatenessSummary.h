#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tapwell {

// The lateness of a run's actions as the summary tells it (median, 99th
// percentile, maximum), in memory that does not grow with the run: the first
// kExactCount values are kept and their percentiles are exact; after that the
// values are counted in buckets whose widths grow by kRatio, so a percentile
// is within half a bucket (0.5 %) of a value the run had, or within
// kSmallest of 0. The maximum is always exact.
class LatenessSummary {
public:
    static constexpr std::size_t kExactCount = 4096;
    static constexpr double kRatio = 1.01;
    static constexpr double kSmallest = 0.001;  // ms: anything nearer to 0 counts as 0

    void Add(double latenessMs);
    std::uint64_t Count() const { return m_count; }
    double Max() const { return m_max; }
    // The value at the rank nearest to `fraction` of the sorted values; Count() > 0.
    double Percentile(double fraction) const;
    // Whether the percentiles are those of the values themselves.
    bool Exact() const { return m_count <= kExactCount; }

private:
    // Buckets for magnitudes from kSmallest up to beyond a year in ms.
    static constexpr std::size_t kBuckets = 3200;
    void Count(double latenessMs);
    static std::size_t BucketOf(double magnitude);
    static double ValueOf(std::size_t bucket);

    std::vector<double> m_exact;
    std::array<std::uint64_t, kBuckets> m_late{};   // by magnitude, late
    std::array<std::uint64_t, kBuckets> m_early{};  // by magnitude, early
    std::uint64_t m_zero = 0;
    std::uint64_t m_count = 0;
    double m_max = 0;
};

}  // namespace tapwell
