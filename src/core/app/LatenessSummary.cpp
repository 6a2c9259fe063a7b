#include "app/LatenessSummary.h"

#include <algorithm>
#include <cmath>

namespace tapwell {

void LatenessSummary::Add(double latenessMs) {
    m_max = m_count == 0 ? latenessMs : std::max(m_max, latenessMs);
    ++m_count;
    if (m_count <= kExactCount) {
        m_exact.push_back(latenessMs);
        return;
    }
    if (!m_exact.empty()) {
        // From here on the run is long: what was kept goes into the buckets.
        for (double value : m_exact) Count(value);
        m_exact.clear();
        m_exact.shrink_to_fit();
    }
    Count(latenessMs);
}

void LatenessSummary::Count(double latenessMs) {
    if (!(std::fabs(latenessMs) >= kSmallest)) {
        ++m_zero;
    } else if (latenessMs > 0) {
        ++m_late[BucketOf(latenessMs)];
    } else {
        ++m_early[BucketOf(-latenessMs)];
    }
}

std::size_t LatenessSummary::BucketOf(double magnitude) {
    const double index = std::floor(std::log(magnitude / kSmallest) / std::log(kRatio));
    return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(kBuckets - 1)));
}

double LatenessSummary::ValueOf(std::size_t bucket) {
    // The bucket's geometric middle: within half a bucket of all it holds.
    return kSmallest * std::pow(kRatio, static_cast<double>(bucket) + 0.5);
}

double LatenessSummary::Percentile(double fraction) const {
    const auto rank = std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(m_count))), 1, m_count);
    if (Exact()) {
        std::vector<double> sorted = m_exact;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1), sorted.end());
        return sorted[rank - 1];
    }
    std::uint64_t seen = 0;
    // The value never exceeds the exact maximum (the top bucket's middle may).
    for (std::size_t b = kBuckets; b-- > 0;) {
        seen += m_early[b];
        if (seen >= rank) return std::min(-ValueOf(b), m_max);
    }
    seen += m_zero;
    if (seen >= rank) return std::min(0.0, m_max);
    for (std::size_t b = 0; b < kBuckets; ++b) {
        seen += m_late[b];
        if (seen >= rank) return std::min(ValueOf(b), m_max);
    }
    return m_max;
}

}  // namespace tapwell
