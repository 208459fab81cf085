#pragma once
// Growing arrays that never move what they hold, for stores of up to millions of rows.
//
// A std::vector grows by doubling: at its largest it holds up to twice what it needs, and every
// doubling holds the old and the new array at once while it copies. Here the first block grows
// by doubling up to a fixed block size, and from then on the array grows by whole blocks of that
// size: the slack is at most one block, nothing is copied, and the blocks a freed array leaves are
// all of one size, so that the next one fits in their place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kyx::data {

// An array of T in blocks of 2^kShift elements (the first one growing up to that).
template <typename T, size_t kShift>
class BlockArray {
 public:
  static constexpr size_t kBlock = size_t{1} << kShift;

  size_t size() const { return size_; }
  T& operator[](size_t i) { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  const T& operator[](size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  void push_back(const T& v) {
    const size_t b = size_ >> kShift;
    if (b == blocks_.size()) {
      blocks_.emplace_back();
      if (b > 0) blocks_.back().reserve(kBlock);
    }
    blocks_[b].push_back(v);
    ++size_;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::vector<T>> blocks_;
  size_t size_ = 0;
};

// Texts stored one after another in blocks; a text never straddles two blocks. A text's place is
// one 64-bit number (its block in the high half, its offset in the low half) that stays valid
// while the arena lives. The first block grows by doubling up to the block size; a text longer
// than a block gets a block of its own size.
class BlockArena {
 public:
  static constexpr size_t kBlock = size_t{1} << 20;

  // Room for n bytes: its place, and where to write them.
  int64_t Allocate(size_t n, char** at) {
    if (blocks_.empty() || !Fits(blocks_.back(), n)) {
      if (!blocks_.empty() && blocks_.size() == 1 && blocks_[0].size() + n <= kBlock) {
        // The first block grows (as a string would) until it reaches the block size.
      } else {
        blocks_.emplace_back();
        if (blocks_.size() > 1) blocks_.back().reserve(n > kBlock ? n : kBlock);
      }
    }
    std::vector<char>& b = blocks_.back();
    const size_t offset = b.size();
    b.resize(offset + n);
    *at = b.data() + offset;
    return static_cast<int64_t>(((blocks_.size() - 1) << 32) | offset);
  }
  char* At(int64_t place) { return blocks_[static_cast<uint64_t>(place) >> 32].data() + (place & 0xFFFFFFFF); }
  const char* At(int64_t place) const {
    return blocks_[static_cast<uint64_t>(place) >> 32].data() + (place & 0xFFFFFFFF);
  }
  void clear() { blocks_.clear(); }

 private:
  // A block other than the first one never grows past what was reserved for it: its texts stay
  // where they are.
  bool Fits(const std::vector<char>& b, size_t n) const {
    return blocks_.size() == 1 ? b.size() + n <= kBlock : b.size() + n <= b.capacity();
  }
  std::vector<std::vector<char>> blocks_;
};

}  // namespace kyx::data
