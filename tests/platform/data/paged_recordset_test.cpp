// The recordset that reads a table's rows a page at a time: every row read where it is, in row-id
// order or turned round, whether the row ids run without gaps or not, across page ends and after
// jumps; positions,
// BOF and EOF as the client-side copy gives them; a few statements for a jump to the last row;
// closed with its connection.
#include "platform/data/paged_recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/catalog.h"
#include "platform/data/parallel_scan.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/static_recordset.h"
#include "platform/host/threads.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

class PagedRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cn_.Open(dir_.file("work.MDB"), OpenMode::kCreate).ok());
    ASSERT_TRUE(Catalog(cn_).CreateTable("DATI", {TextField("c000", 30), TextField("c001", 40), Int32Field("n")}).ok());
  }
  // Rows "K<i>" / "T<i>" / i for i in [1, n]; the row ids follow from 1.
  void Fill(int n) {
    std::string sql = "INSERT INTO DATI (c000, c001, n) VALUES ";
    for (int i = 1; i <= n; ++i) {
      const std::string k = std::to_string(i);
      sql += std::string(i > 1 ? "," : "") + "('K" + k + "', 'T\xE8" + k + "', " + k + ")";
    }
    ASSERT_TRUE(cn_.Execute(sql).ok());
  }
  // Every row as the client-side copy reads them, in row-id order, as "c000|c001|n".
  std::vector<std::string> Expected() {
    StaticRecordset rs;
    EXPECT_TRUE(rs.Open(cn_, "SELECT * FROM DATI ORDER BY rowid").ok());
    return Walk(rs);
  }
  static std::vector<std::string> Walk(Recordset& rs) {
    std::vector<std::string> out;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext())
      out.push_back(rs.Field(0).AsText() + "|" + rs.Field("c001").AsText() + "|" + rs.Field(2).AsText());
    return out;
  }
  test::TempDir dir_;
  SqliteConnection cn_;
};

TEST_F(PagedRecordsetTest, ReadsEveryRowInRowIdOrderWithOrWithoutGaps) {
  const int n = static_cast<int>(PagedRecordset::kRun * 2 + PagedRecordset::kJump + 7);
  Fill(n);
  for (const char* gaps : {"", "DELETE FROM DATI WHERE n % 7 = 3 OR n = 1 OR n = 1030"}) {
    if (*gaps) {
      ASSERT_TRUE(cn_.Execute(gaps).ok());
    }
    const std::vector<std::string> expected = Expected();
    PagedRecordset rs;
    ASSERT_TRUE(rs.Open(cn_, "DATI").ok()) << gaps;
    ASSERT_EQ(rs.RecordCount(), static_cast<int64_t>(expected.size())) << gaps;
    ASSERT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.Fields()[1].name, "c001");
    EXPECT_EQ(rs.Fields()[1].type, FieldType::Text);
    EXPECT_EQ(rs.Field(2).kind(), Value::Kind::Integer);
    EXPECT_EQ(Walk(rs), expected) << gaps;
    EXPECT_EQ(rs.AbsolutePosition(), -3);
    // The count given by the caller who filled the table reads the same rows.
    PagedRecordset given;
    ASSERT_TRUE(given.Open(cn_, "DATI", static_cast<int64_t>(expected.size())).ok());
    EXPECT_EQ(Walk(given), expected) << gaps;

    // Jumps, forward and back, each read where it lands; a walk backwards from the last row.
    const auto count = static_cast<int64_t>(expected.size());
    for (int64_t p : {count, int64_t{1}, count / 2, count / 2 - 1, int64_t{PagedRecordset::kJump + 1}, count - 1}) {
      ASSERT_TRUE(rs.SetAbsolutePosition(p).ok()) << p;
      EXPECT_EQ(rs.AbsolutePosition(), p);
      EXPECT_EQ(rs.Field(0).AsText() + "|" + rs.Field(1).AsText() + "|" + rs.Field(2).AsText(),
                expected[static_cast<size_t>(p - 1)])
          << gaps << " at " << p;
    }
    std::vector<std::string> back;
    for ((void)rs.MoveLast(); !rs.BeforeFirst(); (void)rs.MovePrevious())
      back.push_back(rs.Field(0).AsText() + "|" + rs.Field(1).AsText() + "|" + rs.Field(2).AsText());
    EXPECT_EQ(std::vector<std::string>(back.rbegin(), back.rend()), expected) << gaps;
    EXPECT_EQ(rs.AbsolutePosition(), -2);
    EXPECT_TRUE(rs.Field(0).is_null());
    EXPECT_EQ(rs.MovePrevious().number(), kNoCurrentRecord);
    EXPECT_EQ(rs.SetAbsolutePosition(0).number(), kBadCriteria);
    EXPECT_EQ(rs.SetAbsolutePosition(count + 1).number(), kBadCriteria);
    EXPECT_EQ(rs.Field(7).is_null(), true);

    // Turned round: the last row first, read forwards, and at jumps.
    rs.SetDescending(true);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    const std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(Walk(rs), reversed) << gaps;
    for (int64_t p : {count, int64_t{2}, count / 3}) {
      ASSERT_TRUE(rs.SetAbsolutePosition(p).ok()) << p;
      EXPECT_EQ(rs.Field(0).AsText() + "|" + rs.Field(1).AsText() + "|" + rs.Field(2).AsText(),
                reversed[static_cast<size_t>(p - 1)])
          << gaps << " at " << p;
    }
    rs.SetDescending(false);
    EXPECT_EQ(Walk(rs), expected) << gaps;
  }
}

