#pragma once
// Stable sort of (key, row) pairs by an unsigned 64-bit key: least significant byte first, one
// counting pass per byte, and bytes that are the same in every key passed over (small keys, such
// as ranks, take two or three passes). The order sorts of client-side recordsets use it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kyx::data {

struct KeyedRow {
  uint64_t key;
  uint32_t row;
  uint32_t extra = 0;  // carried along for the caller (fills what would be padding)
};

// Sorts `items` by key, keeping equal keys in their order; `scratch` is working space.
void RadixSort(std::vector<KeyedRow>& items, std::vector<KeyedRow>& scratch);
// The same on n items at `items`, with room for n items at `scratch`.
void RadixSort(KeyedRow* items, size_t n, KeyedRow* scratch);

// Sorts n row numbers at `rows` by key_of(row) (64 bits), keeping equal keys in their order, with
// room for n row numbers at `scratch`: four bytes a row of working space where keyed rows take
// sixteen, each key read again where its row is placed.
template <typename KeyOf>
void RadixSortRows(uint32_t* rows, size_t n, uint32_t* scratch, const KeyOf& key_of) {
  if (n < 2) return;
  std::array<std::array<size_t, 256>, 8> counts{};
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key_of(rows[i]);
    for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b)][(k >> (8 * b)) & 0xFF];
  }
  uint32_t* from = rows;
  uint32_t* to = scratch;
  for (int b = 0; b < 8; ++b) {
    std::array<size_t, 256>& count = counts[static_cast<size_t>(b)];
    // A byte that every key shares orders nothing.
    if (count[(key_of(from[0]) >> (8 * b)) & 0xFF] == n) continue;
    size_t at = 0;
    for (size_t& c : count) {
      const size_t k = c;
      c = at;
      at += k;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t r = from[i];
      to[count[(key_of(r) >> (8 * b)) & 0xFF]++] = r;
    }
    std::swap(from, to);
  }
  if (from != rows) std::copy(from, from + n, rows);
}

}  // namespace kyx::data
