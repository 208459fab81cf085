// The ODBC backend against a throw-away PostgreSQL cluster through psqlODBC: texts in the code
// page, raw bytes, numbers and Null both ways, transactions, errors with the driver's reason, and
// the connection string built from a profile; statements failing at every stage, results read in
// blocks (and cut off half-way), and a link the server drops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/data/bulk_memory.h"
#include "platform/data/catalog.h"
#include "platform/data/forward_recordset.h"
#include "platform/data/odbc_connection.h"
#include "platform/data/static_recordset.h"
#include "tests/support/memoria.h"
#include "tests/support/pg_cluster.h"

namespace kyx::data {
namespace {

TEST(OdbcConnectionString, BracesValuesThatTheSyntaxWouldMisread) {
  setenv("KYX_ODBC_DRIVER", "Kyx Driver", 1);
  setenv("KYX_ODBC_EXTRA", "Port=5433", 1);
  struct Caso {
    OdbcTarget t;
    std::string atteso;
  };
  const Caso casi[] = {
      {{"srv", "DB", "U", "P"}, "DRIVER={Kyx Driver};SERVER=srv;DATABASE=DB;UID=U;PWD=P;Port=5433;"},
      {{"srv", "", "U", ""}, "DRIVER={Kyx Driver};SERVER=srv;UID=U;Port=5433;"},
      {{"srv", "DB", "U", "a;b}c"}, "DRIVER={Kyx Driver};SERVER=srv;DATABASE=DB;UID=U;PWD={a;b}}c};Port=5433;"},
  };
  for (const Caso& c : casi) EXPECT_EQ(OdbcConnectionString(c.t), c.atteso);
  unsetenv("KYX_ODBC_EXTRA");
  unsetenv("KYX_ODBC_DRIVER");
  EXPECT_EQ(OdbcConnectionString({"s", "", "u", ""}), "DRIVER=FreeTDS;SERVER=s;UID=u;");
}

class Odbc : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string errore;
    ASSERT_TRUE(pg_.Start(&errore)) << errore;
    ASSERT_TRUE(pg_.CreateDatabase("PROVA", &errore)) << errore;
    const Status s = cn_.Open({"127.0.0.1", "PROVA", "kyx", "segreta"});
    ASSERT_TRUE(s.ok()) << s.ToString();
  }
  void TearDown() override { cn_.Close(); }

  test::PgCluster pg_{"kyx", "segreta"};
  OdbcConnection cn_;
};

// A test program that runs several clusters one after the other, each removed at its end: the
// driver registration, which the driver manager reads once per process, serves every one.
// The states that say the link is gone: connection exceptions and the server's shutdown or end of
// the session; a statement cancelled or refused leaves the link as it was.
TEST(OdbcLinkState, StatesOfALinkTheServerDropped) {
  const std::pair<const char*, bool> casi[] = {{"08S01", true},  {"08001", true},  {"57P01", true},
                                               {"57P05", true},  {"57014", false}, {"57000", false},
                                               {"42P01", false}, {"HY000", false}, {"", false}, {"5", false}};
  for (const auto& [stato, perso] : casi) EXPECT_EQ(SqlStateMeansLinkLost(stato), perso) << stato;
}

TEST(OdbcInOneProcess, ClustersOneAfterAnotherAllConnect) {
  for (int giro = 0; giro < 2; ++giro) {
    SCOPED_TRACE(giro);
    test::PgCluster pg{"kyx", "segreta"};
    std::string errore;
    ASSERT_TRUE(pg.Start(&errore)) << errore;
    ASSERT_TRUE(pg.CreateDatabase("PROVA", &errore)) << errore;
    OdbcConnection cn;
    const Status s = cn.Open({"127.0.0.1", "PROVA", "kyx", "segreta"});
    EXPECT_TRUE(s.ok()) << s.ToString();
    cn.Close();
  }
}

