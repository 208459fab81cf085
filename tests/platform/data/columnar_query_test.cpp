// The columnar copy of a data-set table against SQLite itself: random filters and layouts of the
// engine's query shapes give the same rows, in the same order, with the same Nulls, under the JET
// collation (case, trailing blanks, accented letters); a copy never answers from stale data; texts
// outside the grammar are left to SQLite.
#include "platform/data/columnar_query.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/catalog.h"
#include "platform/data/collation.h"
#include "platform/data/columnar_cache.h"
#include "platform/data/compaction.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/static_recordset.h"
#include "platform/host/threads.h"
#include "tests/support/memoria.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

using Rows = std::vector<std::vector<Value>>;

class ColumnarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ColumnarCache::Clear();
    ASSERT_TRUE(cn.Open(path, OpenMode::kCreate).ok());
    ASSERT_TRUE(Catalog(cn)
                    .CreateTable("KYX_D0_00F_S1", {Int32Field("IDX"), TextField("K_001", 6), TextField("K_002", 6),
                                                   TextField("K_003", 2), DoubleField("V_001_01"),
                                                   DoubleField("V_001_02")})
                    .ok());
  }
  void TearDown() override {
    ColumnarCache::Clear();
    ColumnarCache::SetRowsPerPart(250000);
    ColumnarCache::SetKeptBytes(0);
    host::FailNextThreadStarts(0);
  }

  void Insert(int idx, const Value& a, const Value& b, const Value& c, const Value& v1, const Value& v2) {
    std::unique_ptr<Statement> st;
    ASSERT_TRUE(cn.Prepare("INSERT INTO KYX_D0_00F_S1 VALUES (?,?,?,?,?,?)", &st).ok());
    const Value vals[] = {Value(idx), a, b, c, v1, v2};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(st->Bind(i + 1, vals[i]).ok());
    ASSERT_TRUE(st->Run().ok());
  }

  static Rows FromSqlite(Connection& c, const std::string& sql) {
    StaticRecordset rs;
    const Status s = rs.Open(c, sql);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.ToString();
    Rows rows;
    if (rs.RecordCount() > 0 && rs.MoveFirst().ok()) {
      for (; !rs.AfterLast(); (void)rs.MoveNext()) {
        std::vector<Value> r;
        for (int i = 0; i < rs.FieldCount(); ++i) r.push_back(rs.Field(i));
        rows.push_back(r);
      }
    }
    return rows;
  }

  // Equal to the bit and the byte: the same kinds, numbers of the same bits (so added in the same
  // order), texts of the same bytes (a group spelt as its first row spells it), Null only
  // against Null.
  static void ExpectSame(const Rows& ours, const Rows& theirs, const std::string& sql) {
    ASSERT_EQ(ours.size(), theirs.size()) << sql;
    for (size_t r = 0; r < ours.size(); ++r) {
      ASSERT_EQ(ours[r].size(), theirs[r].size()) << sql;
      for (size_t i = 0; i < ours[r].size(); ++i) {
        const Value& a = ours[r][i];
        const Value& b = theirs[r][i];
        ASSERT_EQ(a.kind(), b.kind()) << sql << " row " << r << " item " << i;
        if (a.kind() == Value::Kind::Double) {
          uint64_t x = 0, y = 0;
          const double da = a.real(), db = b.real();
          std::memcpy(&x, &da, sizeof x);
          std::memcpy(&y, &db, sizeof y);
          ASSERT_EQ(x, y) << sql << " row " << r << " item " << i << ": " << da << " / " << db;
        } else if (a.kind() == Value::Kind::Integer) {
          ASSERT_EQ(a.integer(), b.integer()) << sql << " row " << r << " item " << i;
        } else if (a.kind() == Value::Kind::Decimal) {
          ASSERT_EQ(a.thousandths(), b.thousandths()) << sql << " row " << r << " item " << i;
        } else if (a.kind() == Value::Kind::Text) {
          ASSERT_EQ(a.text(), b.text()) << sql << " row " << r << " item " << i;
        }
      }
    }
  }

  // Each text answered from the copy as SQLite answers it on the table.
  void ExpectSqlitesRows(std::initializer_list<const char*> sqls) {
    for (const char* sql : sqls) {
      Rows ours;
      ASSERT_TRUE(AnswerFromColumnarCache(cn, sql, &ours)) << sql;
      ExpectSame(ours, FromSqlite(cn, sql), sql);
    }
  }

  // A build of the copy of KYX_D0_00F_S1 whose progress says stop while the merge is held at its
  // `stop_at`-th ask (from 1; 0: never): the merge waits there until the progress has said stop
  // and been asked once more (the build takes the stop in between), so that the stop lands there
  // whatever the speed of the machine.
  struct Fermata {
    Status status;
    std::shared_ptr<const ColumnarTable> copy;
    size_t reached = 0;  // the merge's asks
    bool taken = false;  // the stop was taken in while the merge waited
  };
  Fermata BuildStoppingAtMergeAsk(size_t stop_at) {
    Fermata f;
    std::mutex mu;
    std::condition_variable cv;
    bool held = false, told = false;
    ColumnarCache::SetMergeHoldForTest([&] {
      std::unique_lock<std::mutex> lock(mu);
      if (++f.reached != stop_at) return;
      held = true;
      cv.wait_for(lock, std::chrono::seconds(30), [&] { return f.taken; });
    });
    f.status = BuildColumnarTable(cn, "KYX_D0_00F_S1", &f.copy, [&](int64_t, int64_t) {
      std::lock_guard<std::mutex> lock(mu);
      if (!held) return true;
      // The stop is told once; the build takes it in before it tells its progress again.
      if (told) {
        f.taken = true;
        cv.notify_all();
      }
      told = true;
      return false;
    });
    ColumnarCache::SetMergeHoldForTest(nullptr);
    return f;
  }

  test::TempDir dir;
  std::string path = dir.file("KYX_2.MDB");
  SqliteConnection cn;
};

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

