#include "platform/data/bulk_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kyx::data {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a block is mapped on its own.
constexpr size_t kMapped = size_t{256} << 10;

size_t MappedSize(size_t bytes) {
  const size_t unit = bytes >= kHugePage ? kHugePage : static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

void* AllocateBulk(size_t bytes) {
  if (bytes < kMapped) {
    if (void* p = std::malloc(std::max<size_t>(bytes, 1))) return p;
    throw std::bad_alloc();
  }
  const size_t size = MappedSize(bytes);
  if (size < kHugePage) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // Mapped with a huge page to spare, so that the block can start on one.
  void* m = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(m);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(m, aligned - start);
  if (const size_t tail = start + kHugePage - aligned) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* p = reinterpret_cast<void*>(aligned);
  (void)::madvise(p, size, MADV_HUGEPAGE);  // a hint: without it the block is still good
  return p;
}

void FreeBulk(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kMapped) std::free(p);
  else ::munmap(p, MappedSize(bytes));
}

namespace {

size_t PageSize() {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// A range of address space that no access may use yet, or nullptr where none is left.
char* ReserveRange(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

void MakeUsable(char* at, size_t bytes) {
  if (bytes > 0 && ::mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
}

}  // namespace

void GrowingBytes::Release() {
  if (!data_) return;
  if (reserved_ == 0) std::free(data_);
  else ::munmap(data_, reserved_);
  data_ = nullptr;
  capacity_ = 0;
  reserved_ = 0;
}

void GrowingBytes::Grow(size_t bytes, size_t used) {
  size_t room = std::max({bytes, 2 * capacity_, size_t{64}});
  if (reserved_ == 0 && room < kMapped) {
    void* p = std::realloc(data_, room);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = room;
    return;
  }
  room = (room + PageSize() - 1) / PageSize() * PageSize();
  if (room <= reserved_) {
    MakeUsable(data_ + capacity_, room - capacity_);
    capacity_ = room;
    return;
  }
  // A new range: the first one, or one eight times as large when the run outgrows its own (few
  // runs ever move). Where address space is short, the range is just the room needed.
  size_t reserve = std::max(reserved_ == 0 ? reservation_ : 8 * reserved_, room);
  char* range = ReserveRange(reserve);
  if (!range) range = ReserveRange(reserve = room);
  if (!range) throw std::bad_alloc();
  // Made usable before anything moves: where that fails, the run stays as it was.
  try {
    MakeUsable(reserved_ == 0 ? range : range + capacity_, reserved_ == 0 ? room : room - capacity_);
  } catch (...) {
    ::munmap(range, reserve);
    throw;
  }
  if (reserved_ == 0) {
    if (used > 0) std::memcpy(range, data_, used);
    std::free(data_);
  } else {
    // The written pages move by their page tables into the start of the new range, which they
    // replace; the rest of the old range is given back.
    if (::mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, range) == MAP_FAILED) {
      ::munmap(range, reserve);
      throw std::bad_alloc();
    }
    ::munmap(data_ + capacity_, reserved_ - capacity_);
  }
  data_ = range;
  capacity_ = room;
  reserved_ = reserve;
}

}  // namespace kyx::data