TEST_F(Odbc, ValuesComeBackAsTheyWentInAndTheServerStoresTheTextAsUtf8) {
  EXPECT_EQ(cn_.dbms(), "PostgreSQL");
  Catalog catalogo(cn_);
  ASSERT_TRUE(catalogo.CreateTable("T_PROVA", {TextField("Testo", 10), Int16Field("Piccolo"), Int32Field("Intero"),
                                               DoubleField("Reale"), NumericField("Numero")})
                  .ok());
  ASSERT_TRUE(cn_.Execute("ALTER TABLE T_PROVA ADD Byte BYTEA").ok());
  std::string tutti;
  for (int b = 0; b < 256; ++b) tutti += static_cast<char>(b);
  std::unique_ptr<Statement> st;
  ASSERT_TRUE(cn_.Prepare("INSERT INTO T_PROVA VALUES (?, ?, ?, ?, ?, ?)", &st).ok());
  ASSERT_TRUE(st->Bind(1, Value("Citt\xE0 \xBF")).ok());
  ASSERT_TRUE(st->Bind(2, Value(-32768)).ok());
  ASSERT_TRUE(st->Bind(3, Value(int64_t{2147483647})).ok());
  ASSERT_TRUE(st->Bind(4, Value(0.1)).ok());
  ASSERT_TRUE(st->Bind(5, Value(1234.567)).ok());
  ASSERT_TRUE(BindOdbcBytes(*st, 6, tutti));
  ASSERT_TRUE(st->Run().ok());
  EXPECT_EQ(st->ChangedRows(), 1);
  ASSERT_TRUE(cn_.Execute("INSERT INTO T_PROVA (Testo) VALUES (NULL)").ok());

  // An independent reader sees UTF-8 text and the 256 bytes.
  EXPECT_EQ(pg_.Query("PROVA", "SELECT testo, length(byte), encode(byte, 'hex') = (SELECT string_agg(lpad(to_hex(g), "
                               "2, '0'), '' ORDER BY g) FROM generate_series(0, 255) g) FROM t_prova "
                               "WHERE testo IS NOT NULL"),
            "Citt\u00e0 \u00bf|256|t");

  StaticRecordset rs;
  ASSERT_TRUE(rs.Open(cn_, "SELECT * FROM T_PROVA ORDER BY Testo").ok());
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.Field("Testo").text(), "Citt\xE0 \xBF");
  EXPECT_EQ(rs.Field("Piccolo").integer(), -32768);
  EXPECT_EQ(rs.Field("Intero").integer(), 2147483647);
  EXPECT_DOUBLE_EQ(rs.Field("Reale").real(), 0.1);
  EXPECT_EQ(rs.Field("Numero"), Value::Decimal(1234567));
  EXPECT_EQ(rs.Field("Byte").text(), tutti);
  ASSERT_TRUE(rs.MoveNext().ok());
  EXPECT_TRUE(rs.Field("Testo").is_null());
  EXPECT_TRUE(rs.Field("Byte").is_null());

  // Decimals of 17 digits, 3 after the point, and their sums, come back exact; one of more
  // places as the nearest double.
  std::unique_ptr<Statement> dec;
  ASSERT_TRUE(cn_.Prepare("INSERT INTO T_PROVA (Testo, Numero) VALUES ('max', ?), ('dec', ?)", &dec).ok());
  ASSERT_TRUE(dec->Bind(1, Value::Decimal(99999999999999999)).ok());
  ASSERT_TRUE(dec->Bind(2, Value::Decimal(-9007199254740996)).ok());
  ASSERT_TRUE(dec->Run().ok());
  StaticRecordset somme;
  ASSERT_TRUE(somme.Open(cn_, "SELECT sum(Numero), CAST(1.5 AS numeric(10,4)) FROM T_PROVA WHERE Testo IN ('max', 'dec')").ok());
  EXPECT_EQ(somme.Field(0), Value::Decimal(99999999999999999 - 9007199254740996));
  EXPECT_EQ(somme.Field(1), Value(1.5));

  std::vector<FieldInfo> colonne;
  ASSERT_TRUE(cn_.ListColumns("T_PROVA", &colonne).ok());
  ASSERT_EQ(colonne.size(), 6u);
  EXPECT_EQ(colonne[0].type, FieldType::Text);
  EXPECT_EQ(colonne[0].size, 10);
  EXPECT_EQ(colonne[2].type, FieldType::Int32);
}