TEST_F(ColumnarTest, RandomQueriesOfTheEngineGiveSqlitesRows) {
  // Codes that the collation groups together or orders around accents, trailing blanks and case;
  // Null keys and values too.
  const std::vector<std::vector<std::string>> codes = {
      {"NORD", "nord", "Nord ", "SUD", "EST", "\xC9ST", "\xE9st", "O'V"},
      {"A01", "a01", "A02", "B10", "b10  ", "C3", "\xC0" "X"},
      {"01", "02", "03", "10", "11"}};
  std::mt19937 rng(12345);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= 3000; ++i) {
    Value k[3];
    for (int c = 0; c < 3; ++c) k[c] = pick(40) == 0 ? Value::Null() : Value(codes[c][pick(codes[c].size())]);
    const Value v1 = pick(30) == 0 ? Value::Null() : Value(static_cast<double>(pick(100000)) / 100.0);
    const Value v2 = pick(30) == 0 ? Value::Null() : Value(static_cast<double>(pick(1000)) - 300.0);
    Insert(i, k[0], k[1], k[2], v1, v2);
  }
  ASSERT_TRUE(cn.Commit().ok());
  // Read in four parts on connections of their own, whose dictionaries are merged.
  ColumnarCache::SetRowsPerPart(700);

  const std::vector<std::string> literals = {"NORD", "nord ", "\xE9ST", "A01", "b10", "02", "ZZZ", "O'V", "C", "A"};
  auto condition = [&](int key) {
    const std::string col = "k_00" + std::to_string(key + 1);
    auto list = [&] {
      std::string l;
      const size_t n = 1 + pick(3);
      for (size_t i = 0; i < n; ++i) l += (i ? "," : "") + Quote(pick(2) ? codes[static_cast<size_t>(key)][pick(codes[static_cast<size_t>(key)].size())] : literals[pick(literals.size())]);
      return l;
    };
    auto between = [&] {
      std::string a = literals[pick(literals.size())], b = literals[pick(literals.size())];
      return col + " between " + Quote(a) + " and " + Quote(b);
    };
    switch (pick(4)) {
      case 0: return "(" + col + " in(" + list() + "))";
      case 1: return "(" + col + " not in(" + list() + "))";
      case 2: return "((" + col + " in(" + list() + ") or " + between() + "))";
      default: return "((" + between() + ") and " + col + " not in(" + list() + "))";
    }
  };
  for (int round = 0; round < 300; ++round) {
    // Row levels: up to three keys in some order, maybe the slot placeholder among them.
    std::vector<int> keys = {0, 1, 2};
    std::shuffle(keys.begin(), keys.end(), rng);
    keys.resize(pick(4));
    std::string select, group;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string col = "k_00" + std::to_string(keys[i] + 1);
      if (i == 1 && pick(3) == 0) select += "'ii',";
      select += col + ",";
      group += (group.empty() ? "" : ",") + col;
    }
    const bool only_keys = !keys.empty() && pick(5) == 0;  // a key element's query
    std::string items;
    if (only_keys) {
      items = select.substr(0, select.size() - 1);
    } else {
      items = select + (pick(2) ? "sum(V_001_01+V_001_02)" : "sum(V_001_01), sum(V_001_02),  0  ");
      if (pick(3) == 0) items += ",'\xBF\xBF'";
    }
    std::string where;
    for (int key = 0; key < 3; ++key)
      if (pick(3) == 0) where += (where.empty() ? "where " : " and ") + condition(key);
    const std::string head = only_keys ? "Select " : pick(2) ? "SELECT " : "sELECT ";
    std::string sql = head + items + " FROM KYX_D0_00F_S1 " + where + (group.empty() ? "" : " group by " + group);
    if (keys.size() == 1 && pick(2)) sql += " order by " + group;
    Rows ours;
    ASSERT_TRUE(AnswerFromColumnarCache(cn, sql, &ours)) << sql;
    ExpectSame(ours, FromSqlite(cn, sql), sql);
  }
}

TEST_F(ColumnarTest, ManyGroupsAndGapsBetweenRowsGiveSqlitesRows) {
  // Over a million possible groups (kept in a hash rather than in place), and rows deleted here
  // and there so that the parallel ranges hold different numbers of rows.
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= 2400; ++i) {
    const std::string a = "A" + std::to_string(i % 1200), b = "b" + std::to_string((i * 7) % 1100);
    Insert(i, Value(a), Value(b), i % 5 ? Value(std::to_string(i % 3)) : Value::Null(), Value(i * 0.25),
           i % 11 ? Value(1.0) : Value::Null());
  }
  ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S1 WHERE IDX BETWEEN 100 AND 700 OR IDX % 13 = 0").ok());
  ASSERT_TRUE(cn.Commit().ok());
  ColumnarCache::SetRowsPerPart(400);
  ExpectSqlitesRows({
      "SELECT k_001,k_002,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S1 group by k_001,k_002",
      "sELECT k_002,k_001,k_003,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S1 where k_003 not in('1') "
      "group by k_002,k_001,k_003",
      "SELECT k_003,sum(V_001_02) FROM KYX_D0_00F_S1 group by k_003 order by k_003",
      "SELECT sum(V_001_01) FROM KYX_D0_00F_S1 where k_001 in('nothing')",
  });
}

