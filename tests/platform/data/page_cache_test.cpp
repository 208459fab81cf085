// The page cache of a connection: held to a few pages while a table is read once from end to
// end, its setting back afterwards, and emptied once a pass is over.
#include "platform/data/page_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/data/sqlite_connection.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cn_.Open(dir_.file("cache.MDB"), OpenMode::kCreate).ok());
    // About 8 MB of rows: some two thousand pages.
    ASSERT_TRUE(cn_.Execute("CREATE TABLE T (a INTEGER, b TEXT);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO T SELECT i, printf('%0400d', i) FROM n")
                    .ok());
    ReleasePageCache(&cn_);
  }
  // Bytes of the connection's page cache.
  int64_t Cached() {
    int used = 0, high = 0;
    sqlite3_db_status(cn_.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &high, 0);
    return used;
  }
  // Every row of T read once, as a copy into memory reads it.
  int64_t ReadAll() {
    std::unique_ptr<Statement> st;
    int64_t n = 0;
    bool row = false;
    if (!cn_.Prepare("SELECT * FROM T", &st).ok()) return -1;
    while (st->Step(&row).ok() && row) ++n;
    return n;
  }
  std::string CacheSize() {
    std::unique_ptr<Statement> st;
    bool row = false;
    if (!cn_.Prepare("PRAGMA cache_size", &st).ok() || !st->Step(&row).ok() || !row) return "?";
    return st->Read(0).AsText();
  }
  test::TempDir dir_;
  SqliteConnection cn_;
};

TEST_F(PageCacheTest, ALimitedReadKeepsAFewPagesAndTheSettingComesBack) {
  const std::string setting = CacheSize();
  {
    PageCacheLimit limit(&cn_, 64);
    EXPECT_EQ(ReadAll(), 20000);
    EXPECT_LT(Cached(), 64 * 5000);
  }
  EXPECT_EQ(CacheSize(), setting);
  // Without the limit the same read keeps the table's pages.
  EXPECT_EQ(ReadAll(), 20000);
  EXPECT_GT(Cached(), 1000 * 4096);
}

TEST_F(PageCacheTest, ALimitOnAPageCacheAlreadyFullGivesItsPagesBackAtOnce) {
  EXPECT_EQ(ReadAll(), 20000);
  ASSERT_GT(Cached(), 1000 * 4096);
  PageCacheLimit limit(&cn_, 16);
  EXPECT_LT(Cached(), 16 * 5000);
}

TEST_F(PageCacheTest, ReleasingEmptiesTheCacheAndAnyConnectionIsAccepted) {
  EXPECT_EQ(ReadAll(), 20000);
  ASSERT_GT(Cached(), 1000 * 4096);
  ReleasePageCache(&cn_);
  EXPECT_LT(Cached(), 16 * 5000);
  // Nothing to do, and nothing goes wrong, without a connection or on a closed one.
  ReleasePageCache(nullptr);
  SqliteConnection closed;
  ReleasePageCache(&closed);
  { PageCacheLimit limit(&closed, 16); }
  { PageCacheLimit limit(nullptr, 16); }
}

// A transaction's changed pages cannot simply be dropped: flushed, they go to the file and the
// cache empties, while the transaction stays open (its rows seen by it) and a rollback still
// undoes it all.
TEST_F(PageCacheTest, FlushingATransactionsPagesEmptiesTheCacheAndKeepsTheTransaction) {
  ASSERT_TRUE(cn_.BeginTransaction().ok());
  ASSERT_TRUE(cn_.Execute("UPDATE T SET b = printf('%0400d', a + 1)").ok());
  ASSERT_GT(Cached(), 1000 * 4096);
  ReleasePageCache(&cn_);
  ASSERT_GT(Cached(), 1000 * 4096) << "changed pages are not given back by a release";
  FlushPageCache(&cn_);
  EXPECT_LT(Cached(), 16 * 5000);
  EXPECT_TRUE(cn_.InTransaction());
  const auto count = [](Connection& c, const std::string& where) {
    std::unique_ptr<Statement> st;
    bool row = false;
    if (!c.Prepare("SELECT count(*) FROM T WHERE " + where, &st).ok() || !st->Step(&row).ok() || !row) return int64_t{-1};
    return st->Read(0).AsInteger();
  };
  EXPECT_EQ(count(cn_, "b = printf('%0400d', a + 1)"), 20000);
  ASSERT_TRUE(cn_.Rollback().ok());
  EXPECT_EQ(count(cn_, "b = printf('%0400d', a)"), 20000);
  // Nothing to do, and nothing goes wrong, outside a transaction or without a connection.
  FlushPageCache(&cn_);
  FlushPageCache(nullptr);
}

TEST_F(PageCacheTest, AConnectionClosedWhileLimitedIsLeftAlone) {
  auto cn = std::make_unique<SqliteConnection>();
  ASSERT_TRUE(cn->Open(dir_.file("cache.MDB")).ok());
  {
    PageCacheLimit limit(cn.get(), 16);
    cn.reset();  // the limit ends after its connection
  }
  SUCCEED();
}

}  // namespace
}  // namespace kyx::data
