#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tapwell {

// An open-addressing hash table from a hash to a position in the caller's own
// table (a line or a section). It holds no names: the caller says whether the
// entry at a position is the one looked for, so one index type serves any kind
// of name without copying it, and costs 8 bytes a slot.
//
// Entries are never removed. Several entries may share a hash; the caller's
// matches tells them apart, and should match at most one of them.
class HashIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no entry; never stored as a value

    // The value of the first entry with this hash for which matches(value) is
    // true; kNone when there is none.
    template <typename Matches>
    std::uint32_t Find(std::uint64_t hash, Matches&& matches) const;
    // One probe: adds hash -> value unless an entry with this hash matches
    // already; false (and nothing added) if one does.
    template <typename Matches>
    bool InsertIfAbsent(std::uint64_t hash, std::uint32_t value, Matches&& matches);
    // Adds hash -> value; the caller knows it is not there yet.
    void Insert(std::uint64_t hash, std::uint32_t value);

    std::size_t Size() const { return m_used; }

private:
    struct Slot {
        std::uint32_t hash = 0;  // low half of the hash
        std::uint32_t value = kNone;
    };
    // Three quarters full at most: probes stay short, an empty slot always
    // ends a search, and a large file's index stays a fraction of its text.
    bool Full() const { return (static_cast<std::size_t>(m_used) + 1) * 4 > m_slots.size() * 3; }
    void Grow();
    void Reinsert(const Slot& slot);

    std::vector<Slot> m_slots;  // a power of two of them, or none
    std::uint32_t m_used = 0;
};

template <typename Matches>
std::uint32_t HashIndex::Find(std::uint64_t hash, Matches&& matches) const {
    if (m_slots.empty()) return kNone;
    const std::size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.value == kNone) return kNone;
        if (slot.hash == low && matches(slot.value)) return slot.value;
    }
}

template <typename Matches>
bool HashIndex::InsertIfAbsent(std::uint64_t hash, std::uint32_t value, Matches&& matches) {
    if (Full()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.value == kNone) {
            slot = Slot{low, value};
            ++m_used;
            return true;
        }
        if (slot.hash == low && matches(slot.value)) return false;
    }
}

}  // namespace tapwell