// Row ids at the ends of what SQLite allows: the ranges the table is read in are bounded without
// overflow, and every row is read (the last range once read nothing, its bound wrapped negative).
TEST_F(ColumnarTest, RowIdsUpToTheLargestOneAreAllRead) {
  struct Caso {
    const char* nome;
    std::vector<int64_t> rowid;
  };
  const Caso casi[] = {
      {"largest id", {1, 2, 3, 9223372036854775807LL}},
      {"from 0 to the largest", {0, 1, 2, 9223372036854775807LL}},
      {"near the largest", {9223372036854775800LL, 9223372036854775801LL, 9223372036854775806LL,
                            9223372036854775807LL}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ColumnarCache::Clear();
    ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S1").ok());
    for (size_t r = 0; r < c.rowid.size(); ++r) {
      ASSERT_TRUE(cn.Execute("INSERT INTO KYX_D0_00F_S1 (rowid, IDX, K_001, K_002, K_003, V_001_01, V_001_02) VALUES (" +
                             std::to_string(c.rowid[r]) + ", 1, '" + (r % 2 ? "B" : "A") + "', 'x', 'y', " +
                             std::to_string(r + 1) + ", 0)")
                      .ok());
    }
    ColumnarCache::SetRowsPerPart(1);
    ExpectSqlitesRows({"SELECT k_001,sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001"});
  }
}

// Value columns of exact decimals (numeric(17,3)): amounts of two and three places up to 17
// digits, rows that net to 0.001, negative zeros. The copy sums them exactly, as SQLite sums their
// thousandths, and gives decimals back; where 64 bits of thousandths overflow on the way, the copy
// still gives the exact sum; a sum that ends beyond them fails the query, as SQLite fails it.
TEST_F(ColumnarTest, DecimalColumnsAreSummedExactly) {
  ASSERT_TRUE(Catalog(cn)
                  .CreateTable("KYX_D0_00F_S2", {Int32Field("IDX"), TextField("K_001", 6), NumericField("V_001_01"),
                                                 NumericField("V_001_02")})
                  .ok());
  std::unique_ptr<Statement> st;
  ASSERT_TRUE(cn.Prepare("INSERT INTO KYX_D0_00F_S2 VALUES (1,?,?,?)", &st).ok());
  const auto riga = [&](const char* k, const Value& a, const Value& b) {
    ASSERT_TRUE(st->Bind(1, Value(k)).ok());
    ASSERT_TRUE(st->Bind(2, a).ok());
    ASSERT_TRUE(st->Bind(3, b).ok());
    ASSERT_TRUE(st->Run().ok());
  };
  const int64_t kMax = 99'999'999'999'999'999;
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 0; i < 3000; ++i) riga("A", Value::Decimal(123456789012345 + i * 7), Value::Decimal(-(i % 1000) * 10));
  riga("B", Value::Decimal(100101), Value::Decimal(0));
  riga("B", Value::Decimal(-100100), Value());
  riga("C", Value::Decimal(kMax), Value::Decimal(-0));
  riga("C", Value::Decimal(-kMax), Value::Decimal(9007199254740996));
  riga("D", Value(), Value());
  ASSERT_TRUE(cn.Commit().ok());
  ColumnarCache::SetRowsPerPart(700);
  ExpectSqlitesRows({"SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2 group by k_001",
                     "SELECT k_001,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S2 where k_001 in('B','C') group by k_001",
                     "SELECT sum(V_001_01) FROM KYX_D0_00F_S2"});
  Rows ours;
  ASSERT_TRUE(AnswerFromColumnarCache(cn, "SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2 group by k_001", &ours));
  ASSERT_EQ(ours.size(), 4u);
  EXPECT_EQ(ours[1][1], Value::Decimal(1)) << "two amounts that net to 0.001";
  EXPECT_EQ(ours[2][1], Value::Decimal(0));
  EXPECT_EQ(ours[2][2], Value::Decimal(9007199254740996));
  EXPECT_TRUE(ours[3][1].is_null());

  // 200 rows of the largest amount, then as many of its opposite: beyond 64 bits on the way.
  ASSERT_TRUE(cn.BeginTransaction().ok());
  ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S2").ok());
  for (int i = 0; i < 200; ++i) riga("E", Value::Decimal(kMax), Value::Decimal(1));
  for (int i = 0; i < 200; ++i) riga("E", Value::Decimal(-kMax), Value::Decimal(1));
  ASSERT_TRUE(cn.Commit().ok());
  ASSERT_TRUE(AnswerFromColumnarCache(cn, "SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2 group by k_001", &ours));
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0][1], Value::Decimal(0));
  EXPECT_EQ(ours[0][2], Value::Decimal(400));

  // A group whose sum ends beyond 64 bits: SQLite stops the query with "integer overflow", and so
  // does the copy, before any row; asked without room for the failure, it leaves the text to the
  // connection.
  ASSERT_TRUE(cn.BeginTransaction().ok());
  ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S2 WHERE V_001_01 < 0").ok());
  riga("A", Value::Decimal(5), Value::Decimal(5));
  ASSERT_TRUE(cn.Commit().ok());
  const std::string sql = "SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2 group by k_001";
  StaticRecordset sqlite;
  const Status di_sqlite = sqlite.Open(cn, sql);
  ASSERT_FALSE(di_sqlite.ok());
  EXPECT_NE(di_sqlite.description().find("integer overflow"), std::string::npos) << di_sqlite.ToString();
  Status fallita;
  int righe = 0;
  EXPECT_TRUE(AnswerFromColumnarCache(cn, sql, [&](const std::vector<Value>&) { ++righe; }, {}, &fallita));
  EXPECT_EQ(fallita.description(), di_sqlite.description());
  EXPECT_EQ(fallita.number(), di_sqlite.number());
  EXPECT_EQ(righe, 0) << "no row of a failed query";
  EXPECT_FALSE(AnswerFromColumnarCache(cn, sql, &ours));
}

// Exact amounts that fit 32 bits of thousandths (up to 2,147,483.647) are kept in four bytes a
// row, as the same amounts in doubles of whole hundredths are: the copy of a data set of exact
// columns is kept between runs wherever the copy of its doubles is (DropLarge), instead of being
// read again from the file by every run. A range with one amount past 32 bits keeps its own
// amounts in 64 bits; every sum stays exact, as SQLite gives it.
TEST_F(ColumnarTest, ExactAmountsThatFitTakeNoMoreMemoryThanDoubles) {
  ASSERT_TRUE(Catalog(cn)
                  .CreateTable("KYX_D0_00F_S2", {Int32Field("IDX"), TextField("K_001", 6), TextField("K_002", 6),
                                                 TextField("K_003", 2), NumericField("V_001_01"),
                                                 NumericField("V_001_02")})
                  .ok());
  std::unique_ptr<Statement> doppi, esatti;
  ASSERT_TRUE(cn.Prepare("INSERT INTO KYX_D0_00F_S1 VALUES (?,?,?,?,?,?)", &doppi).ok());
  ASSERT_TRUE(cn.Prepare("INSERT INTO KYX_D0_00F_S2 VALUES (?,?,?,?,?,?)", &esatti).ok());
  constexpr int kRighe = 8000;
  // Column V_001_01: amounts of cents up to 999.99, and at rows 3000 and 3001 the largest and the
  // smallest that 32 bits of thousandths hold. Column V_001_02: the same cents, but for one amount
  // of 17 digits in the third of four ranges of rows.
  const auto millesimi = [](int i, int colonna) -> int64_t {
    if (colonna == 1 && i == 3000) return INT32_MAX;
    if (colonna == 1 && i == 3001) return INT32_MIN;
    if (colonna == 2 && i == 5000) return 99'999'999'999'999'999;
    return (static_cast<int64_t>(i) * 7919 % 199999 - 99999) * 10;
  };
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= kRighe; ++i) {
    const Value chiavi[] = {Value(i), Value("A" + std::to_string(i % 7)), Value("B" + std::to_string(i % 300)),
                            Value(std::to_string(i % 12))};
    for (int c = 0; c < 4; ++c) {
      ASSERT_TRUE(doppi->Bind(c + 1, chiavi[c]).ok());
      ASSERT_TRUE(esatti->Bind(c + 1, chiavi[c]).ok());
    }
    for (int c = 1; c <= 2; ++c) {
      const int64_t m = millesimi(i, c);
      // The doubles: the same amounts where they are cents, else any cents (only their size counts).
      ASSERT_TRUE(doppi->Bind(4 + c, Value(m % 10 == 0 ? m / 1000.0 : 1.25)).ok());
      ASSERT_TRUE(esatti->Bind(4 + c, Value::Decimal(m)).ok());
    }
    ASSERT_TRUE(doppi->Run().ok());
    ASSERT_TRUE(esatti->Run().ok());
  }
  ASSERT_TRUE(cn.Commit().ok());
  doppi.reset();
  esatti.reset();
  ColumnarCache::SetRowsPerPart(2000);

  const auto d = ColumnarCache::Get(cn, "KYX_D0_00F_S1");
  const auto e = ColumnarCache::Get(cn, "KYX_D0_00F_S2");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  // One column of 64-bit amounts is 8,000 x 4 bytes more than the doubles' copy: no more than
  // that, where each exact column took 8 bytes a row.
  EXPECT_LE(e->MemoryBytes(), d->MemoryBytes() + kRighe * 4 + 1024) << d->MemoryBytes();
  // Kept bytes that hold the doubles' copy hold the exact one without its 17-digit amount.
  ColumnarCache::SetKeptBytes(d->MemoryBytes() + kRighe * 4 + 1024);
  ColumnarCache::DropLarge();
  bool built = true;
  EXPECT_NE(ColumnarCache::Get(cn, "KYX_D0_00F_S2", &built), nullptr);
  EXPECT_FALSE(built) << "the exact copy is kept for the next run";

  // The amounts, summed exactly as SQLite sums them: every range, the one past 32 bits, the groups
  // of the bounds.
  ExpectSqlitesRows({"SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2 group by k_001",
                     "SELECT k_002,k_003,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S2 group by k_002,k_003",
                     "SELECT sum(V_001_01) FROM KYX_D0_00F_S2 where k_002 in('B0','B1')"});
  Rows ours;
  ASSERT_TRUE(AnswerFromColumnarCache(cn, "SELECT sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S2", &ours));
  __int128 uno = 0, due = 0;
  for (int i = 1; i <= kRighe; ++i) {
    uno += millesimi(i, 1);
    due += millesimi(i, 2);
  }
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0][0], Value::Decimal(static_cast<int64_t>(uno)));
  EXPECT_EQ(ours[0][1], Value::Decimal(static_cast<int64_t>(due)));
}

