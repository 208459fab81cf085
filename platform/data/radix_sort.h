#pragma once
// Stable sort of row numbers by an unsigned 64-bit key of each row: least significant byte first,
// one counting pass per byte, and bytes that are the same in every key passed over (small keys,
// such as ranks, take two or three passes). The order sorts of client-side recordsets use it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kyx::data {

// Sorts n row numbers at `rows` by key_of(row) (64 bits), keeping equal keys in their order, with
// room for n row numbers at `scratch`: four bytes a row of working space, each key read where its
// row lies rather than carried beside it.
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
