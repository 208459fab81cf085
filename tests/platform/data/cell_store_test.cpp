// The cells of a store grown well past the heap: every cell reads back as written, after a text of
// megabytes, texts rewritten in place and rewritten longer, and a sort; and every value reads back
// whether its column holds one shared value or a value per row.
#include "platform/data/cell_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include <string>
#include <vector>

#include "tests/support/memoria.h"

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

// The value's kind and bits (a double by its bits, so that -0 is not 0).
std::string Exact(const Value& v) {
  const std::string kind = std::to_string(static_cast<int>(v.kind())) + ":";
  switch (v.kind()) {
    case Value::Kind::Null: return kind;
    case Value::Kind::Integer: return kind + std::to_string(v.integer());
    case Value::Kind::Double: return kind + std::to_string(std::bit_cast<int64_t>(v.real()));
    case Value::Kind::Decimal: return kind + std::to_string(v.thousandths());
    case Value::Kind::Text: return kind + v.text();
  }
  return kind;
}

TEST(CellStoreShared, EveryValueReadsBackWhenItsColumnStopsSharingOne) {
  // Words at the edges of their halves (a high half that the low half's sign does or does not
  // tell), and kinds changing: a column holding `first` in every row takes `v` in one row, as an
  // appended row (column 0) and as a rewrite (column 1), and then one more row of `first`.
  using L = std::numeric_limits<int64_t>;
  const std::vector<Value> values = {
      Value(), Value(int64_t{0}), Value(int64_t{1}), Value(int64_t{-1}), Value(int64_t{INT32_MAX}),
      Value(int64_t{INT32_MIN}), Value(int64_t{INT32_MAX} + 1), Value(int64_t{INT32_MIN} - 1),
      Value(int64_t{UINT32_MAX}), Value(int64_t{1} << 32), Value(-(int64_t{1} << 32)), Value(L::max()), Value(L::min()),
      Value(0.0), Value(-0.0), Value(1.5), Value(-2.25e300), Value::Decimal(-1), Value::Decimal(int64_t{1} << 40),
      Value(""), Value("NORD"), Value("SUD")};
  Value got;
  for (const Value& first : values) {
    for (const Value& v : values) {
      CellStore store;
      store.Reset(2);
      for (int r = 0; r < 4; ++r) store.Append({r == 2 ? v : first, first});
      store.Replace(2, 1, v);
      store.Append({first, first});
      for (size_t r = 0; r < 5; ++r) {
        for (size_t c = 0; c < 2; ++c) {
          store.Read(r, c, &got);
          ASSERT_EQ(Exact(got), Exact(r == 2 ? v : first)) << "first " << Exact(first) << ", then " << Exact(v)
                                                           << ": row " << r << " column " << c;
          ASSERT_EQ(store.KindAt(r, c), (r == 2 ? v : first).kind());
        }
      }
    }
  }
}

TEST(CellStoreShared, AResultsColumnsCostWhatTheirRowsHold) {
  // A result's shape: a code per row, an amount, a column left Null, a text every row repeats and
  // a small count. Words that fit 32 bits, and what every row shares, cost nothing beyond their
  // half words: about 26 bytes a row here, where a kind byte and a full word per cell took 55.
  constexpr size_t kRows = 500000;
  if (kBulkAddressChecked) GTEST_SKIP() << "the checks' shadow memory says nothing of what the store holds";
  if (!test::AzzeraPicco() || test::MemoriaResidente() < 0) GTEST_SKIP() << "the system does not tell its memory";
  const int64_t prima = test::MemoriaResidente();
  CellStore store;
  store.Reset(5);
  std::vector<Value> row = {Value(""), Value(0.0), Value(), Value("EUR"), Value(int64_t{0})};
  for (size_t r = 0; r < kRows; ++r) {
    row[0].AssignText("K" + std::to_string(10000000 + r));
    row[1].AssignDouble(static_cast<double>(r) / 8);
    row[4].AssignInteger(static_cast<int64_t>(r % 1000));
    store.Append(row);
  }
  const int64_t tenuta = test::MemoriaResidente() - prima;
  EXPECT_LT(tenuta, static_cast<int64_t>(kRows) * 36) << (tenuta >> 20) << " MB for " << kRows << " rows";
  Value v;
  store.Read(kRows - 1, 0, &v);
  EXPECT_EQ(v.text(), "K" + std::to_string(10000000 + kRows - 1));
  store.Read(kRows - 1, 4, &v);
  EXPECT_EQ(v.integer(), static_cast<int64_t>((kRows - 1) % 1000));
}

}  // namespace
}  // namespace kyx::data
