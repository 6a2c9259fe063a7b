#include "settings/HashIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tapwell {
namespace {

// Names held by the test, as ProfileFile holds its lines; the index holds
// positions in `names` and asks the test whether a position is the one wanted.
struct Names {
    std::vector<std::string> names;
    HashIndex index;

    auto Is(const std::string& wanted) const {
        return [this, wanted](std::uint32_t at) { return names.at(at) == wanted; };
    }
    bool Add(std::uint64_t hash, const std::string& name) {
        const auto at = static_cast<std::uint32_t>(names.size());
        if (!index.InsertIfAbsent(hash, at, Is(name))) return false;
        names.push_back(name);
        return true;
    }
    std::uint32_t Find(std::uint64_t hash, const std::string& name) const { return index.Find(hash, Is(name)); }
};

TEST(HashIndex, AnEmptyIndexFindsNothingWithoutAsking) {
    const HashIndex index;
    int asked = 0;
    EXPECT_EQ(index.Find(0, [&](std::uint32_t) { return ++asked, true; }), HashIndex::kNone);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(index.Size(), 0u);
}

struct HashShape {
    const char* name;
    std::function<std::uint64_t(std::uint64_t)> hash;
};

// Hashes that spread, that all collide, that differ only in the half the
// slots do not keep, that share a home slot, and that sit at the top of the
// range: every name must still be found, and no absent one.
TEST(HashIndex, FindsEveryNameAndNoAbsentOneWhateverTheHashesLookLike) {
    const std::vector<HashShape> shapes = {
        {"spread", [](std::uint64_t i) { return i * 0x9E3779B97F4A7C15ull; }},
        {"all equal", [](std::uint64_t) { return 42u; }},
        {"equal low half", [](std::uint64_t i) { return (i << 32) | 7u; }},
        {"one home slot", [](std::uint64_t i) { return i << 24; }},
        {"top of the range", [](std::uint64_t i) { return ~std::uint64_t{0} - i; }},
    };
    for (const HashShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Names n;
        constexpr std::uint64_t kCount = 700;
        for (std::uint64_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(n.Add(shape.hash(i), "name" + std::to_string(i))) << i;
        }
        EXPECT_EQ(n.index.Size(), kCount);
        for (std::uint64_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(n.Find(shape.hash(i), "name" + std::to_string(i)), i);
        }
        for (std::uint64_t i = kCount; i < kCount + 50; ++i) {
            EXPECT_EQ(n.Find(shape.hash(i), "name" + std::to_string(i)), HashIndex::kNone);
        }
        // A present name under a hash whose kept half differs is not found:
        // the hash picks the slots, and only the caller compares names.
        if (static_cast<std::uint32_t>(shape.hash(1)) != static_cast<std::uint32_t>(shape.hash(2))) {
            EXPECT_EQ(n.Find(shape.hash(1), "name2"), HashIndex::kNone);
        }
    }
}

TEST(HashIndex, InsertIfAbsentKeepsTheFirstOfMatchingEntries) {
    Names n;
    ASSERT_TRUE(n.Add(5, "a"));
    ASSERT_TRUE(n.Add(5, "b"));  // same hash, another name
    EXPECT_FALSE(n.Add(5, "a"));
    EXPECT_FALSE(n.Add(5, "b"));
    EXPECT_EQ(n.index.Size(), 2u);
    EXPECT_EQ(n.Find(5, "a"), 0u);
    EXPECT_EQ(n.Find(5, "b"), 1u);
    // The same name under another hash is another entry: the caller's hash decides.
    EXPECT_TRUE(n.Add(6, "a"));
    EXPECT_EQ(n.Find(6, "a"), 2u);
}

// The index grows at three quarters: at every size across several growths
// each entry is found, and a search for an absent name ends (a full table
// would send it round for ever).
TEST(HashIndex, EveryEntryOutlivesEachGrowth) {
    HashIndex index;
    std::vector<std::uint64_t> hashes;
    for (std::uint32_t count = 0; count <= 200; ++count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(index.Find(hashes[i], [&](std::uint32_t at) { return at == i; }), i)
                << "entry " << i << " of " << count;
        }
        ASSERT_EQ(index.Find(hashes.empty() ? 0 : hashes.back(), [](std::uint32_t) { return false; }),
                  HashIndex::kNone);
        // Neighbouring hashes fill runs of slots, so probes cross the table's end.
        hashes.push_back((count % 3 == 0) ? ~std::uint64_t{0} - count : count / 2);
        index.Insert(hashes.back(), count);
    }
    EXPECT_EQ(index.Size(), 201u);
}

}  // namespace
}  // namespace tapwell
