#pragma once
// Memory for large arrays: per-row arrays of millions of rows, which must not stay in an
// allocator's heap once freed, nor be copied (old and new at once) each time they grow.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kyx::data {

// Memory for the per-row arrays of a copy and for other large arrays. A large block is mapped from
// the system on its own and given back to it when freed, whichever thread frees it: it never
// stays in an allocator's heap (a thread's heap keeps what its thread freed until it is trimmed).
// A block of some megabytes is laid on huge pages where the system allows it: filling a fresh
// array costs one page fault per page, and a copy of ten million rows fills some hundred
// megabytes.
void* AllocateBulk(size_t bytes);
void FreeBulk(void* p, size_t bytes);

template <typename T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() = default;
  template <typename U>
  BulkAllocator(const BulkAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateBulk(n * sizeof(T))); }
  // Growing an array leaves the new elements unset: the reader writes each of them once, and
  // zeroing first would touch every page twice.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  void deallocate(T* p, size_t n) { FreeBulk(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const BulkAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

// Bytes that grow to any size without being copied or moved once they are large. A small run
// lives on the heap; from a few hundred kilobytes on it lies at the start of a range of address
// space reserved for it alone, and grows by making more of that range usable: its pages stay where
// they were written. The usable room doubles as it grows, but its pages take memory only as the
// writes reach them (made ready a few hundred kilobytes ahead), so an array filled from its start
// holds about what it needs. Only a run that outgrows its whole reservation (or one made where
// address space is scarce) is moved to a larger range.
class GrowingBytes {
 public:
  // Address space reserved for one run: 4 million rows of 8-byte words. Reserved space costs no
  // memory and counts against no commit limit until it is made usable; kept this small, the runs
  // of one store lie close together, which spares the processor's page-table walks when rows are
  // read at random.
  static constexpr size_t kReservation = size_t{32} << 20;

  explicit GrowingBytes(size_t reservation = kReservation) : reservation_(reservation) {}
  GrowingBytes(GrowingBytes&& o) noexcept
      : reservation_(o.reservation_),
        data_(std::exchange(o.data_, nullptr)),
        capacity_(std::exchange(o.capacity_, 0)),
        usable_(std::exchange(o.usable_, 0)),
        reserved_(std::exchange(o.reserved_, 0)) {}
  GrowingBytes& operator=(GrowingBytes&& o) noexcept {
    if (this != &o) {
      Release();
      reservation_ = o.reservation_;
      data_ = std::exchange(o.data_, nullptr);
      capacity_ = std::exchange(o.capacity_, 0);
      usable_ = std::exchange(o.usable_, 0);
      reserved_ = std::exchange(o.reserved_, 0);
    }
    return *this;
  }
  GrowingBytes(const GrowingBytes&) = delete;
  GrowingBytes& operator=(const GrowingBytes&) = delete;
  ~GrowingBytes() { Release(); }

  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Room for at least `bytes`, keeping the first `used`.
  void Reserve(size_t bytes, size_t used) {
    if (bytes > capacity_) Grow(bytes, used);
  }
  void Release();

 private:
  void Grow(size_t bytes, size_t used);
  void MoveToRange(size_t usable, size_t used);
  size_t reservation_;  // the first range's size
  char* data_ = nullptr;
  size_t capacity_ = 0;  // bytes that may be written
  size_t usable_ = 0;    // in a range: bytes open to access (capacity_ of them made ready)
  size_t reserved_ = 0;  // address space held, 0 while on the heap
};

// An array of plain values in growing bytes: one flat run, read as fast as a vector's.
template <typename T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 16);

 public:
  explicit GrowingArray(size_t reservation = GrowingBytes::kReservation) : mem_(reservation) {}
  // A moved-from array is empty.
  GrowingArray(GrowingArray&& o) noexcept : mem_(std::move(o.mem_)), size_(std::exchange(o.size_, 0)) {}
  GrowingArray& operator=(GrowingArray&& o) noexcept {
    if (this != &o) {
      mem_ = std::move(o.mem_);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  size_t size() const { return size_; }
  T* data() { return reinterpret_cast<T*>(mem_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(mem_.data()); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  void push_back(const T& v) {
    if ((size_ + 1) * sizeof(T) > mem_.capacity()) mem_.Reserve((size_ + 1) * sizeof(T), size_ * sizeof(T));
    data()[size_++] = v;
  }
  // Adds n elements left unset and returns the index of the first.
  size_t Extend(size_t n) {
    mem_.Reserve((size_ + n) * sizeof(T), size_ * sizeof(T));
    return std::exchange(size_, size_ + n);
  }
  void clear() {
    mem_.Release();
    size_ = 0;
  }

 private:
  GrowingBytes mem_;
  size_t size_ = 0;
};

}  // namespace kyx::data