// An exact amount just past either end of 32 bits of thousandths (-2,147,483.649, a credit note,
// and 2,147,483.648) is kept whole, in 64 bits; the amounts on the ends (-2,147,483.648 and
// 2,147,483.647) are kept in 32. Each is the first amount of its range that decides (after a
// small one, twice in its own group); the sums are the ones worked out here, and SQLite's.
TEST_F(ColumnarTest, ExactAmountsJustPastEitherEndOf32BitsAreKeptWhole) {
  ASSERT_TRUE(Catalog(cn).CreateTable("KYX_D0_00F_S2", {Int32Field("IDX"), TextField("K_001", 6), NumericField("V_001_01")}).ok());
  const std::string gruppi = "SELECT k_001,sum(V_001_01) FROM KYX_D0_00F_S2 group by k_001";
  const std::string tutto = "SELECT sum(V_001_01) FROM KYX_D0_00F_S2";
  for (const int64_t bordo : {int64_t{INT32_MIN} - 1, int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{INT32_MAX} + 1}) {
    SCOPED_TRACE(bordo);
    ColumnarCache::Clear();
    ASSERT_TRUE(cn.BeginTransaction().ok());
    ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S2").ok());
    std::unique_ptr<Statement> st;
    ASSERT_TRUE(cn.Prepare("INSERT INTO KYX_D0_00F_S2 VALUES (1,?,?)", &st).ok());
    for (const auto& [chiave, millesimi] : {std::pair{"A", int64_t{1250}}, std::pair{"B", bordo},
                                           std::pair{"A", int64_t{-500}}, std::pair{"B", bordo}}) {
      ASSERT_TRUE(st->Bind(1, Value(chiave)).ok());
      ASSERT_TRUE(st->Bind(2, Value::Decimal(millesimi)).ok());
      ASSERT_TRUE(st->Run().ok());
    }
    st.reset();
    ASSERT_TRUE(cn.Commit().ok());
    Rows ours;
    ASSERT_TRUE(AnswerFromColumnarCache(cn, gruppi, &ours));
    EXPECT_EQ(ours, (Rows{{Value("A"), Value::Decimal(750)}, {Value("B"), Value::Decimal(2 * bordo)}}));
    ASSERT_TRUE(AnswerFromColumnarCache(cn, tutto, &ours));
    EXPECT_EQ(ours, (Rows{{Value::Decimal(750 + 2 * bordo)}}));
    ExpectSqlitesRows({gruppi.c_str(), tutto.c_str()});
  }
}

TEST_F(ColumnarTest, KeysOfManyCodesAndValuesOfAnyDigitsGiveSqlitesRows) {
  // A key of more codes than two bytes number, one of more than one byte numbers, one of a few;
  // a value column of hundredths but for one value far into its last range (the whole column
  // stays in doubles then), one of whole numbers in its first range and into the second, then
  // hundredths, with Nulls, negative too.
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
                         "INSERT INTO KYX_D0_00F_S1 SELECT i, 'C' || i, 'a' || (i % 300), CAST(i % 7 AS TEXT), "
                         "CASE WHEN i = 65000 THEN 1.0 / 3.0 ELSE ((i * 37) % 100000) / 100.0 END, "
                         "CASE WHEN i % 97 THEN CASE WHEN i <= 23400 THEN i % 50 - 20 "
                         "ELSE (i % 5000 - 2000) / 100.0 END END FROM n")
                  .ok());
  // Read in three ranges, whose own numbers need two bytes a row where the copy's need four, and
  // in one, whose numbers grow from one byte a row to two and then four as it reads.
  for (const int64_t per_part : {int64_t{20000}, int64_t{1} << 40}) {
    SCOPED_TRACE(per_part);
    ColumnarCache::Clear();
    ColumnarCache::SetRowsPerPart(per_part);
    ExpectSqlitesRows({
        "SELECT k_001,sum(V_001_01),sum(V_001_02) FROM KYX_D0_00F_S1 where k_003 in('1','2') group by k_001",
        "SELECT k_002,k_003,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S1 where k_001 between 'C1' and 'C5' "
        "group by k_002,k_003",
        "SELECT k_003,sum(V_001_02) FROM KYX_D0_00F_S1 group by k_003 order by k_003",
        "SELECT k_002,sum(V_001_01) FROM KYX_D0_00F_S1 where k_002 not in('a1','A2') group by k_002",
        "SELECT k_001,k_002,sum(V_001_01) FROM KYX_D0_00F_S1 where k_001 in('C1','C256','C65536','C70000') "
        "group by k_001,k_002",
    });
    const auto t = ColumnarCache::Get(cn, "KYX_D0_00F_S1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->keys[0].codes.width(), 4);
    EXPECT_EQ(t->keys[1].codes.width(), 2);
    EXPECT_EQ(t->keys[2].codes.width(), 1);
    EXPECT_TRUE(t->values[0].scaled.empty());
    EXPECT_FALSE(t->values[1].scaled.empty());
  }
}

