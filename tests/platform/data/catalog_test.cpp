// The catalog creates exactly the schema it is given, as the SQLite schema shows it.
#include "platform/data/catalog.h"

#include <gtest/gtest.h>

#include "platform/data/collation.h"
#include "platform/data/page_cache.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_progress.h"
#include "tests/platform/data/raw_sqlite.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

using test::RawQuery;
using Rows = std::vector<std::vector<std::string>>;

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cn.Open(path, OpenMode::kCreate).ok()); }
  test::TempDir dir;
  std::string path = dir.file("KYX_2.MDB");
  SqliteConnection cn;
  Catalog cat{cn};
};

TEST_F(CatalogTest, SchemaReadsBackExactlyFromTheFile) {
  ASSERT_TRUE(cat.CreateTable("KYX_CARICATI", {Int32Field("IDX"), TextField("SINF", 10), TextField("DATAORA", 20),
                                               Int32Field("NUM_REC"), TextField("STATO", 1),
                                               LongTextField("FILTRO", 512), LongTextField("FILTRO_SQL", 512)})
                  .ok());
  ASSERT_TRUE(cat.CreateIndex("KYX_CARICATI", "KYX_CARICATI_L", {"IDX", "SINF"}).ok());
  ASSERT_TRUE(cat.CreateTable("KYX_D0_00F_VEN", {Int32Field("IDX"), TextField("K_001", 6), Int16Field("K_002"),
                                                 NumericField("V_001_01"), DoubleField("V_002_01")})
                  .ok());
  ASSERT_TRUE(cat.CreateIndex("KYX_D0_00F_VEN", "KYX_D0_00FX", {"IDX"}).ok());
  ASSERT_TRUE(cat.CreateTable("KYX_D0_00F_ACQ", {Int32Field("IDX")}).ok());
  // The same index name on a second table: names are per table.
  ASSERT_TRUE(cat.CreateIndex("KYX_D0_00F_ACQ", "KYX_D0_00FX", {"IDX"}).ok());
  cn.Close();

  EXPECT_EQ(RawQuery(path, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid"),
            (Rows{{"table", "KYX_CARICATI", "KYX_CARICATI"},
                  {"index", "KYX_CARICATI_L__KYX_CARICATI", "KYX_CARICATI"},
                  {"table", "KYX_D0_00F_VEN", "KYX_D0_00F_VEN"},
                  {"index", "KYX_D0_00FX__KYX_D0_00F_VEN", "KYX_D0_00F_VEN"},
                  {"table", "KYX_D0_00F_ACQ", "KYX_D0_00F_ACQ"},
                  {"index", "KYX_D0_00FX__KYX_D0_00F_ACQ", "KYX_D0_00F_ACQ"}}));
  EXPECT_EQ(RawQuery(path, "SELECT name, type FROM pragma_table_info('KYX_D0_00F_VEN')"),
            (Rows{{"IDX", "INTEGER"},
                  {"K_001", "TEXT(6)"},
                  {"K_002", "SMALLINT"},
                  {"V_001_01", "DECIMAL(17,3)"},
                  {"V_002_01", "DOUBLE"}}));
  EXPECT_EQ(RawQuery(path, "SELECT name FROM pragma_index_info('KYX_CARICATI_L__KYX_CARICATI')"),
            (Rows{{"IDX"}, {"SINF"}}));
  // Text columns declare the JET collation; no index is unique.
  EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%\"SINF\" TEXT(10) COLLATE JET%'"),
            (Rows{{"1"}}));
  EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%UNIQUE%' OR sql LIKE '%PRIMARY%'"),
            (Rows{{"0"}}));

  // And the layer lists the same schema back.
  ASSERT_TRUE(cn.Open(path).ok());
  std::vector<std::string> tables;
  ASSERT_TRUE(cat.Tables(&tables).ok());
  EXPECT_EQ(tables, (std::vector<std::string>{"KYX_CARICATI", "KYX_D0_00F_VEN", "KYX_D0_00F_ACQ"}));
  std::vector<FieldInfo> cols;
  ASSERT_TRUE(cat.Columns("KYX_CARICATI", &cols).ok());
  std::vector<FieldInfo> by_name = {TextField("DATAORA", 20),        LongTextField("FILTRO", 512),
                                    LongTextField("FILTRO_SQL", 512), Int32Field("IDX"),
                                    Int32Field("NUM_REC"),           TextField("SINF", 10),
                                    TextField("STATO", 1)};
  EXPECT_EQ(cols, by_name);
  ASSERT_TRUE(cat.ColumnsInCreationOrder("KYX_D0_00F_VEN", &cols).ok());
  EXPECT_EQ(cols, (std::vector<FieldInfo>{Int32Field("IDX"), TextField("K_001", 6), Int16Field("K_002"),
                                          NumericField("V_001_01"), DoubleField("V_002_01")}));
  std::vector<IndexInfo> indexes;
  ASSERT_TRUE(cat.Indexes("KYX_D0_00F_ACQ", &indexes).ok());
  EXPECT_EQ(indexes, (std::vector<IndexInfo>{{"KYX_D0_00FX", {"IDX"}}}));
}

