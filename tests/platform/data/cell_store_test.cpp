// The cells of a store grown well past the heap: every cell reads back as written, after a text of
// megabytes, texts rewritten in place and rewritten longer, and a sort; and every value reads back
// whether its column holds one shared value or a value per row; a copy shares the cells of the
// columns neither side changed, and a sort gives its working space back.
#include "platform/data/cell_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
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
    if (r % 7 == 0) {
      ASSERT_TRUE(v.is_null()) << r;
    } else {
      ASSERT_EQ(v.real(), static_cast<double>(r) / 4) << r;
    }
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
  if (test::kMemoriaSottoControlli) GTEST_SKIP() << "the checks' shadow memory says nothing of what the store holds";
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


// A store and its copy: a change on either side, by every way a cell changes, is seen on that side
// only; the columns it did not touch still share their cells (a text read from both lies at one
// address), and the one it touched no longer does.
TEST(CellStoreCopy, AChangeOnEitherSideStaysOnItsSideAndTheOtherColumnsStayShared) {
  struct Caso {
    const char* nome;
    std::function<void(CellStore&)> cambia;  // changes column 1 only (or appends a row)
    bool aggiunge;
  };
  const std::vector<Caso> casi = {
      {"a text rewritten in place", [](CellStore& s) { s.Replace(3, 1, Value("b")); }, false},
      {"a text rewritten longer", [](CellStore& s) { s.Replace(3, 1, Value(std::string(40, 'z'))); }, false},
      {"a text becomes a number", [](CellStore& s) { s.Replace(3, 1, Value(int64_t{7})); }, false},
      {"a row rewritten", [](CellStore& s) { s.Replace(3, {Value("k3"), Value("y"), Value(3.0)}); }, false},
      {"a row appended", [](CellStore& s) { s.Append({Value("k9"), Value("x"), Value(9.0)}); }, true},
  };
  const auto riempi = [](CellStore& s) {
    s.Reset(3);
    for (int r = 0; r < 6; ++r) s.Append({Value("k" + std::to_string(r)), Value("text " + std::to_string(r)), Value(r * 1.5)});
  };
  for (const Caso& caso : casi) {
    for (const bool sulla_copia : {true, false}) {
      SCOPED_TRACE(std::string(caso.nome) + (sulla_copia ? ", on the copy" : ", on the original"));
      CellStore originale;
      riempi(originale);
      CellStore copia = originale.Copy();
      CellStore& cambiata = sulla_copia ? copia : originale;
      const CellStore& intatta = sulla_copia ? originale : copia;
      ASSERT_EQ(originale.TextAt(3, 1).data(), copia.TextAt(3, 1).data()) << "the copy shares the cells";
      (void)cambiata.Keys(1);  // keys built before the change go stale with it
      caso.cambia(cambiata);
      CellStore atteso;
      riempi(atteso);
      ASSERT_EQ(intatta.rows(), atteso.rows());
      Value a, b;
      for (size_t r = 0; r < atteso.rows(); ++r)
        for (size_t c = 0; c < 3; ++c) {
          intatta.Read(r, c, &a);
          atteso.Read(r, c, &b);
          EXPECT_EQ(a.kind(), b.kind()) << r << "," << c;
          EXPECT_TRUE(a == b) << r << "," << c;
        }
      EXPECT_EQ(cambiata.rows(), atteso.rows() + (caso.aggiunge ? 1 : 0));
      if (!caso.aggiunge) {
        cambiata.Read(3, 1, &a);
        EXPECT_FALSE(a == Value("text 3")) << "the change is seen where it was made";
        EXPECT_EQ(intatta.TextAt(0, 0).data(), cambiata.TextAt(0, 0).data()) << "an untouched column stays shared";
      }
      EXPECT_NE(intatta.TextAt(0, 1).data(), cambiata.TextAt(0, 1).data()) << "the changed column is copied";
      // The keys of the changed side are built anew from its own cells.
      std::vector<int> ordine = {0, 1, 2, 3, 4, 5};
      cambiata.Sort(&ordine, {SortKey{1, false}});
      EXPECT_EQ(ordine.size(), 6u);
    }
  }
}