// Showing the last page of a long list reads that page, not the rows before it: a handful of
// statements, whatever the count.
TEST_F(PagedRecordsetTest, AJumpToTheEndReadsOnePage) {
  Fill(20000);
  PagedRecordset rs;
  ASSERT_TRUE(rs.Open(cn_, "DATI").ok());
  const uint64_t before = cn_.StatementRuns();
  ASSERT_TRUE(rs.SetAbsolutePosition(19990).ok());
  for (int i = 0; i < 11 && !rs.AfterLast(); ++i, (void)rs.MoveNext()) EXPECT_EQ(rs.Field(2).AsInteger(), 19990 + i);
  EXPECT_TRUE(rs.AfterLast());
  EXPECT_LE(cn_.StatementRuns() - before, 2u);
}

// A pass over every row of a list (a condition and an order of its own) gives each of its rows
// once, leaves the list past its last row, and stops when asked; once the table changes under the
// list, the pass reads nothing and says why. A table opened whole is walked.
TEST_F(PagedRecordsetTest, APassOverEveryRowGivesEachRowOfTheListOnce) {
  Fill(3000);
  const auto riga = [](const Row& r) { return r.Field(0).AsText() + "|" + r.Field(1).AsText(); };
  PagedRecordset rs;
  ASSERT_TRUE(rs.OpenRows(cn_, "DATI", "c000, c001", "n % 3 <> 0", "c001 DESC, rowid",
                          {TextField("c000", 30), TextField("c001", 40)})
                  .ok());
  std::vector<std::string> walk;
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) walk.push_back(riga(rs));
  ASSERT_EQ(walk.size(), 2000u);
  (void)rs.SetAbsolutePosition(7);
  std::vector<std::string> pass;
  ASSERT_TRUE(rs.ForEachRow([&](const Row& r) {
                  pass.push_back(riga(r));
                  return true;
                }).ok());
  EXPECT_TRUE(rs.AfterLast());
  std::sort(walk.begin(), walk.end());
  std::sort(pass.begin(), pass.end());
  EXPECT_EQ(pass, walk);
  int n = 0;
  ASSERT_TRUE(rs.ForEachRow([&](const Row&) { return ++n < 5; }).ok());
  EXPECT_EQ(n, 5);
  EXPECT_EQ(riga(rs), "|") << "no current row after the pass";

  ASSERT_TRUE(cn_.Execute("UPDATE DATI SET c001='X' WHERE n=1").ok());
  n = 0;
  EXPECT_EQ(rs.ForEachRow([&](const Row&) { return ++n > 0; }).number(), kNotOpen);
  EXPECT_EQ(n, 0);

  PagedRecordset whole;
  ASSERT_TRUE(whole.Open(cn_, "DATI").ok());
  n = 0;
  ASSERT_TRUE(whole.ForEachRow([&](const Row& r) { return r.Field(2).AsInteger() == ++n; }).ok());
  EXPECT_EQ(n, 3000);
  EXPECT_TRUE(whole.AfterLast());
}