TEST_F(ColumnarTest, ACopyTakesTheBytesItsCodesAndValuesNeed) {
  // Keys of 20, 1,000 and 7 codes, a value column of hundredths and one of whole numbers: a code
  // takes one or two bytes a row, a value four, not four and eight.
  constexpr int kRighe = 20000;
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= kRighe; ++i)
    Insert(i, Value("A" + std::to_string(i % 20)), Value("B" + std::to_string(i % 1000)), Value(std::to_string(i % 7)),
           Value(static_cast<double>(i % 12345) / 100.0), Value(static_cast<double>(i % 50)));
  ASSERT_TRUE(cn.Commit().ok());
  std::shared_ptr<const ColumnarTable> t;
  ASSERT_TRUE(BuildColumnarTable(cn, "KYX_D0_00F_S1", &t).ok());
  ASSERT_EQ(t->rows, kRighe);
  // 1 + 2 + 1 bytes of codes and 4 + 4 of values a row, and the texts of the codes.
  EXPECT_LE(t->MemoryBytes(), size_t{kRighe} * 12 + 64 * 1024);
  EXPECT_EQ(t->values[0][2], 0.03);  // the row of 3
  EXPECT_EQ(t->keys[1].texts[t->keys[1].codes[998]], "B999");
}

TEST_F(ColumnarTest, TheReadHoldsEachRowsCodesInTheBytesItsRangeNeeds) {
  // Twenty-four keys of a few codes each over a million rows, read in four ranges: while they are read,
  // each code takes the one byte its range's numbers need, not four (96 MB), beside the values'
  // four bytes a row and the readers' page caches.
  constexpr int kRighe = 1000000, kChiavi = 24;
  if (test::kMemoriaSottoControlli) GTEST_SKIP() << "the checks' shadow memory says nothing of what the copy holds";
  std::string valori;
  std::vector<FieldInfo> campi;
  for (int k = 1; k <= kChiavi; ++k) {
    const std::string nome = "K_0" + std::to_string(10 + k);
    campi.push_back(TextField(nome, 6));
    valori += "'c' || (i % " + std::to_string(3 + k) + "), ";
  }
  campi.push_back(DoubleField("V_001_01"));
  ASSERT_TRUE(Catalog(cn).CreateTable("KYX_D0_00F_S2", campi).ok());
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(kRighe) + ") INSERT INTO KYX_D0_00F_S2 SELECT " + valori + "i % 100 FROM n")
                  .ok());
  // The writing connection's cache goes, and what it held goes back to the system.
  cn.Close();
  ASSERT_TRUE(cn.Open(path).ok());
  ::malloc_trim(0);
  if (test::MemoriaResidente() < 0) GTEST_SKIP() << "the system does not tell its memory";
  test::PiccoOsservato osservato;
  std::shared_ptr<const ColumnarTable> t;
  const Status s = BuildColumnarTable(cn, "KYX_D0_00F_S2", &t);
  const int64_t picco = osservato.Fine();
  ASSERT_TRUE(s.ok()) << s.ToString();
  ASSERT_EQ(t->rows, kRighe);
  EXPECT_EQ(t->keys[kChiavi - 1].texts[t->keys[kChiavi - 1].codes[kRighe - 1]], "c" + std::to_string(kRighe % (3 + kChiavi)));
  EXPECT_LT(picco, int64_t{kRighe} * 72) << (picco >> 20) << " MB at the peak for " << kRighe << " rows";
}

TEST_F(ColumnarTest, AnAnswerWithProgressCountsTheRowsReadAndScanned) {
  // A copy read in several ranges, on threads of their own while the caller hears the progress.
  constexpr int kRighe = 3000;
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= kRighe; ++i)
    Insert(i, Value("A" + std::to_string(i % 700)), Value("b"), Value("1"), Value(i * 0.5), Value(1.0));
  ASSERT_TRUE(cn.Commit().ok());
  ColumnarCache::SetRowsPerPart(500);
  const std::string sql = "SELECT k_001,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S1 group by k_001";
  for (const int64_t letture : {2, 1}) {  // built now: read and scanned; then only scanned
    Rows ours;
    std::vector<std::pair<int64_t, int64_t>> progressi;
    ASSERT_TRUE(AnswerFromColumnarCache(
        cn, sql, [&](const std::vector<Value>& row) { ours.push_back(row); },
        [&](int64_t done, int64_t total) {
          // The registry is free meanwhile: the window's events may ask it.
          EXPECT_TRUE(ColumnarCache::Enabled());
          progressi.emplace_back(done, total);
          return true;
        }));
    ExpectSame(ours, FromSqlite(cn, sql), sql);
    ASSERT_FALSE(progressi.empty());
    EXPECT_EQ(progressi.back(), std::make_pair(letture * kRighe, letture * kRighe));
    for (size_t i = 1; i < progressi.size(); ++i) EXPECT_LE(progressi[i - 1].first, progressi[i].first);
  }
}

// A progress that says stop (the user closed the program) ends the work at its next block: the
// answer is refused, no rows or only the rows of the blocks handed out before are given, a copy
// whose reading was stopped is not kept, and is read whole by the next answer.
TEST_F(ColumnarTest, AProgressThatSaysStopEndsTheReadTheScanAndTheRowsHandedOutAtTheirNextBlock) {
  constexpr int kRighe = 150000;  // three blocks of the scan
  constexpr int kGruppi = 100000;  // more rows in the answer than one block
  // Made by SQLite itself: the same rows as inserted one by one, without a statement for each.
  ASSERT_TRUE(cn.Execute("INSERT INTO KYX_D0_00F_S1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < " + std::to_string(kRighe) + ") SELECT i, 'A' || (i % " + std::to_string(kGruppi) +
                         "), 'b', '1', i * 0.5, 1.0 FROM n")
                  .ok());
  ASSERT_EQ(FromSqlite(cn, "SELECT count(*), count(DISTINCT k_001), sum(V_001_01) FROM KYX_D0_00F_S1"),
            (Rows{{Value(kRighe), Value(kGruppi), Value(0.5 * kRighe * (kRighe + 1) / 2)}}));
  ColumnarCache::SetRowsPerPart(40000);
  const std::string sql = "SELECT k_001,sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001";
  struct Case {
    const char* what;
    int stop_at;        // the call of the progress that says stop (0: none does)
    bool at_the_total;  // counting only the calls that tell the whole count
    bool handing_out;   // counting only the calls once rows are handed out
    bool answered;
    size_t handed;      // rows handed out
  };
  // The progress is told at the whole count from the scan's end on: while the rows are put in
  // order too, as often as that takes.
  for (const Case& c : {Case{"while the copy is read", 1, false, false, false, 0},
                        Case{"while the copy is scanned", 1, false, false, false, 0},
                        Case{"once the rows are scanned", 2, true, false, false, 0},
                        Case{"after a block of rows handed out", 1, true, true, false, 65536},
                        Case{"never", 0, false, false, true, kGruppi}}) {
    SCOPED_TRACE(c.what);
    size_t handed = 0;
    int calls = 0, after_stop = 0;
    const bool answered = AnswerFromColumnarCache(
        cn, sql, [&](const std::vector<Value>&) { ++handed; },
        [&](int64_t done, int64_t total) {
          if (c.stop_at > 0 && calls >= c.stop_at) ++after_stop;
          if ((!c.at_the_total || (total > 0 && done == total)) && (!c.handing_out || handed > 0)) ++calls;
          return c.stop_at == 0 || calls < c.stop_at;
        });
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(handed, c.handed);
    // While the copy's readers and merge end, the progress is still told (the caller's window
    // keeps its events) but nothing more is read or handed out; after that it is told no more.
    if (std::string(c.what) != "while the copy is read") {
      EXPECT_EQ(after_stop, 0) << "the work went on telling its progress after it was told to stop";
    }
    // The first case stopped the copy's reading: none is kept, and the next answer reads it.
    bool built = false;
    ASSERT_NE(ColumnarCache::Get(cn, "KYX_D0_00F_S1", &built), nullptr);
    EXPECT_EQ(built, std::string(c.what) == "while the copy is read");
  }
}