// The original read on another thread, as the rows still to write are while the display copy made
// from them is changed on the window's thread: each side sees its own cells throughout.
TEST(CellStoreCopy, TheOriginalReadOnAnotherThreadWhileTheCopyChanges) {
  constexpr size_t kRows = 20000;
  CellStore originale;
  originale.Reset(2);
  for (size_t r = 0; r < kRows; ++r) originale.Append({Value(Text(r)), Value(static_cast<int64_t>(r))});
  CellStore copia = originale.Copy();
  size_t sbagliate = 0;
  std::thread lettore([&] {
    Value v;
    for (int giro = 0; giro < 3; ++giro)
      for (size_t r = 0; r < kRows; ++r) {
        originale.Read(r, 0, &v);
        sbagliate += v.text() != Text(r);
        originale.Read(r, 1, &v);
        sbagliate += v.integer() != static_cast<int64_t>(r);
      }
  });
  for (size_t r = 0; r < kRows; ++r) {
    copia.Replace(r, 0, Value("c" + std::to_string(r)));
    copia.Replace(r, 1, Value(-static_cast<int64_t>(r)));
  }
  lettore.join();
  EXPECT_EQ(sbagliate, 0u);
  Value v;
  copia.Read(kRows - 1, 0, &v);
  EXPECT_EQ(v.text(), "c" + std::to_string(kRows - 1));
}

// A copy read on another thread and let go there, as the rows written beside the window are, while
// the window's thread learns of it only through the store itself: its next change is made in
// place (no copy is left to share the column), and every read the other thread made comes before
// it. Nothing else orders the two threads here (the flag is read with no order, the thread is
// joined only at the end), so under the thread checker (tools/tsan.sh) the hand-off between the
// copy letting go and the change is all that keeps this from being reported as a race.
TEST(CellStoreCopy, ACopyLetGoOnAnotherThreadLeavesTheColumnToChangeInPlace) {
  constexpr size_t kRows = 5000;
  CellStore originale;
  originale.Reset(2);
  for (size_t r = 0; r < kRows; ++r) originale.Append({Value(Text(r)), Value(static_cast<int64_t>(r))});
  size_t sbagliate = 0;
  std::atomic<bool> lasciata{false};
  std::thread lettore([copia = originale.Copy(), &sbagliate, &lasciata]() mutable {
    Value v;
    for (size_t r = 0; r < kRows; ++r) {
      copia.Read(r, 0, &v);
      sbagliate += v.text() != Text(r);
      copia.Read(r, 1, &v);
      sbagliate += v.integer() != static_cast<int64_t>(r);
    }
    copia = CellStore();
    lasciata.store(true, std::memory_order_relaxed);
  });
  while (!lasciata.load(std::memory_order_relaxed)) std::this_thread::yield();
  // Each text takes its row's number, which fits in its own bytes; the numbers change sign.
  const char* prima = originale.TextAt(100, 0).data();
  for (size_t r = 0; r < kRows; ++r) {
    originale.Replace(r, 0, Value(std::to_string(r)));
    originale.Replace(r, 1, Value(-static_cast<int64_t>(r)));
  }
  EXPECT_EQ(originale.TextAt(100, 0).data(), prima) << "the column was copied though nothing shared it";
  lettore.join();
  EXPECT_EQ(sbagliate, 0u);
  Value v;
  for (const size_t r : {size_t{0}, size_t{100}, kRows - 1}) {
    originale.Read(r, 0, &v);
    EXPECT_EQ(v.text(), std::to_string(r));
    originale.Read(r, 1, &v);
    EXPECT_EQ(v.integer(), -static_cast<int64_t>(r));
  }
}