TEST_F(Odbc, ARolledBackTransactionLeavesNothingAndErrorsCarryTheServersReason) {
  ASSERT_TRUE(cn_.Execute("CREATE TABLE T_TRANS (N INT)").ok());
  ASSERT_TRUE(cn_.BeginTransaction().ok());
  ASSERT_TRUE(cn_.Execute("INSERT INTO T_TRANS VALUES (1)").ok());
  ASSERT_TRUE(cn_.Rollback().ok());
  ASSERT_TRUE(cn_.BeginTransaction().ok());
  ASSERT_TRUE(cn_.Execute("INSERT INTO T_TRANS VALUES (2)").ok());
  ASSERT_TRUE(cn_.Commit().ok());
  EXPECT_EQ(pg_.Query("PROVA", "SELECT n FROM t_trans"), "2");

  ForwardRecordset rs;
  const Status s = rs.Open(cn_, "SELECT * FROM T_MANCANTE");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("t_mancante"), std::string::npos) << s.description();

  OdbcConnection altro;
  const Status rifiuto = altro.Open({"127.0.0.1", "PROVA", "kyx", "sbagliata"});
  EXPECT_FALSE(rifiuto.ok());
  EXPECT_NE(rifiuto.description().find("password"), std::string::npos) << rifiuto.description();
  EXPECT_FALSE(altro.IsOpen());
  EXPECT_EQ(altro.Execute("SELECT 1").number(), kNotOpen);
}

}  // namespace
}  // namespace kyx::data

namespace kyx::data {
namespace {

using test::AzzeraPicco;
using test::PiccoMemoria;

// Statements the server refuses, each at its own stage: every one fails the step with the
// server's state and reason, and a recordset on it does not open (as an empty result would).
TEST_F(Odbc, AStatementTheServerRefusesFailsWithItsReasonWhereverItFails) {
  ASSERT_TRUE(cn_.Execute("CREATE TABLE T_UNO (N INT)").ok());
  ASSERT_TRUE(cn_.Execute("INSERT INTO T_UNO VALUES (0)").ok());
  struct Caso {
    const char* sql;
    const char* stato;   // the SQLSTATE in front of the reason
    const char* motivo;  // a piece of the server's text
  };
  const Caso casi[] = {
      {"SELECT * FROM T_MANCANTE", "42P01", "t_mancante"},           // refused when described
      {"SELECT NESSUNA FROM T_UNO", "42703", "nessuna"},             // refused when described
      {"SELECT 1 / N FROM T_UNO", "22012", "division by zero"},      // fails when run
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.sql);
    std::unique_ptr<Statement> st;
    Status s = cn_.Prepare(c.sql, &st);
    if (s.ok()) {
      (void)st->ColumnCount();  // what a recordset asks first
      bool riga = true;
      s = st->Step(&riga);
      EXPECT_FALSE(riga);
      // Stepped again, it does not pass for a result that has ended.
      EXPECT_FALSE(st->Step(&riga).ok());
    }
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.description().rfind(c.stato, 0), 0u) << s.description();
    EXPECT_NE(s.description().find(c.motivo), std::string::npos) << s.description();

    StaticRecordset statico;
    s = statico.Open(cn_, c.sql);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.description().find(c.motivo), std::string::npos) << s.description();
    EXPECT_FALSE(statico.IsOpen());
    ForwardRecordset avanti;
    s = avanti.Open(cn_, c.sql);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.description().find(c.motivo), std::string::npos) << s.description();
  }
  EXPECT_TRUE(cn_.IsOpen()) << "a refused statement leaves the link as it was";
  StaticRecordset dopo;
  ASSERT_TRUE(dopo.Open(cn_, "SELECT N FROM T_UNO").ok());
  EXPECT_EQ(dopo.RecordCount(), 1);
}

// Rows come in blocks as they are read: a result that fails half-way (here the server meets a
// division by zero at row 60,001) hands out the rows before the failure, then fails with the
// reason, and never ends as if it were whole; a static recordset over it does not open.
TEST_F(Odbc, AResultThatFailsHalfWayIsNeverTakenForAWholeOne) {
  const std::string sql =
      "SELECT N, CASE WHEN N > 60000 THEN 1 / (N - N) ELSE N END AS V FROM generate_series(1, 100000) AS G(N)";
  ForwardRecordset rs;
  Status s = rs.Open(cn_, sql);
  ASSERT_TRUE(s.ok()) << s.ToString();
  int64_t righe = 0;
  while (!rs.AfterLast()) {
    ++righe;
    ASSERT_EQ(rs.Field(0).AsInteger(), righe);
    s = rs.MoveNext();
    if (!s.ok()) break;
  }
  EXPECT_EQ(righe, 60000) << "the rows before the failure came in blocks";
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("22012"), std::string::npos) << s.description();
  EXPECT_NE(s.description().find("division by zero"), std::string::npos) << s.description();
  rs.Close();

  StaticRecordset statico;
  s = statico.Open(cn_, sql);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("division by zero"), std::string::npos) << s.description();
  EXPECT_FALSE(statico.IsOpen());

  // The connection goes on: the driver ended the cursor's transaction with the failure.
  StaticRecordset dopo;
  ASSERT_TRUE(dopo.Open(cn_, "SELECT 42").ok());
  EXPECT_EQ(dopo.Field(0).AsInteger(), 42);
}