// The same copy to the bit: every row's code and spelling of every key, the key's texts and
// ranks, every value's bits and Null flag, and how the values are kept.
void ExpectSameCopy(const ColumnarTable& ours, const ColumnarTable& normal, const std::string& what) {
  ASSERT_EQ(ours.rows, normal.rows) << what;
  ASSERT_EQ(ours.keys.size(), normal.keys.size()) << what;
  for (size_t k = 0; k < ours.keys.size(); ++k) {
    const ColumnarKey& a = ours.keys[k];
    const ColumnarKey& b = normal.keys[k];
    EXPECT_EQ(a.name, b.name) << what;
    EXPECT_EQ(a.texts, b.texts) << what << " " << a.name;
    EXPECT_EQ(a.ranks, b.ranks) << what << " " << a.name;
    EXPECT_EQ(a.spelling_texts, b.spelling_texts) << what << " " << a.name;
    ASSERT_EQ(a.codes.size(), b.codes.size()) << what << " " << a.name;
    EXPECT_EQ(a.codes.width(), b.codes.width()) << what << " " << a.name;
    ASSERT_EQ(a.spellings.size(), b.spellings.size()) << what << " " << a.name;
    for (size_t r = 0; r < a.codes.size(); ++r) {
      ASSERT_EQ(a.codes[r], b.codes[r]) << what << " " << a.name << " row " << r;
      if (!a.spellings.empty()) {
        ASSERT_EQ(a.spellings[r], b.spellings[r]) << what << " " << a.name << " row " << r;
      }
    }
  }
  ASSERT_EQ(ours.values.size(), normal.values.size()) << what;
  for (size_t v = 0; v < ours.values.size(); ++v) {
    const ColumnarValue& a = ours.values[v];
    const ColumnarValue& b = normal.values[v];
    EXPECT_EQ(a.name, b.name) << what;
    EXPECT_EQ(a.scale, b.scale) << what << " " << a.name;
    EXPECT_EQ(a.scaled.empty(), b.scaled.empty()) << what << " " << a.name;
    EXPECT_EQ(a.nulls, b.nulls) << what << " " << a.name;
    for (size_t r = 0; r < static_cast<size_t>(ours.rows); ++r) {
      const double x = a[r], y = b[r];
      ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << what << " " << a.name << " row " << r << ": " << x << " / " << y;
    }
  }
}

TEST_F(ColumnarTest, ThreadsTheSystemRefusesLeaveTheCopyWhole) {
  // Four ranges of different sizes (rows deleted in the second), a key spelt in several ways, a
  // value column of hundredths but for one third in the last range, Nulls: each range's
  // dictionaries and scales differ, so a range read twice, missed or misplaced shows.
  const std::vector<std::string> areas = {"NORD", "nord", "Nord ", "SUD", "\xC9ST", "\xE9st"};
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= 3000; ++i)
    Insert(i, Value(areas[static_cast<size_t>(i * 7 % 6)]), Value("B" + std::to_string(i * 13 % 900)),
           i % 17 ? Value(std::to_string(i % 4)) : Value::Null(),
           Value(i == 2903 ? 1.0 / 3.0 : static_cast<double>(i * 37 % 10000) / 100.0),
           i % 11 ? Value(static_cast<double>(i % 50 - 20)) : Value::Null());
  ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S1 WHERE IDX BETWEEN 900 AND 1300 OR IDX % 29 = 0").ok());
  ASSERT_TRUE(cn.Commit().ok());
  ColumnarCache::SetRowsPerPart(700);
  std::shared_ptr<const ColumnarTable> normal;
  ASSERT_TRUE(BuildColumnarTable(cn, "KYX_D0_00F_S1", &normal).ok());
  ASSERT_FALSE(normal->keys[0].spellings.empty());
  ASSERT_TRUE(normal->values[0].scaled.empty());

  struct Case {
    const char* what;
    int refused;    // thread starts the system refuses, in the order the build asks for them
    bool progress;  // with progress the build asks for its worker first, then for the readers
  };
  for (const Case& c : {Case{"one reader", 1, false}, Case{"all readers but one", 3, false},
                        Case{"every reader", 4, false}, Case{"the worker", 1, true},
                        Case{"the worker and every reader", 5, true}}) {
    std::vector<std::pair<int64_t, int64_t>> told;
    RowProgress progress;
    if (c.progress) progress = [&](int64_t done, int64_t total) {
      told.emplace_back(done, total);
      return true;
    };
    host::FailNextThreadStarts(c.refused);
    std::shared_ptr<const ColumnarTable> ours;
    const Status s = BuildColumnarTable(cn, "KYX_D0_00F_S1", &ours, progress);
    // The build asked for every thread it was refused: the next one is granted.
    std::thread next;
    EXPECT_TRUE(host::StartThread(next, [] {})) << c.what << ": refusals left unasked for";
    if (next.joinable()) next.join();
    host::FailNextThreadStarts(0);
    ASSERT_TRUE(s.ok()) << c.what << ": " << s.ToString();
    ExpectSameCopy(*ours, *normal, c.what);
    if (c.progress) {
      ASSERT_FALSE(told.empty()) << c.what;
      EXPECT_EQ(told.back(), std::make_pair(normal->rows, normal->rows)) << c.what;
    }
  }
}

// A progress that says stop while the read's ranges are merged ends the merge at its next column:
// the columns after it are not merged, and no copy is made; one that never says stop lets every
// column be merged, into the same copy as a build without progress. The merge waits at the chosen
// column until the stop has been told to the build, so that it lands there whatever the speed of
// the machine.
TEST_F(ColumnarTest, AProgressThatSaysStopDuringTheMergeEndsItAtItsNextColumn) {
  ASSERT_TRUE(cn.Execute("INSERT INTO KYX_D0_00F_S1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 4000) SELECT i, 'A' || (i % 300), 'B' || (i % 7), i % 3, i * 0.5, 1.0 FROM n")
                  .ok());
  ColumnarCache::SetRowsPerPart(1000);
  std::shared_ptr<const ColumnarTable> normal;
  ASSERT_TRUE(BuildColumnarTable(cn, "KYX_D0_00F_S1", &normal).ok());
  const size_t colonne = normal->values.size() + normal->keys.size();  // the values merged first, then the keys
  ASSERT_EQ(colonne, 5u);
  struct Case {
    const char* what;
    size_t stop_at;  // the column, from 1, where the stop comes (0: none comes)
  };
  for (const Case& c : {Case{"at the first value column", 1}, Case{"at the second key column", 4}, Case{"never", 0}}) {
    SCOPED_TRACE(c.what);
    const Fermata f = BuildStoppingAtMergeAsk(c.stop_at);
    if (c.stop_at == 0) {
      ASSERT_TRUE(f.status.ok()) << f.status.ToString();
      ExpectSameCopy(*f.copy, *normal, c.what);
      EXPECT_EQ(f.reached, colonne);
      continue;
    }
    EXPECT_TRUE(f.taken) << "the stop never came while the merge waited";
    EXPECT_FALSE(f.status.ok());
    EXPECT_EQ(f.copy, nullptr);
    EXPECT_EQ(f.reached, c.stop_at) << "the merge went on to the columns after the stop";
  }
}