// A column lives while some store holds it: a copy shares its columns (none more live), a change
// gives the changed side a column of its own, and each column is freed when the last store that
// holds it lets it go, whether that is the original or the copy, by going, by a Reset or by being
// assigned another store.
TEST(CellStoreCopy, AColumnIsFreedWhenTheLastStoreHoldingItLetsGo) {
  const size_t fuori = CellStore::LiveColumns();  // columns of stores this test does not make
  const auto vive = [&] { return CellStore::LiveColumns() - fuori; };
  auto originale = std::make_unique<CellStore>();
  originale->Reset(3);
  for (int r = 0; r < 4; ++r) originale->Append({Value("k" + std::to_string(r)), Value(r * 1.5), Value(int64_t{r})});
  ASSERT_EQ(vive(), 3u);
  auto copia = std::make_unique<CellStore>(originale->Copy());
  EXPECT_EQ(vive(), 3u) << "a copy shares its columns";
  copia->Replace(2, 1, Value(-1.0));
  EXPECT_EQ(vive(), 4u) << "the changed column is the copy's own";
  *copia = CellStore();
  EXPECT_EQ(vive(), 3u) << "the copy's own column goes with it; the shared ones stay";
  copia = std::make_unique<CellStore>(originale->Copy());
  originale.reset();
  EXPECT_EQ(vive(), 3u) << "the copy still holds every column";
  Value v;
  copia->Read(3, 0, &v);
  EXPECT_EQ(v.text(), "k3");
  copia->Reset(2);
  EXPECT_EQ(vive(), 2u) << "a Reset lets the old columns go";
  copia.reset();
  EXPECT_EQ(vive(), 0u);
}

// A sort works in two arrays of row numbers (4 bytes a row each, where keyed rows took 16), which go
// back when it ends; a text column's keys are ranked first, in working space of their own (two row
// numbers a text, the words compared held in the keys themselves) that goes back before the sort
// takes its arrays. At its height a sort holds its column's order keys (8 bytes a row) and the
// larger of the two, and what it leaves resident is the keys. Ranked in 16-byte keyed rows, the
// texts took 48 bytes a row at the height.
TEST(CellStoreSort, TheWorkingSpaceIsSmallAndGoesBackWhenTheSortEnds) {
  constexpr size_t kRows = 1000000;
  if (test::kMemoriaSottoControlli) GTEST_SKIP() << "the checks' shadow memory says nothing of what the store holds";
  if (test::MemoriaResidente() < 0) GTEST_SKIP() << "the system does not tell its memory";
  const struct {
    const char* what;
    bool texts;
    int64_t height;  // bytes a row at the sort's height
  } casi[] = {{"numbers", false, 28}, {"texts", true, 30}};
  for (const auto& c : casi) {
    SCOPED_TRACE(c.what);
    CellStore store;
    store.Reset(1);
    for (size_t r = 0; r < kRows; ++r) {
      const auto v = static_cast<int64_t>((r * 7919) % kRows);
      store.Append({c.texts ? Value("c" + std::to_string(10000000 + v)) : Value(v)});
    }
    std::vector<int> ordine(kRows);
    for (size_t r = 0; r < kRows; ++r) ordine[r] = static_cast<int>(r);
    const int64_t prima = test::MemoriaResidente();
    test::PiccoOsservato osservato;
    store.Sort(&ordine, {SortKey{0, false}});
    const int64_t picco = osservato.Fine();
    const int64_t tenuta = test::MemoriaResidente() - prima;
    EXPECT_LT(picco, static_cast<int64_t>(kRows) * c.height) << (picco >> 20) << " MB at the sort's height";
    EXPECT_LT(tenuta, static_cast<int64_t>(kRows) * 20) << (tenuta >> 20) << " MB held after the sort";
    Value a, b;
    for (size_t i = 1; i < kRows; i += 997) {
      store.Read(static_cast<size_t>(ordine[i - 1]), 0, &a);
      store.Read(static_cast<size_t>(ordine[i]), 0, &b);
      if (c.texts) {
        ASSERT_LT(a.text(), b.text());
      } else {
        ASSERT_LT(a.integer(), b.integer());
      }
    }
  }
}

}  // namespace
}  // namespace kyx::data