TEST_F(CatalogTest, AppendColumnGoesToTheEndAndExistingRowsHoldNull) {
  ASSERT_TRUE(cat.CreateTable("LAY_ELEM", {Int16Field("LAY"), TextField("SNTOT", 1)}).ok());
  ASSERT_TRUE(cn.Execute("INSERT INTO LAY_ELEM (LAY) VALUES (1)").ok());
  ASSERT_TRUE(cat.AppendColumn("LAY_ELEM", TextField("VIS2", 60)).ok());
  // A column that already exists is an error (the upgrade relies on this).
  Status dup = cat.AppendColumn("LAY_ELEM", TextField("SNTOT", 1));
  EXPECT_FALSE(dup.ok());
  EXPECT_NE(dup.description().find("SNTOT"), std::string::npos) << dup.ToString();
  std::vector<FieldInfo> cols;
  ASSERT_TRUE(cat.ColumnsInCreationOrder("LAY_ELEM", &cols).ok());
  EXPECT_EQ(cols, (std::vector<FieldInfo>{Int16Field("LAY"), TextField("SNTOT", 1), TextField("VIS2", 60)}));
  cn.Close();
  EXPECT_EQ(RawQuery(path, "SELECT LAY, VIS2 FROM LAY_ELEM"), (Rows{{"1", "NULL"}}));
}

TEST_F(CatalogTest, DropTableAndIndexRemoveThemAndMissingOnesAreErrors) {
  ASSERT_TRUE(cat.CreateTable("FILTRO", {Int16Field("KEY"), TextField("OPER", 1)}).ok());
  ASSERT_TRUE(cat.CreateIndex("FILTRO", "FILTRO_01L", {"KEY", "OPER"}).ok());
  EXPECT_TRUE(cat.HasTable("FILTRO"));
  ASSERT_TRUE(cat.DropIndex("FILTRO", "FILTRO_01L").ok());
  std::vector<IndexInfo> indexes;
  ASSERT_TRUE(cat.Indexes("FILTRO", &indexes).ok());
  EXPECT_TRUE(indexes.empty());
  ASSERT_TRUE(cat.DropTable("FILTRO").ok());
  EXPECT_FALSE(cat.HasTable("FILTRO"));
  EXPECT_FALSE(cat.DropTable("FILTRO").ok());
  EXPECT_FALSE(cat.CreateIndex("NOPE", "X", {"A"}).ok());
  std::vector<FieldInfo> cols;
  EXPECT_EQ(cat.Columns("NOPE", &cols).number(), kItemNotFound);
}

// A numeric(17,3) column keeps whole thousandths, so that every decimal of 17 digits is exact; a
// double column keeps doubles, so that a division there never turns integral.
TEST_F(CatalogTest, NumericColumnsKeepThousandthsAndDoubleColumnsDoubles) {
  ASSERT_TRUE(cat.CreateTable("T", {NumericField("A"), DoubleField("B"), DoubleField("C")}).ok());
  std::unique_ptr<Statement> st;
  ASSERT_TRUE(cn.Prepare("INSERT INTO T VALUES (?, 7, 2)", &st).ok());
  ASSERT_TRUE(st->Bind(1, Value::Decimal(99999999999999999)).ok());
  ASSERT_TRUE(st->Run().ok());
  cn.Close();
  EXPECT_EQ(RawQuery(path, "SELECT typeof(A), A, typeof(B), B / C FROM T"),
            (Rows{{"integer", "99999999999999999", "real", "3.5"}}));
}

