#include "platform/data/bulk_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "tests/support/memoria.h"

namespace kyx::data {
namespace {

// Resident pages of this process, in bytes.
size_t Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// From the heap to a reserved range, where the values stay in place; then, past the range, moved
// to larger ones: every value reads back at every stage, and after a move of the array.
TEST(GrowingArrayTest, ValuesStayInPlaceWithinTheReservationAndSurviveEveryMove) {
  constexpr size_t kReservation = size_t{1} << 20;  // 131,072 words
  GrowingArray<int64_t> a(kReservation);
  const int64_t* placed = nullptr;
  for (int64_t i = 0; i < 1000000; ++i) {
    a.push_back(i * 7 - 3);
    const size_t bytes = a.size() * sizeof(int64_t);
    if (bytes == (size_t{512} << 10)) placed = a.data();  // past the heap, inside the first range
    if (bytes == kReservation) {
      ASSERT_EQ(a.data(), placed) << "moved within its reservation";
    }
  }
  GrowingArray<int64_t> moved(std::move(a));
  ASSERT_EQ(moved.size(), 1000000u);
  EXPECT_EQ(a.size(), 0u) << "a moved-from array still claims its values";  // NOLINT(bugprone-use-after-move)
  for (size_t i = 0; i < moved.size(); ++i) ASSERT_EQ(moved[i], static_cast<int64_t>(i) * 7 - 3) << i;

  GrowingArray<char> texts(kReservation);
  for (int i = 0; i < 5000; ++i) {
    const size_t at = texts.Extend(300);  // 1.5 MB in all
    for (size_t k = 0; k < 300; ++k) texts[at + k] = static_cast<char>('a' + (i + k) % 26);
  }
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(texts[static_cast<size_t>(i) * 300 + 7], static_cast<char>('a' + (i + 7) % 26));
  texts.clear();
  EXPECT_EQ(texts.size(), 0u);
  texts.push_back('x');
  EXPECT_EQ(texts[0], 'x');
}

// An array filled from its start takes the memory of what it holds, not of the room it doubled to.
TEST(GrowingArrayTest, AFilledArrayHoldsWhatItsValuesNeed) {
  constexpr size_t kWords = (size_t{48} << 20) / sizeof(int64_t) + 12345;  // just past 48 MB: room of 64 MB
  // The address checks' map of the values is an eighth of them, allowed for below; the thread
  // checker's is four times the values and stays when they go back.
  if (test::kMemoriaSottoControlli && !kBulkAddressChecked)
    GTEST_SKIP() << "the thread checker's shadow memory says nothing of what the array holds";
  const size_t before = Resident();
  GrowingArray<int64_t> a;
  for (size_t i = 0; i < kWords; ++i) a.push_back(static_cast<int64_t>(i));
  const double mb = static_cast<double>(Resident() - before) / (1 << 20);
  EXPECT_GT(mb, 47.0);
  // 64 MB if the room beyond the values took memory; a few MB are allowed for the sanitizer's own,
  // and in the checked build the eighth of the values that the checks' map of them takes.
  const double checks = kBulkAddressChecked ? 48.0 / 8 : 0.0;
  EXPECT_LT(mb, 58.0 + checks) << "the room beyond the values took memory";
  a.clear();
  const size_t after = Resident();
  EXPECT_LT(after > before ? static_cast<double>(after - before) / (1 << 20) : 0.0, 16.0) << "not given back";
}

// A size that does not fit in memory is refused before anything changes, never wrapped into a small
// one: the array would then claim elements it has no room for, and the next write lands anywhere.
TEST(GrowingArrayTest, ExtendRefusesASizeThatWouldWrap) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  GrowingArray<char> bytes;
  bytes.push_back('a');
  EXPECT_THROW(bytes.Extend(kMax), std::length_error);  // 1 + n wraps to 0
  EXPECT_EQ(bytes.size(), 1u);
  GrowingArray<int64_t> words;
  words.push_back(7);
  words.push_back(8);
  EXPECT_THROW(words.Extend(kMax / 8), std::length_error);  // (2 + n) * 8 wraps to 8
  EXPECT_THROW(words.Extend(kMax / 8 - 2), std::length_error);  // fits in 64 bits, not in memory
  ASSERT_EQ(words.size(), 2u);
  // Still whole, and still growing.
  EXPECT_EQ(words.Extend(3), 2u);
  EXPECT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0], 7);
  EXPECT_EQ(words[1], 8);
}