TEST_F(ColumnarTest, AKeyOfManyCodesHearsAStopWhileItsTextsAreNumberedAndRanked) {
  // 200,000 codes of one key in four ranges: the merge asks for a stop every so many texts and
  // between the stretches of its ranking, not only between columns. A stop told at each of those
  // asks ends the build there; without a stop the copy is the one built without progress.
  ASSERT_TRUE(cn.Execute("INSERT INTO KYX_D0_00F_S1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 200000) SELECT i, printf('C%05X', i * 7919 % 200000), 'B' || (i % 7), i % 3, 1.0, 2.0 FROM n")
                  .ok());
  ColumnarCache::SetRowsPerPart(50000);
  std::shared_ptr<const ColumnarTable> normal;
  ASSERT_TRUE(BuildColumnarTable(cn, "KYX_D0_00F_S1", &normal).ok());
  ASSERT_EQ(normal->keys[0].texts.size(), 200001u);
  // The asks of a build without a stop: one before each of the five columns, and inside the first
  // key's merge one after each 65,536 texts numbered (3), after each stretch of as many sorted (4)
  // and after each round merging the stretches (2).
  size_t asks = 0;
  ColumnarCache::SetMergeHoldForTest([&] { ++asks; });
  std::shared_ptr<const ColumnarTable> ours;
  ASSERT_TRUE(BuildColumnarTable(cn, "KYX_D0_00F_S1", &ours, [](int64_t, int64_t) { return true; }).ok());
  ColumnarCache::SetMergeHoldForTest(nullptr);
  ExpectSameCopy(*ours, *normal, "without a stop");
  ASSERT_EQ(asks, 5u + 3 + 4 + 2) << "the key's merge goes too long without asking for a stop";
  // A stop at each ask inside the key (the third ask is the one before the key).
  for (size_t stop_at = 4; stop_at < asks - 1; ++stop_at) {
    SCOPED_TRACE(stop_at);
    const Fermata f = BuildStoppingAtMergeAsk(stop_at);
    EXPECT_FALSE(f.status.ok());
    EXPECT_EQ(f.copy, nullptr);
    EXPECT_TRUE(f.taken) << "the stop never came while the merge waited";
    EXPECT_EQ(f.reached, stop_at) << "the merge went on after the stop";
  }
}

TEST_F(ColumnarTest, TextsInAValueColumnAddAsSqliteAddsThem) {
  // A value column keeps a text that is not a number as it came; one that is a number becomes it.
  Insert(1, Value("NORD"), Value("A01"), Value("01"), Value("x"), Value(1.0));
  Insert(2, Value("NORD"), Value("A01"), Value("01"), Value(2.5), Value(1.0));
  Insert(3, Value("SUD"), Value("A01"), Value("01"), Value(" 3 "), Value::Null());
  Insert(4, Value("EST"), Value("A01"), Value("01"), Value("x"), Value(1.0));
  for (const char* sql : {"SELECT k_001,sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001",
                          "SELECT k_001,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S1 group by k_001"}) {
    Rows ours;
    ASSERT_TRUE(AnswerFromColumnarCache(cn, sql, &ours)) << sql;
    ExpectSame(ours, FromSqlite(cn, sql), sql);
  }
}

TEST_F(ColumnarTest, TextsOutsideTheGrammarAreLeftToSqlite) {
  Insert(1, Value("NORD"), Value("A01"), Value("01"), Value(1.0), Value(2.0));
  Rows rows;
  for (const char* sql : {
           "SELECT k_001, V_001_01 FROM KYX_D0_00F_S1",                       // a value outside a sum
           "SELECT k_001, sum(V_001_01) FROM KYX_D0_00F_S1",                  // a key not grouped by
           "SELECT k_001 FROM KYX_D0_00F_S1",                                 // rows, not groups
           "SELECT sum(V_001_01) FROM KYX_D0_00F_S1 where k_001 = 'NORD'",    // another operator
           "SELECT sum(V_001_01) FROM KYX_D0_00F_S1 where k_001 in('A') or k_002 in('B')",  // or across keys
           "SELECT sum(V_009_01) FROM KYX_D0_00F_S1",                         // no such column
           "SELECT sum(V_001_01) FROM OTHER_TABLE",                           // no such table
           "SELECT sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001 order by k_002",
           "SELECT k_001, sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001 order by k_001 DESC",
           "SELECT sum(V_001_01) FROM KYX_D0_00F_S1 where k_001 in('A",       // an open literal
       })
    EXPECT_FALSE(AnswerFromColumnarCache(cn, sql, &rows)) << sql;
  ColumnarCache::SetEnabled(false);
  EXPECT_FALSE(AnswerFromColumnarCache(cn, "SELECT sum(V_001_01) FROM KYX_D0_00F_S1", &rows));
  ColumnarCache::SetEnabled(true);
}