// An index over more rows than the sort's memory holds is sorted in batches on worker threads and
// merged: the collation runs on those threads, and the index must come out whole, in its order,
// with the connection's own sorts left on one thread afterwards.
TEST_F(CatalogTest, AnIndexSortedInBatchesOnWorkerThreadsIsWholeAndInTheCollationsOrder) {
  ASSERT_TRUE(cat.CreateTable("T", {TextField("K", 20), Int32Field("N")}).ok());
  std::unique_ptr<Statement> st;
  ASSERT_TRUE(cn.BeginTransaction().ok());
  ASSERT_TRUE(cn.Prepare("INSERT INTO T VALUES (?, ?)", &st).ok());
  // Keys that only the collation orders: upper and lower case, accents, trailing blanks.
  const char* const forme[] = {"abc", "ABD", "\xE9t\xE9", "Ete", "zz ", "Zz", "m-n", "mn"};
  constexpr int kRighe = 40000;
  uint32_t x = 12345;
  for (int n = 0; n < kRighe; ++n) {
    x = x * 1103515245u + 12345u;
    const std::string k = forme[(x >> 16) % 8] + std::to_string((x >> 8) % 5000);
    ASSERT_TRUE(st->Bind(1, Value(k)).ok());
    ASSERT_TRUE(st->Bind(2, Value(int64_t{n})).ok());
    ASSERT_TRUE(st->Run().ok());
    st->Reset();
  }
  st.reset();
  ASSERT_TRUE(cn.Commit().ok());
  {
    // A small cache makes a small sort memory: the keys go in dozens of batches.
    PageCacheLimit poche_pagine(&cn, 16);
    ASSERT_TRUE(cat.CreateIndex("T", "T_K", {"K"}).ok());
  }
  const auto una_colonna = [&](const std::string& sql) {
    std::vector<std::string> valori;
    std::unique_ptr<Statement> q;
    bool riga = false;
    EXPECT_TRUE(cn.Prepare(sql, &q).ok()) << sql;
    while (q && q->Step(&riga).ok() && riga) valori.push_back(q->Read(0).AsText());
    return valori;
  };
  EXPECT_EQ(una_colonna("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(una_colonna("PRAGMA threads"), std::vector<std::string>{"0"});
  // Read through the index itself, in its order.
  const std::vector<std::string> chiavi =
      una_colonna("SELECT K FROM T INDEXED BY " + cn.QuoteName(cn.StoredIndexName("T", "T_K")) + " ORDER BY K");
  ASSERT_EQ(chiavi.size(), size_t{kRighe});
  for (size_t i = 1; i < chiavi.size(); ++i)
    ASSERT_LE(JetCompare(chiavi[i - 1], chiavi[i]), 0) << chiavi[i - 1] << " before " << chiavi[i];
}

// An index build asks its stop as it goes: a stop that says yes part-way ends it with an error and
// no index, and SQLite takes back the transaction it ran in (the row added in it goes too), leaving
// the connection usable and its sorts on one thread; a stop that never says yes lets it build the
// index, asking many times more than where the first stop came. Both with the sort on worker
// threads and on the calling thread alone, inside a transaction and outside one.
TEST_F(CatalogTest, AStopThatSaysYesPartWayEndsTheIndexBuildWithoutAnIndex) {
  ASSERT_TRUE(cat.CreateTable("T", {TextField("K", 20), Int32Field("N")}).ok());
  constexpr int kRighe = 20000;
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(kRighe - 1) + ") INSERT INTO T SELECT printf('k%05d', (i * 7919) % 20011), i FROM n")
                  .ok());
  const auto valore = [&](const std::string& sql) {
    std::unique_ptr<Statement> q;
    bool riga = false;
    if (!cn.Prepare(sql, &q).ok() || !q->Step(&riga).ok() || !riga) return std::string("(none)");
    return q->Read(0).AsText();
  };
  const std::string indice = cn.StoredIndexName("T", "T_K");
  const std::string indici = "SELECT count(*) FROM sqlite_master WHERE type = 'index'";
  constexpr int kAlla = 3;  // the stop says yes at its third ask
  struct Caso {
    bool sort_threads;
    bool transazione;
  };
  for (const Caso c : {Caso{true, true}, Caso{false, true}, Caso{true, false}, Caso{false, false}}) {
    SCOPED_TRACE(std::string(c.sort_threads ? "worker threads" : "one thread") +
                 (c.transazione ? ", in a transaction" : ", no transaction"));
    if (c.transazione) {
      ASSERT_TRUE(cn.BeginTransaction().ok());
      ASSERT_TRUE(cn.Execute("INSERT INTO T VALUES ('nuova', -1)").ok());
    }
    int chiesto = 0;
    const Status s = cat.CreateIndex("T", "T_K", {"K", "N"}, c.sort_threads, [&] { return ++chiesto == kAlla; });
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(chiesto, kAlla) << "the build went on after its stop";
    EXPECT_EQ(valore(indici), "0") << "an index was left";
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(valore("SELECT count(*) FROM T"), std::to_string(kRighe)) << "the transaction's row stayed";
    EXPECT_EQ(valore("PRAGMA threads"), "0");

    // The connection goes on: a stop that never says yes builds the index.
    int chiesto_intera = 0;
    ASSERT_TRUE(cat.CreateIndex("T", "T_K", {"K", "N"}, c.sort_threads, [&] { return ++chiesto_intera < 0; }).ok());
    EXPECT_GT(chiesto_intera, 10 * kAlla) << "the first stop did not come part-way";
    EXPECT_EQ(valore(indici), "1");
    EXPECT_EQ(valore("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(valore("SELECT count(*) FROM T INDEXED BY " + cn.QuoteName(indice) + " WHERE K >= ''"),
              std::to_string(kRighe));
    ASSERT_TRUE(cat.DropIndex("T", "T_K").ok());
  }
}

// SQLite keeps one progress handler per connection: a scope that puts its own in (an index build's
// stop) keeps calling the one it found, whose stop still stops, and puts it back at its end.
TEST_F(CatalogTest, AnIndexBuildsStopPutsBackTheProgressHandlerItFound) {
  ASSERT_TRUE(cat.CreateTable("T", {TextField("K", 20)}).ok());
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                         "INSERT INTO T SELECT printf('k%05d', (i * 7919) % 20011) FROM n")
                  .ok());
  int esterno = 0;
  bool ferma_esterno = false;
  SqliteProgress fuori(cn.handle(), 1000, [&] {
    ++esterno;
    return ferma_esterno;
  });
  int interno = 0;
  ASSERT_TRUE(cat.CreateIndex("T", "T_K", {"K"}, true, [&] { return ++interno < 0; }).ok());
  EXPECT_GT(interno, 0);
  EXPECT_GE(esterno, interno) << "the outer handler was not called during the build";
  // Back in place after the build: the outer one alone, asked by any statement.
  esterno = interno = 0;
  ASSERT_TRUE(cn.Execute("SELECT count(*) FROM T WHERE K LIKE '%9%'").ok());
  EXPECT_GT(esterno, 0) << "the outer handler was not put back";
  EXPECT_EQ(interno, 0);
  // The outer stop stops the build inside.
  ASSERT_TRUE(cat.DropIndex("T", "T_K").ok());
  ferma_esterno = true;
  EXPECT_FALSE(cat.CreateIndex("T", "T_K", {"K"}, true, [] { return false; }).ok());
  std::vector<IndexInfo> indexes;
  ASSERT_TRUE(cat.Indexes("T", &indexes).ok());
  EXPECT_TRUE(indexes.empty());
}

TEST(CatalogClosed, EveryCallOnAClosedConnectionSaysSo) {
  SqliteConnection cn;
  Catalog cat(cn);
  EXPECT_EQ(cat.CreateTable("T", {Int16Field("A")}).number(), kNotOpen);
  EXPECT_EQ(cat.AppendColumn("T", Int16Field("B")).number(), kNotOpen);
  std::vector<std::string> tables;
  EXPECT_EQ(cat.Tables(&tables).number(), kNotOpen);
}

}  // namespace
}  // namespace kyx::data