// A result far bigger than one block (300,000 rows of about 270 bytes, some 80 MB as text) read
// front to back: the memory the read takes stays that of a block, not of the result.
TEST_F(Odbc, ABigResultIsReadWithTheMemoryOfABlock) {
  const int64_t kRighe = 300000;
  const std::string sql = "SELECT N, repeat('x', 256) || N AS T FROM generate_series(1, " + std::to_string(kRighe) +
                          ") AS G(N)";
  if (!AzzeraPicco() || PiccoMemoria() < 0) GTEST_SKIP() << "the system does not tell the peak memory";
  const int64_t prima = PiccoMemoria();
  ForwardRecordset rs;
  Status s = rs.Open(cn_, sql);
  ASSERT_TRUE(s.ok()) << s.ToString();
  int64_t righe = 0, byte = 0;
  for (; !rs.AfterLast(); s = rs.MoveNext()) {
    ASSERT_TRUE(s.ok()) << s.ToString();
    ++righe;
    byte += static_cast<int64_t>(rs.Field(1).text().size());
  }
  ASSERT_TRUE(s.ok()) << s.ToString();
  rs.Close();
  EXPECT_EQ(righe, kRighe);
  const int64_t crescita = PiccoMemoria() - prima;
  EXPECT_GT(byte, 70 << 20);
  // The address sanitizer keeps freed blocks in its quarantine (hundreds of MB) and the thread
  // sanitizer shadows every allocation, so there the peak says nothing of what the read holds;
  // the normal build measures it.
  if (test::kMemoriaSottoControlli) return;
  EXPECT_LT(crescita, byte / 8) << "peak growth " << (crescita >> 20) << " MB for a result of " << (byte >> 20)
                                << " MB";
}

// The server drops the link under an open connection (its session ended, as by a restart of the
// database): the next statement fails with the driver's reason, and from then on the connection
// counts as closed, so that its owner opens it again. A check of the link finds the same before
// any work is sent.
TEST_F(Odbc, ALinkTheServerDroppedIsFoundAndTheConnectionCountsAsClosed) {
  const auto taglia = [&] {
    EXPECT_EQ(pg_.Query("postgres", "SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity WHERE "
                                    "datname = 'PROVA' AND pid <> pg_backend_pid()"),
              "t");
  };
  ASSERT_TRUE(cn_.CheckLink().ok());
  taglia();
  EXPECT_TRUE(cn_.IsOpen()) << "nothing has told the driver yet";
  StaticRecordset rs;
  Status s = rs.Open(cn_, "SELECT 1");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("terminating connection"), std::string::npos) << s.description();
  EXPECT_FALSE(cn_.IsOpen());
  EXPECT_EQ(cn_.Execute("SELECT 1").number(), kNotOpen);

  ASSERT_TRUE(cn_.Open({"127.0.0.1", "PROVA", "kyx", "segreta"}).ok());
  ASSERT_TRUE(cn_.CheckLink().ok());
  ASSERT_TRUE(rs.Open(cn_, "SELECT 2").ok());
  EXPECT_EQ(rs.Field(0).AsInteger(), 2);
  taglia();
  s = cn_.CheckLink();
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("terminating connection"), std::string::npos) << s.description();
  // The server's own state for it, which says by itself that the link is gone, whatever the
  // driver's verdict on the connection.
  EXPECT_EQ(s.description().substr(0, 5), "57P01");
  EXPECT_TRUE(SqlStateMeansLinkLost(s.description().substr(0, 5)));
  EXPECT_FALSE(cn_.IsOpen());
}

}  // namespace
}  // namespace kyx::data
