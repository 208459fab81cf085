// The cells of a store grown well past the heap: every cell reads back as written, after a text of
// megabytes, texts rewritten in place and rewritten longer, and a sort.
#include "platform/data/cell_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kyx::data {
namespace {

std::string Text(size_t r) { return std::string(r % 300, static_cast<char>('a' + r % 26)) + std::to_string(r); }

TEST(CellStoreGrowth, EveryCellReadsBackAfterGrowingAndRewrites) {
  constexpr size_t kRows = 300000;  // kinds, words and texts well past the heap
  CellStore store;
  store.Reset(3);
  std::vector<std::string> expected(kRows);
  for (size_t r = 0; r < kRows; ++r) {
    expected[r] = r == 70000 ? std::string(3 << 20, 'x') : Text(r);  // one text of 3 MB
    const Value number = r % 7 == 0 ? Value() : Value(static_cast<double>(r) / 4);
    ASSERT_EQ(store.Append({Value(expected[r]), number, Value(static_cast<int64_t>(r))}), r);
  }
  ASSERT_EQ(store.rows(), kRows);
  // Rewritten shorter (in place) and longer (at the end of the arena).
  for (size_t r = 0; r < kRows; r += 1000) {
    expected[r] = r % 2000 ? expected[r].substr(0, expected[r].size() / 2) : expected[r] + std::string(500, 'z');
    store.Replace(r, 0, Value(expected[r]));
  }
  Value v;
  for (size_t r = 0; r < kRows; ++r) {
    ASSERT_EQ(store.TextAt(r, 0), expected[r]) << r;
    store.Read(r, 1, &v);
    if (r % 7 == 0) ASSERT_TRUE(v.is_null()) << r;
    else ASSERT_EQ(v.real(), static_cast<double>(r) / 4) << r;
    store.Read(r, 2, &v);
    ASSERT_EQ(v.integer(), static_cast<int64_t>(r));
  }
  // Sorted by the number column, descending, Null last: the rows read by their order.
  std::vector<int> order(kRows);
  for (size_t r = 0; r < kRows; ++r) order[r] = static_cast<int>(r);
  store.Sort(&order, {SortKey{1, true}});
  const size_t nulls = (kRows + 6) / 7;
  EXPECT_EQ(order.front(), static_cast<int>(kRows - 2)) << "the largest number (row kRows - 1 is Null)";
  EXPECT_EQ(order[kRows - nulls - 1], 1) << "the smallest number";
  for (size_t i = kRows - nulls; i < kRows; ++i)
    ASSERT_EQ(store.KindAt(static_cast<size_t>(order[i]), 1), Value::Kind::Null) << i;
}

TEST(CellStoreGrowth, RowsSharingATextKeepItWhenOneOfThemIsRewritten) {
  // Runs of equal texts, appended as a result repeats a group's description; then cells inside and
  // at the ends of the runs rewritten shorter, equal and longer, and rows appended after them.
  CellStore store;
  store.Reset(1);
  std::vector<std::string> expected;
  for (const auto& [text, count] : std::vector<std::pair<std::string, int>>{
           {"NORD ITALIA", 4}, {"", 3}, {"CENTRO", 1}, {"NORD ITALIA", 2}, {"SUD", 5}})
    for (int i = 0; i < count; ++i) {
      expected.push_back(text);
      store.Append({Value(text)});
    }
  const std::pair<size_t, std::string> rewrites[] = {
      {1, "NORD"}, {2, "X"}, {0, "NORD IT"}, {4, "A"}, {10, "AB"}, {14, "SUD E ISOLE"}, {12, "S"}, {9, "N"}};
  for (const auto& [row, text] : rewrites) {
    expected[row] = text;
    store.Replace(row, 0, Value(text));
    for (size_t r = 0; r < expected.size(); ++r) ASSERT_EQ(store.TextAt(r, 0), expected[r]) << "row " << r << " after " << row;
  }
  expected.push_back("N");
  store.Append({Value("N")});
  store.Replace(expected.size() - 1, 0, Value("Q"));
  expected.back() = "Q";
  for (size_t r = 0; r < expected.size(); ++r) ASSERT_EQ(store.TextAt(r, 0), expected[r]) << r;
}

}  // namespace
}  // namespace kyx::data
