#pragma once
// An open-addressing index over numbered things (texts of a key, groups of a result): each place
// holds the low bits of a thing's hash and its number, from 1 (0 for a free place); the things
// themselves are kept where they are numbered, once. The places are one bulk array, at most half
// full, doubled as it fills: made and freed in one piece whatever the number of things.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/data/bulk_memory.h"

namespace kyx::data {

struct Slot {
  uint32_t hash = 0;
  uint32_t code = 0;
};

// The index's place for `hash` where `same(code)` holds, or the free place where it goes. The
// index must not be empty (MakeRoomForOne first).
template <typename Same>
size_t FindSlot(const BulkVector<Slot>& slots, uint32_t hash, const Same& same) {
  const size_t mask = slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots[i];
    if (s.code == 0 || (s.hash == hash && same(s.code))) return i;
  }
}

// Twice the places when one more would fill it over half (a power of two, 64 at least).
inline void MakeRoomForOne(BulkVector<Slot>& slots, size_t used) {
  if (2 * (used + 1) <= slots.size()) return;
  BulkVector<Slot> old(std::max<size_t>(64, 2 * slots.size()));  // free places
  old.swap(slots);
  const size_t mask = slots.size() - 1;
  for (const Slot& s : old) {
    if (s.code == 0) continue;
    size_t i = s.hash & mask;
    while (slots[i].code != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
}

// A number's bits mixed so that its low bits depend on all of them (the index takes the low ones).
inline uint64_t MixBits(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace kyx::data
