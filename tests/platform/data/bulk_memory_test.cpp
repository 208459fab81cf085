#include "platform/data/bulk_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <utility>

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
  const size_t before = Resident();
  GrowingArray<int64_t> a;
  for (size_t i = 0; i < kWords; ++i) a.push_back(static_cast<int64_t>(i));
  const double mb = static_cast<double>(Resident() - before) / (1 << 20);
  EXPECT_GT(mb, 47.0);
  // 64 MB if the room beyond the values took memory; a few MB are allowed for the sanitizer's own.
  EXPECT_LT(mb, 58.0) << "the room beyond the values took memory";
  a.clear();
  const size_t after = Resident();
  EXPECT_LT(after > before ? static_cast<double>(after - before) / (1 << 20) : 0.0, 16.0) << "not given back";
}

}  // namespace
}  // namespace kyx::data