TEST_F(ColumnarTest, AChangedDataSetIsNeverAnsweredFromTheOldCopy) {
  const std::string sql = "SELECT k_001,sum(V_001_01) FROM KYX_D0_00F_S1 group by k_001";
  Insert(1, Value("NORD"), Value("A01"), Value("01"), Value(1.0), Value(0.0));
  auto total = [&](Connection& c) {
    Rows rows;
    bool built = false;
    EXPECT_TRUE(ColumnarCache::Get(c, "KYX_D0_00F_S1", &built) != nullptr);
    EXPECT_TRUE(AnswerFromColumnarCache(c, sql, &rows));
    double t = 0;
    for (auto& r : rows) t += r[1].AsDouble();
    return std::make_pair(t, built);
  };
  EXPECT_EQ(total(cn), std::make_pair(1.0, true));
  EXPECT_EQ(total(cn), std::make_pair(1.0, false)) << "unchanged: the copy is kept";

  // Rows added and deleted through the same connection.
  Insert(2, Value("SUD"), Value("A02"), Value("02"), Value(5.0), Value(0.0));
  EXPECT_EQ(total(cn), std::make_pair(6.0, true));
  ASSERT_TRUE(cn.Execute("DELETE FROM KYX_D0_00F_S1 WHERE IDX = 1").ok());
  EXPECT_EQ(total(cn).first, 5.0);

  // Through another connection on the same file.
  {
    SqliteConnection other;
    ASSERT_TRUE(other.Open(path).ok());
    ASSERT_TRUE(other.Execute("INSERT INTO KYX_D0_00F_S1 (IDX, K_001, V_001_01) VALUES (3, 'EST', 10)").ok());
  }
  EXPECT_EQ(total(cn).first, 15.0);

  // The file recreated with other rows, and opened again.
  ASSERT_TRUE(cn.Close().ok());
  ASSERT_TRUE(DeleteDatabaseFile(path).ok());
  ASSERT_TRUE(cn.Open(path, OpenMode::kCreate).ok());
  ASSERT_TRUE(Catalog(cn).CreateTable("KYX_D0_00F_S1", {Int32Field("IDX"), TextField("K_001", 6), TextField("K_002", 6),
                                                        TextField("K_003", 2), DoubleField("V_001_01"),
                                                        DoubleField("V_001_02")})
                  .ok());
  Insert(1, Value("NORD"), Value("A01"), Value("01"), Value(7.0), Value(0.0));
  EXPECT_EQ(total(cn).first, 7.0);

  // Inside an open transaction the table may hold rows that are not committed: no copy then.
  ASSERT_TRUE(cn.BeginTransaction().ok());
  EXPECT_EQ(ColumnarCache::Get(cn, "KYX_D0_00F_S1"), nullptr);
  ASSERT_TRUE(cn.Rollback().ok());
}

TEST_F(ColumnarTest, OnlyTheTwoCopiesUsedLastAreKept) {
  for (const char* t : {"KYX_D0_00F_S2", "KYX_D0_00F_S3"})
    ASSERT_TRUE(Catalog(cn).CreateTable(t, {TextField("K_001", 4), DoubleField("V_001_01")}).ok());
  const auto built = [&](const char* table) {
    bool b = false;
    EXPECT_NE(ColumnarCache::Get(cn, table, &b), nullptr);
    return b;
  };
  EXPECT_TRUE(built("KYX_D0_00F_S1"));
  EXPECT_TRUE(built("KYX_D0_00F_S2"));
  EXPECT_FALSE(built("KYX_D0_00F_S1"));
  EXPECT_TRUE(built("KYX_D0_00F_S3")) << "S2, used least lately, makes room";
  EXPECT_FALSE(built("KYX_D0_00F_S1"));
  EXPECT_TRUE(built("KYX_D0_00F_S2"));
}

TEST_F(ColumnarTest, ACopyLargerThanTheKeptBytesIsDroppedOnceItsRunHasRead) {
  ASSERT_TRUE(Catalog(cn).CreateTable("KYX_D0_00F_S2", {TextField("K_001", 4), DoubleField("V_001_01")}).ok());
  ASSERT_TRUE(cn.BeginTransaction().ok());
  for (int i = 1; i <= 5000; ++i) Insert(i, Value("A" + std::to_string(i % 900)), Value("B"), Value("1"), Value(1.5), Value(2.0));
  ASSERT_TRUE(cn.Commit().ok());
  const auto built = [&](const char* table) {
    bool b = false;
    EXPECT_NE(ColumnarCache::Get(cn, table, &b), nullptr);
    return b;
  };
  ASSERT_TRUE(built("KYX_D0_00F_S1"));  // some 20 KB
  ASSERT_TRUE(built("KYX_D0_00F_S2"));  // a few hundred bytes
  ColumnarCache::DropLarge();
  EXPECT_FALSE(built("KYX_D0_00F_S1")) << "under the default bound both stay";
  EXPECT_FALSE(built("KYX_D0_00F_S2"));

  ColumnarCache::SetKeptBytes(4096);
  const auto held = ColumnarCache::Get(cn, "KYX_D0_00F_S1");
  ColumnarCache::DropLarge();
  ColumnarCache::SetKeptBytes(0);
  EXPECT_FALSE(built("KYX_D0_00F_S2")) << "the small copy stays";
  EXPECT_TRUE(built("KYX_D0_00F_S1")) << "the large one is read again";
  // The copy handed out before the drop stays whole for its user.
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->rows, 5000);
  EXPECT_EQ(held->values[0][4999], 1.5);
}


// An answer of many groups puts them in order on a thread of its own: the progress (and the
// window's events with it) goes on meanwhile, and a stop it asks for then ends the answer before
// any row is handed out.
TEST_F(ColumnarTest, GroupsPutInOrderLeaveTheProgressRunningAndHearItsStop) {
  constexpr int kGruppi = 70000;  // more than a block of rows: ordering them takes a while
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(kGruppi) +
                         ") INSERT INTO KYX_D0_00F_S1 SELECT i, 'A' || (100000 - i), 'b', '1', i * 0.5, 1.0 FROM n")
                  .ok());
  const std::string sql = "SELECT k_001,sum(V_001_01+V_001_02) FROM KYX_D0_00F_S1 group by k_001";
  const Rows attese = FromSqlite(cn, sql);
  ASSERT_EQ(attese.size(), static_cast<size_t>(kGruppi));
  for (const bool ferma : {false, true}) {
    SCOPED_TRACE(ferma ? "a stop asked while the groups are put in order" : "no stop");
    std::atomic<int> progressi{0}, dopo_lo_stop{0};
    std::atomic<bool> in_ordine{false}, fermata{false};
    int durante = -1;  // the progress calls while the ordering was held
    const int chiamate = ferma ? 1 : 3;
    SetOrderingHoldForTest([&] {
      in_ordine = true;
      const int prima = progressi;
      const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (progressi < prima + chiamate && std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Once stopped, the ordering goes on a while: the progress is asked no more meanwhile.
      if (ferma) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      durante = progressi - prima;
    });
    Rows ours;
    const bool risposta = AnswerFromColumnarCache(
        cn, sql, [&](const std::vector<Value>& row) { ours.push_back(row); },
        [&](int64_t, int64_t) {
          if (fermata) ++dopo_lo_stop;
          ++progressi;
          if (ferma && in_ordine) fermata = true;
          return !fermata;
        });
    SetOrderingHoldForTest(nullptr);
    EXPECT_GE(durante, chiamate) << "the groups were put in order on the caller's thread, its progress stopped";
    if (ferma) {
      EXPECT_FALSE(risposta);
      EXPECT_TRUE(ours.empty());
      EXPECT_EQ(dopo_lo_stop, 0) << "the progress was asked again after it said stop";
      EXPECT_EQ(durante, 1);
    } else {
      ASSERT_TRUE(risposta);
      ExpectSame(ours, attese, sql);
    }
  }
}

}  // namespace
}  // namespace kyx::data
