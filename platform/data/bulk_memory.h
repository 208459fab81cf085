#pragma once
// Memory for large arrays: per-row arrays of millions of rows, which must not stay in an
// allocator's heap once freed, nor be copied (old and new at once) each time they grow.
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// The checked build (tools/sanitize.sh) runs under the address checks. There the arrays below take
// their memory where the checks see it, close the bytes past their values to access, and check
// their indexes; the other builds keep the plain, unchecked paths.
#if defined(__SANITIZE_ADDRESS__)
#define KYX_BULK_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYX_BULK_ADDRESS_CHECKED 1
#endif
#endif
#ifndef KYX_BULK_ADDRESS_CHECKED
#define KYX_BULK_ADDRESS_CHECKED 0
#endif
// Indexes are checked where the addresses are, and wherever the standard library checks its own.
#if KYX_BULK_ADDRESS_CHECKED || defined(_GLIBCXX_ASSERTIONS)
#define KYX_BULK_INDEX_CHECKED 1
#else
#define KYX_BULK_INDEX_CHECKED 0
#endif

namespace kyx::data {

inline constexpr bool kBulkAddressChecked = KYX_BULK_ADDRESS_CHECKED;
inline constexpr bool kBulkIndexChecked = KYX_BULK_INDEX_CHECKED;

// The most bytes one array may take: a larger size is refused, never wrapped into a small one.
inline constexpr size_t kBulkLargest = static_cast<size_t>(PTRDIFF_MAX);

// In the checked build, opens `bytes` at `p` to access, or closes them so that any access stops
// the program with a report; elsewhere they do nothing (and are not called).
void BulkOpen(const void* p, size_t bytes);
void BulkClose(const void* p, size_t bytes);
// Stops the program: `index` is past the `size` of an array named `array`.
[[noreturn]] void BulkIndexPastSize(const char* array, size_t index, size_t size);

// Memory for the per-row arrays of a copy and for other large arrays. A large block is mapped from
// the system on its own and given back to it when freed, whichever thread frees it: it never
// stays in an allocator's heap (a thread's heap keeps what its thread freed until it is trimmed).
// A block of some megabytes is laid on huge pages where the system allows it: filling a fresh
// array costs one page fault per page, and a copy of ten million rows fills some hundred
// megabytes. A size past kBulkLargest is refused (std::bad_alloc).
// In the checked build a block comes from the checked heap instead, followed by a closed stretch as
// long as itself (4 KiB to 64 MiB): a stray index is mostly off by up to an array's length.
void* AllocateBulk(size_t bytes);
// The same, every byte zero: a mapped block as the system gives it, its pages not written before
// they are used (a table of millions of empty places costs nothing until it fills).
void* AllocateBulkZeroed(size_t bytes);
void FreeBulk(void* p, size_t bytes);

template <typename T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() = default;
  template <typename U>
  BulkAllocator(const BulkAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > kBulkLargest / sizeof(T)) throw std::bad_array_new_length();
    T* p = static_cast<T*>(AllocateBulk(n * sizeof(T)));
    // In the checked build the room is closed until a value is put in it, so that the room a
    // vector holds beyond its size is closed too.
    if constexpr (kBulkAddressChecked) BulkClose(p, n * sizeof(T));
    return p;
  }
  // Growing an array leaves the new elements unset: the reader writes each of them once, and
  // zeroing first would touch every page twice.
  template <typename U>
  void construct(U* p) noexcept {
    if constexpr (kBulkAddressChecked) BulkOpen(p, sizeof(U));
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    if constexpr (kBulkAddressChecked) BulkOpen(p, sizeof(U));
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <typename U>
  void destroy(U* p) noexcept {
    p->~U();
    if constexpr (kBulkAddressChecked) BulkClose(p, sizeof(U));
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
  // Room for at least `bytes`, keeping the first `used`. In the checked build the room past `used`
  // is closed to access. More than kBulkLargest bytes are refused (std::bad_alloc).
  void Reserve(size_t bytes, size_t used) {
    if (bytes > capacity_) Grow(bytes, used);
  }
  // The bytes [from, to) of the room now hold values: in the checked build they are opened.
  void Use(size_t from, size_t to) {
    if constexpr (kBulkAddressChecked) BulkOpen(data_ + from, to - from);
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
  // A copy of the elements in growing bytes of their own (copies are made on purpose only).
  GrowingArray Copy() const {
    GrowingArray a;
    if (size_ == 0) return a;
    a.Extend(size_);
    std::memcpy(a.data(), data(), size_ * sizeof(T));
    return a;
  }
  T* data() { return reinterpret_cast<T*>(mem_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(mem_.data()); }
  // The index is checked only in the checked build (KYX_BULK_INDEX_CHECKED); elsewhere reading
  // costs what a pointer's index costs.
  T& operator[](size_t i) {
    CheckIndex(i);
    return data()[i];
  }
  const T& operator[](size_t i) const {
    CheckIndex(i);
    return data()[i];
  }
  void push_back(const T& v) {
    if ((size_ + 1) * sizeof(T) > mem_.capacity()) mem_.Reserve((size_ + 1) * sizeof(T), size_ * sizeof(T));
    mem_.Use(size_ * sizeof(T), (size_ + 1) * sizeof(T));
    data()[size_++] = v;
  }
  // Adds n elements left unset and returns the index of the first. A count past what memory can
  // hold is refused (std::length_error) and leaves the array as it was.
  size_t Extend(size_t n) {
    if (n > kBulkLargest / sizeof(T) - size_) throw std::length_error("GrowingArray: more elements than memory can hold");
    mem_.Reserve((size_ + n) * sizeof(T), size_ * sizeof(T));
    mem_.Use(size_ * sizeof(T), (size_ + n) * sizeof(T));
    return std::exchange(size_, size_ + n);
  }
  void clear() {
    mem_.Release();
    size_ = 0;
  }

 private:
  void CheckIndex(size_t i) const {
    if constexpr (kBulkIndexChecked) {
      if (i >= size_) BulkIndexPastSize("GrowingArray", i, size_);
    }
  }
  GrowingBytes mem_;
  size_t size_ = 0;
};

}  // namespace kyx::data