// A long list's pass is read on threads of their own, by ranges of row ids (dense ones in the
// table's order, sparse ones through the condition): each row of the list comes once, whatever
// the ranges, however many threads the system grants, and when the caller stops early. Rows the
// other connections cannot see are read by the list's own: those of a transaction not yet
// committed, and those of a temporary table that hides the file's table of the same name.
TEST_F(PagedRecordsetTest, APassOnThreadsGivesEachRowOfTheListOnce) {
  Fill(6000);
  ASSERT_TRUE(cn_.Execute("DELETE FROM DATI WHERE n BETWEEN 2000 AND 3999 AND n % 97 <> 0").ok());
  struct Reset {
    ~Reset() {
      PagedRecordset::SetReaders(100000, 0);
      host::FailNextThreadStarts(0);
    }
  } reset;
  PagedRecordset::SetReaders(400, 4);
  const std::vector<FieldInfo> campi{TextField("c000", 30), TextField("c001", 40)};
  const auto riga = [](const Row& r) { return r.Field(0).AsText() + "|" + r.Field(1).AsText(); };
  const auto walk = [&](PagedRecordset& rs) {
    std::vector<std::string> out;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) out.push_back(riga(rs));
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto pass = [&](PagedRecordset& rs) {
    std::vector<std::string> out;
    EXPECT_TRUE(rs.ForEachRow([&](const Row& r) {
                    out.push_back(riga(r));
                    return true;
                  }).ok());
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Case {
    const char* where;
    int refused;  // thread starts the system refuses
  };
  for (const Case& c : {Case{"n % 3 <> 0", 0}, Case{"n % 3 <> 0", 2}, Case{"n % 3 <> 0", 9},
                        Case{"n < 300 OR n % 50 = 0 OR n > 5800", 0}, Case{"1", 1}}) {
    SCOPED_TRACE(std::string(c.where) + ", refused " + std::to_string(c.refused));
    PagedRecordset rs;
    ASSERT_TRUE(rs.OpenRows(cn_, "DATI", "c000, c001", c.where, "c001, rowid", campi).ok());
    const std::vector<std::string> expected = walk(rs);
    ASSERT_GT(expected.size(), 400u);
    host::FailNextThreadStarts(c.refused);
    EXPECT_EQ(pass(rs), expected);
    EXPECT_TRUE(rs.AfterLast());
    // The pass asked for threads: what it did not take of the refusals is left.
    std::thread t;
    const bool left = !host::StartThread(t, [] {});
    if (t.joinable()) t.join();
    EXPECT_EQ(left, c.refused > static_cast<int>(std::min<size_t>(4, expected.size() / 400)));
    host::FailNextThreadStarts(0);
    int n = 0;
    ASSERT_TRUE(rs.ForEachRow([&](const Row&) { return ++n < 5; }).ok());
    EXPECT_EQ(n, 5);
  }

  ASSERT_TRUE(cn_.BeginTransaction().ok());
  ASSERT_TRUE(cn_.Execute("INSERT INTO DATI (c000, c001, n) VALUES ('new', 'row', 1)").ok());
  PagedRecordset open;
  ASSERT_TRUE(open.OpenRows(cn_, "DATI", "c000, c001", "n % 3 <> 0", "rowid", campi).ok());
  const std::vector<std::string> uncommitted = pass(open);
  EXPECT_EQ(uncommitted, walk(open));
  EXPECT_TRUE(std::binary_search(uncommitted.begin(), uncommitted.end(), "new|row"));
  ASSERT_TRUE(cn_.Rollback().ok());

  ASSERT_TRUE(cn_.Execute("CREATE TEMP TABLE DATI (c000 TEXT, c001 TEXT, n INTEGER)").ok());
  ASSERT_TRUE(cn_.Execute("INSERT INTO temp.DATI SELECT 'temp', c001, n FROM main.DATI").ok());
  PagedRecordset hidden;
  ASSERT_TRUE(hidden.OpenRows(cn_, "DATI", "c000, c001", "1", "rowid", campi).ok());
  const std::vector<std::string> temporary = pass(hidden);
  EXPECT_EQ(temporary, walk(hidden));
  EXPECT_EQ(temporary.front().substr(0, 5), "temp|");
}

// The row ids of a long list are read on the window's thread, which lets its events run through
// `progress`: told every few thousand ids, not every 65,536 (a tenth of a second and more of
// reading on a busy machine).
TEST_F(PagedRecordsetTest, TheRowIdsReadTellTheirProgressEveryFewThousand) {
  Fill(20000);
  std::vector<int64_t> progressi;
  PagedRecordset rs;
  ASSERT_TRUE(rs.OpenRows(cn_, "DATI", "c000, c001", "1", "c001, rowid", {TextField("c000", 30), TextField("c001", 40)},
                          [&](int64_t n) { progressi.push_back(n); })
                  .ok());
  EXPECT_EQ(rs.RecordCount(), 20000);
  EXPECT_EQ(progressi, (std::vector<int64_t>{4096, 8192, 12288, 16384}));
}

// A pass on threads splits the rows and sets its readers up beside the caller's thread, which
// meanwhile, and whenever it waits for a block, calls its wait (where the window lets its events
// run). Here the readers cannot even open the file before another connection's lock is gone,
// which the wait ends.
TEST_F(PagedRecordsetTest, APassOnThreadsWaitsForItsReadersThroughTheCallersWait) {
  Fill(3000);
  std::vector<int64_t> ids;
  for (int64_t i = 1; i <= 3000; ++i) ids.push_back(i);
  SqliteConnection blocco;
  ASSERT_TRUE(blocco.Open(dir_.file("work.MDB")).ok());
  ASSERT_TRUE(blocco.Execute("BEGIN EXCLUSIVE").ok());
  bool bloccato = true;
  int attese = 0, righe = 0;
  bool iniziata = false;
  const Status s = ScanRowIds(
      {dir_.file("work.MDB"), "DATI", "c000, c001", "1"}, ids, 3,
      [&](const Row&) {
        ++righe;
        return true;
      },
      [&] {
        ++attese;
        if (bloccato) bloccato = !blocco.Execute("ROLLBACK").ok();
      },
      &iniziata);
  EXPECT_TRUE(s.ok()) << s.ToString();
  EXPECT_TRUE(iniziata);
  EXPECT_FALSE(bloccato) << "the caller's wait did not run while the readers waited";
  EXPECT_GT(attese, 0);
  EXPECT_EQ(righe, 3000);
}

// A reader that loses its processor while it holds the lock it shares with the caller does not
// hold the caller's thread: that thread only tries the lock, and its wait (where the window's
// events run) goes on every 40 ms. Here the first reader to hand a block over stays inside the
// lock until the caller's wait has run three more times (or 10 s have passed).
TEST_F(PagedRecordsetTest, AReaderHeldInsideTheLockLeavesTheCallersWaitRunning) {
  Fill(5000);
  std::vector<int64_t> ids;
  for (int64_t i = 1; i <= 5000; ++i) ids.push_back(i);
  std::atomic<int> attese{0};
  std::atomic<bool> tenuto{false};
  int durante = -1;  // the caller's waits while the reader was held
  SetReaderHoldForTest([&] {
    if (tenuto.exchange(true)) return;
    const int prima = attese;
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (attese < prima + 3 && std::chrono::steady_clock::now() < fine)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    durante = attese - prima;
  });
  int righe = 0;
  bool iniziata = false;
  const Status s = ScanRowIds(
      {dir_.file("work.MDB"), "DATI", "c000, c001", "1"}, ids, 2,
      [&](const Row&) {
        ++righe;
        return true;
      },
      [&] { ++attese; }, &iniziata);
  SetReaderHoldForTest(nullptr);
  EXPECT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(righe, 5000);
  ASSERT_TRUE(tenuto);
  EXPECT_GE(durante, 3) << "the caller waited on the lock the reader held, its events stopped";
}

// A list longer than the blocks of its pass (kScanBlocksPerRange for each reader, each of
// kScanBlockRows rows): once they are all out, a reader waits for a block the caller gives back,
// and goes on when it is given. Here the caller holds its first block until the readers have
// handed every block over, so that they do run out whatever the speed of the machine; the list has
// a row more than its blocks hold. One reader, then three sharing their blocks.
// A reader left waiting would hold the pass for ever: the pass runs on a thread of the test's,
// which gives it half a minute (these rows take a fraction of a second).
TEST_F(PagedRecordsetTest, ReadersThatRunOutOfBlocksGoOnWithTheBlocksGivenBack) {
  constexpr int kParti[] = {1, 3};
  constexpr int kRighe = 3 * kScanBlocksPerRange * kScanBlockRows + 1;
  Fill(kRighe);
  // What the pass shares with the test, kept alive by the pass's thread should it never end.
  struct Passata {
    std::atomic<int> consegnati{0};  // blocks the readers handed over
    std::vector<int64_t> ids;
    std::vector<int> viste;  // per row: the times the pass gave it
    bool attesa_finita = false, iniziata = false;
    Status esito;
  };
  for (const int parti : kParti) {
    SCOPED_TRACE(std::to_string(parti) + " readers");
    const int righe = parti * kScanBlocksPerRange * kScanBlockRows + 1;
    const int blocchi = parti * kScanBlocksPerRange;
    auto p = std::make_shared<Passata>();
    for (int64_t i = 1; i <= righe; ++i) p->ids.push_back(i);
    p->viste.assign(static_cast<size_t>(righe) + 1, 0);
    SetReaderHoldForTest([p] { ++p->consegnati; });
    std::promise<void> fine;
    std::future<void> finita = fine.get_future();
    const ScanQuery query{dir_.file("work.MDB"), "DATI", "n", "1"};
    std::thread passata([p, query, parti, blocchi, fine = std::move(fine)]() mutable {
      bool prima = true;
      p->esito = ScanRowIds(
          query, p->ids, parti,
          [&](const Row& r) {
            if (prima) {
              prima = false;
              const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (p->consegnati < blocchi && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
              p->attesa_finita = p->consegnati >= blocchi;
            }
            const int64_t n = r.Field(0).AsInteger();
            if (n >= 1 && n < static_cast<int64_t>(p->viste.size())) ++p->viste[static_cast<size_t>(n)];
            return true;
          },
          [] {}, &p->iniziata);
      fine.set_value();
    });
    if (finita.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // The readers wait for ever: the pass's thread is left to them, with what it shares.
      passata.detach();
      SetReaderHoldForTest(nullptr);
      FAIL() << "the pass never ended: a reader waits for a block that was given back";
    }
    passata.join();
    SetReaderHoldForTest(nullptr);
    ASSERT_TRUE(p->esito.ok()) << p->esito.ToString();
    EXPECT_TRUE(p->iniziata);
    EXPECT_TRUE(p->attesa_finita) << "the readers handed " << p->consegnati << " blocks over, not " << blocchi;
    EXPECT_EQ(p->consegnati, blocchi + 1) << "the rows fill one block more than the pass has: one is given back";
    int una = 0;
    for (int i = 1; i <= righe; ++i) una += p->viste[static_cast<size_t>(i)] == 1;
    EXPECT_EQ(una, righe) << "each row of the list once";
  }
}

// A read that fails on a reader's thread (here SQLite's integer overflow in the condition, at a row
// in the second block of the second range) ends the pass with that failure, as SQLite gives it, never as a pass
// complete short of the rows after it. So too where the system refuses the threads and the caller
// reads the ranges itself.
TEST_F(PagedRecordsetTest, AReadThatFailsEndsThePassWithItsFailure) {
  Fill(6000);
  // The condition takes the absolute value of the smallest 64-bit integer at row 4500.
  const std::string dove = "abs(CASE WHEN n = 4500 THEN -9223372036854775807 - 1 ELSE n END) > 0";
  StaticRecordset diretta;
  const Status di_sqlite = diretta.Open(cn_, "SELECT c000 FROM DATI WHERE " + dove);
  ASSERT_FALSE(di_sqlite.ok());
  ASSERT_NE(di_sqlite.description().find("integer overflow"), std::string::npos) << di_sqlite.ToString();
  std::vector<int64_t> ids;
  for (int64_t i = 1; i <= 6000; ++i) ids.push_back(i);
  struct Reset {
    ~Reset() { host::FailNextThreadStarts(0); }
  } reset;
  // Thread starts refused: none; then the split's and both readers' (every range read by the caller).
  for (const int rifiutati : {0, 3}) {
    SCOPED_TRACE("refused " + std::to_string(rifiutati));
    host::FailNextThreadStarts(rifiutati);
    int righe = 0;
    bool iniziata = false;
    const Status s = ScanRowIds(
        {dir_.file("work.MDB"), "DATI", "c000", dove}, ids, 2,
        [&](const Row&) {
          ++righe;
          return true;
        },
        [] {}, &iniziata);
    EXPECT_TRUE(iniziata);
    EXPECT_FALSE(s.ok()) << "a pass of " << righe << " rows out of 5,999 ended as complete";
    EXPECT_EQ(s.number(), di_sqlite.number());
    EXPECT_EQ(s.description(), di_sqlite.description());
    EXPECT_LT(righe, 5999);
    // The pass asked for its threads: the refusals are used up.
    std::thread t;
    EXPECT_TRUE(host::StartThread(t, [] {}));
    if (t.joinable()) t.join();
  }
}

TEST_F(PagedRecordsetTest, EmptyTableAndClosedConnection) {
  PagedRecordset rs;
  ASSERT_TRUE(rs.Open(cn_, "DATI").ok());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_TRUE(rs.BeforeFirst() && rs.AfterLast());
  EXPECT_EQ(rs.MoveNext().number(), kNoCurrentRecord);
  EXPECT_EQ(rs.SetAbsolutePosition(1).number(), kBadCriteria);
  EXPECT_FALSE(rs.Open(cn_, "NOTHERE").ok());

  Fill(3);
  ASSERT_TRUE(rs.Open(cn_, "DATI").ok());
  EXPECT_EQ(rs.Field(0).AsText(), "K1");
  EXPECT_EQ(rs.Source(), &cn_);
  // The work database closed under it: the recordset is closed too and reads nothing.
  ASSERT_TRUE(cn_.Close().ok());
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(rs.Source(), nullptr);
  EXPECT_EQ(rs.RecordCount(), -1);
  EXPECT_TRUE(rs.AfterLast());
  EXPECT_TRUE(rs.Field(0).is_null());
  EXPECT_EQ(rs.MoveFirst().number(), kNotOpen);
}

}  // namespace
}  // namespace kyx::data
