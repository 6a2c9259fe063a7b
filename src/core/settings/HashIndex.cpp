#include "settings/HashIndex.h"

#include <utility>

namespace tapwell {

void HashIndex::Insert(std::uint64_t hash, std::uint32_t value) {
    if (Full()) Grow();
    Reinsert(Slot{static_cast<std::uint32_t>(hash), value});
}

void HashIndex::Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 4 : old.size() * 2, Slot{});
    m_used = 0;
    for (const Slot& slot : old) {
        if (slot.value != kNone) Reinsert(slot);
    }
}

// Slots keep only the hash's low half, which is all that picks a slot while
// the table has fewer than 2^32 slots.
void HashIndex::Reinsert(const Slot& slot) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].value != kNone) i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_used;
}

}  // namespace tapwell
