#include "platform/data/bulk_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if KYX_BULK_ADDRESS_CHECKED
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace kyx::data {

void BulkOpen(const void* p, size_t bytes) {
#if KYX_BULK_ADDRESS_CHECKED
  if (bytes > 0) ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void BulkClose(const void* p, size_t bytes) {
#if KYX_BULK_ADDRESS_CHECKED
  if (bytes > 0) ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void BulkIndexPastSize(const char* array, size_t index, size_t size) {
  std::fprintf(stderr, "%s: index %zu past its size %zu\n", array, index, size);
#if KYX_BULK_ADDRESS_CHECKED
  __sanitizer_print_stack_trace();
#endif
  std::fflush(stderr);
  std::abort();
}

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
  if (bytes > kBulkLargest) throw std::bad_alloc();
  if constexpr (kBulkAddressChecked) {
    // Where the checks see the block: a freed block is kept from reuse for a while and a lost one
    // is reported. The stretch behind it costs address space and an eighth of itself in the
    // checks' own map, no memory of its own.
    const size_t guard = std::clamp(bytes, size_t{4} << 10, size_t{64} << 20);
    void* block = std::malloc(bytes + guard);
    if (!block) throw std::bad_alloc();
    BulkClose(static_cast<char*>(block) + bytes, guard);
    return block;
  }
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

void* AllocateBulkZeroed(size_t bytes) {
  void* p = AllocateBulk(bytes);
  if (kBulkAddressChecked || bytes < kMapped) std::memset(p, 0, bytes);
  return p;
}

void FreeBulk(void* p, size_t bytes) {
  if (!p) return;
  if (kBulkAddressChecked || bytes < kMapped) std::free(p);
  else ::munmap(p, MappedSize(bytes));
}

namespace {

// Pages made ready at once ahead of the writes. A page first written costs a fault of its own;
// made ready in runs, a few hundred pages cost one call. At most this much is resident beyond
// what an array holds.
constexpr size_t kAhead = size_t{256} << 10;

size_t PageSize() {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A range of address space that no access may use yet, or nullptr where none is left.
char* ReserveRange(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

void MakeUsable(char* at, size_t bytes) {
  if (bytes > 0 && ::mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Where the system cannot (before Linux 5.14), the pages come one fault at a time as before.
void MakeReady(char* at, size_t bytes) {
  if (bytes > 0) (void)::madvise(at, bytes, MADV_POPULATE_WRITE);
}

}  // namespace

// In the checked build a range's room past the values is closed to access (the heap's room is
// closed past its end by the checks themselves, and past the values by Grow). Its marks are
// cleared before the range is given back, so that whatever is mapped there next starts open.

void GrowingBytes::Release() {
  if (!data_) return;
  if (reserved_ == 0) {
    std::free(data_);
  } else {
    if constexpr (kBulkAddressChecked) BulkOpen(data_, usable_);
    ::munmap(data_, reserved_);
  }
  data_ = nullptr;
  capacity_ = usable_ = reserved_ = 0;
}

void GrowingBytes::Grow(size_t bytes, size_t used) {
  if (bytes > kBulkLargest) throw std::bad_alloc();
  if (reserved_ == 0) {
    const size_t room = std::max({bytes, 2 * capacity_, size_t{64}});
    if (room < kMapped) {
      void* p = std::realloc(data_, room);
      if (!p) throw std::bad_alloc();
      data_ = static_cast<char*>(p);
      capacity_ = room;
      if constexpr (kBulkAddressChecked) BulkClose(data_ + used, room - used);
      return;
    }
  }
  // In a range: the usable part doubles, and the pages are made ready a run at a time.
  const size_t page = PageSize();
  size_t want = RoundUp(std::max(bytes, capacity_ + kAhead), page);
  if (bytes <= reserved_) want = std::min(want, reserved_);  // ready ahead only up to the range's end
  if (want > usable_) {
    size_t usable = RoundUp(std::max(want, 2 * usable_), page);
    // In the checked build the range is opened only as far as it is made ready: past that, any
    // access faults. Closing the doubled room to the checks instead would cost their map an
    // eighth of it in memory.
    if constexpr (kBulkAddressChecked) usable = want;
    if (want <= reserved_) usable = std::min(usable, reserved_);  // no move while the range holds it
    if (usable > reserved_) {
      MoveToRange(usable, used);
    } else {
      MakeUsable(data_ + usable_, usable - usable_);
      if constexpr (kBulkAddressChecked) BulkClose(data_ + usable_, usable - usable_);
    }
    usable_ = usable;
  }
  MakeReady(data_ + capacity_, want - capacity_);
  capacity_ = want;
}

// A new range: the first one, or one eight times as large when the run outgrows its own (few runs
// ever move). Where address space is short, the range is just what is needed.
void GrowingBytes::MoveToRange(size_t usable, size_t used) {
  size_t reserve = std::max(reserved_ == 0 ? reservation_ : 8 * reserved_, usable);
  char* range = ReserveRange(reserve);
  if (!range) range = ReserveRange(reserve = usable);
  if (!range) throw std::bad_alloc();
  const size_t kept = reserved_ == 0 ? 0 : usable_;  // the part of the old range that moves
  // Made usable before anything moves: where that fails, the run stays as it was.
  try {
    MakeUsable(range + kept, usable - kept);
  } catch (...) {
    ::munmap(range, reserve);
    throw;
  }
  if constexpr (kBulkAddressChecked) {
    BulkOpen(range, used);
    BulkClose(range + used, usable - used);
  }
  if (reserved_ == 0) {
    if (used > 0) std::memcpy(range, data_, used);
    std::free(data_);
    capacity_ = 0;  // none of the range's pages made ready yet (but those just written)
  } else {
    // The pages move by their page tables into the start of the new range, which they replace;
    // the rest of the old range is given back.
    if (::mremap(data_, usable_, usable_, MREMAP_MAYMOVE | MREMAP_FIXED, range) == MAP_FAILED) {
      if constexpr (kBulkAddressChecked) BulkOpen(range, usable);
      ::munmap(range, reserve);
      throw std::bad_alloc();
    }
    if constexpr (kBulkAddressChecked) BulkOpen(data_, usable_);  // the old addresses are given back
    ::munmap(data_ + usable_, reserved_ - usable_);
  }
  data_ = range;
  reserved_ = reserve;
}

}  // namespace kyx::data