// The same for the blocks under the vectors: a byte count that wraps is refused, not mapped small.
TEST(BulkAllocatorTest, RefusesACountWhoseBytesWrap) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  BulkAllocator<uint64_t> words;
  const size_t wraps = kMax / 8 + 2;  // times 8 is 8 bytes past the largest size
  EXPECT_THROW(
      {
        uint64_t* p = words.allocate(wraps);
        words.deallocate(p, wraps);
      },
      std::bad_alloc);
  for (const size_t bytes : {kMax, kMax - 100, kMax / 2 + 1}) {
    SCOPED_TRACE(bytes);
    EXPECT_THROW(
        {
          void* p = AllocateBulk(bytes);
          FreeBulk(p, bytes);
        },
        std::bad_alloc);
  }
}

// In the checked build, a write past a bulk vector's values stops the program, wherever it lands:
// far past its block, just past it, or in the room reserved beyond its size. A vector's own index
// is checked by the standard library there; these writes go through a pointer, as the copy's loops
// write.
TEST(BulkMemoryDeathTest, AWritePastABulkVectorsEndStopsTheCheckedBuild) {
  if (!kBulkAddressChecked) GTEST_SKIP() << "only the checked build (tools/sanitize.sh) sees it";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    size_t size, room, past;  // past: elements past the size
  };
  const Case cases[] = {
      {"160 KB past a block of 2.4 MB", 300000, 300000, 20000},
      {"just past a block of 800 KB", 100000, 100000, 0},
      {"just past a small block", 1000, 1000, 0},
      {"in the room reserved beyond the size", 100000, 150000, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BulkVector<uint64_t> v(c.size);
    v.reserve(c.room);
    volatile uint64_t* p = v.data();
    p[c.size - 1] = 1;  // the last value is there
    EXPECT_DEATH(p[c.size + c.past] = 1, "AddressSanitizer");
  }
}

// In the checked build, an index past a growing array's size stops the program with a message that
// names it, and a write through its pointer into the room beyond the size is seen too.
TEST(BulkMemoryDeathTest, AnIndexPastAGrowingArraysSizeStopsTheCheckedBuild) {
  if (!kBulkAddressChecked) GTEST_SKIP() << "only the checked build (tools/sanitize.sh) sees it";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GrowingArray<int64_t> a;
  for (int64_t i = 0; i < 100000; ++i) a.push_back(i);
  const GrowingArray<int64_t>& read = a;
  volatile int64_t sink = read[99999];
  EXPECT_DEATH(a[130000] = 1, "GrowingArray: index 130000 past its size 100000");
  EXPECT_DEATH(a[100000] = 1, "GrowingArray: index 100000 past its size 100000");
  EXPECT_DEATH(sink = read[100001], "GrowingArray: index 100001 past its size 100000");
  volatile int64_t* p = a.data();
  EXPECT_DEATH(p[100000] = 1, "AddressSanitizer");
  EXPECT_DEATH(p[130000] = 1, "AddressSanitizer");
  // A run of bytes grown by Extend, on the heap and in its own range.
  for (const size_t n : {size_t{300}, size_t{600000}}) {
    SCOPED_TRACE(n);
    GrowingArray<char> texts;
    const size_t at = texts.Extend(n);
    volatile char* t = texts.data();
    t[at + n - 1] = 'x';
    EXPECT_DEATH(t[at + n] = 'x', "AddressSanitizer");
    EXPECT_DEATH(texts[at + n] = 'x', "GrowingArray: index");
  }
  (void)sink;
}

}  // namespace
}  // namespace kyx::data
