// The set-based copy of a query's rows into a table of another database: one statement, the
// source detached afterwards (also after a failure), the rows counted as they pass.
#include "platform/data/copy_rows.h"

#include <gtest/gtest.h>

#include "platform/data/catalog.h"
#include "platform/data/sqlite_connection.h"
#include "tests/platform/data/raw_sqlite.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class CopyRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(from_.Open(dir_.file("from.MDB"), OpenMode::kCreate).ok());
    ASSERT_TRUE(to_.Open(dir_.file("to.MDB"), OpenMode::kCreate).ok());
    ASSERT_TRUE(Catalog(from_).CreateTable("SRC", {TextField("CODE", 10), TextField("TEXT", 40)}).ok());
    ASSERT_TRUE(Catalog(to_).CreateTable("DST", {TextField("c000", 10), TextField("c001", 4)}).ok());
    std::string sql = "INSERT INTO SRC VALUES ";
    for (int i = 1; i <= 1000; ++i) sql += std::string(i > 1 ? "," : "") + "('K" + std::to_string(1000 + i) + "', 'T')";
    ASSERT_TRUE(from_.Execute(sql + ", ('\xE8', 'accented')").ok());
  }
  // The databases `to_` has open (main plus any attached).
  int Databases() {
    std::unique_ptr<Statement> st;
    if (!to_.Prepare("PRAGMA database_list", &st).ok()) return -1;
    int n = 0;
    bool row = false;
    while (st->Step(&row).ok() && row) ++n;
    return n;
  }
  test::TempDir dir_;
  SqliteConnection from_, to_;
};

TEST_F(CopyRowsTest, OneStatementCopiesEveryRowAndCountsThemAsTheyPass) {
  std::vector<int64_t> passi;
  int64_t copiate = 0;
  const uint64_t prima = to_.StatementRuns();
  ASSERT_TRUE(CopyRows(from_, "SELECT CODE, TEXT FROM SRC WHERE TEXT = 'T' ORDER BY 1", to_, "DST", {"c000", "c001"},
                       &copiate, [&](int64_t n) { passi.push_back(n); }, 300)
                  .ok());
  EXPECT_EQ(copiate, 1000);
  ASSERT_FALSE(passi.empty());
  for (size_t i = 0; i < passi.size(); ++i) {
    EXPECT_GE(passi[i], 300 * static_cast<int64_t>(i + 1)) << i;
    EXPECT_LE(passi[i], 1000) << i;
  }
  EXPECT_LE(to_.StatementRuns() - prima, 8u) << "the copy and a few around it (row count, page cache, detach), none per row";
  EXPECT_EQ(test::RawQuery(dir_.file("to.MDB"), "SELECT count(*), sum(CAST(substr(c000, 2) AS INTEGER)) FROM DST"),
            (Rows{{"1000", "1500500"}}));
  // Text crosses as it is stored; the source is no longer attached.
  ASSERT_TRUE(CopyRows(from_, "SELECT CODE, 'x' FROM SRC WHERE TEXT = 'accented'", to_, "DST", {"c000", "c001"}).ok());
  EXPECT_EQ(test::RawQuery(dir_.file("to.MDB"), "SELECT c000 FROM DST WHERE hex(c001) = '78'"), (Rows{{"\xC3\xA8"}}));
  EXPECT_EQ(Databases(), 1);
}

TEST_F(CopyRowsTest, AFailedCopyLeavesNothingAttachedAndATransactionIsRefused) {
  // A text too long for its column (the fifth character of the codes) fails the one statement:
  // no row is copied.
  const Status s = CopyRows(from_, "SELECT CODE, CODE FROM SRC", to_, "DST", {"c000", "c001"});
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(test::RawQuery(dir_.file("to.MDB"), "SELECT count(*) FROM DST"), (Rows{{"0"}}));
  ASSERT_TRUE(to_.BeginTransaction().ok());
  EXPECT_EQ(CopyRows(from_, "SELECT CODE, TEXT FROM SRC", to_, "DST", {"c000", "c001"}).number(), kNotSupported);
  ASSERT_TRUE(to_.Rollback().ok());
  EXPECT_EQ(Databases(), 1) << "nothing left attached by either";
  EXPECT_TRUE(CopyRows(from_, "SELECT CODE, TEXT FROM SRC WHERE TEXT = 'T'", to_, "DST", {"c000", "c001"}).ok());
}

}  // namespace
}  // namespace kyx::data
