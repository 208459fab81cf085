// Parameter arrays on PostgreSQL over psqlODBC: a table written block by block holds exactly what
// the same rows written one run of a prepared statement at a time hold (texts with accents,
// NULLs, empty values, the largest numbers, bytes), and a block the server refuses comes back
// with the driver's reason and is not counted as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/data/odbc_batch.h"
#include "platform/data/odbc_connection.h"
#include "tests/support/pg_cluster.h"

namespace kyx {
namespace {

using data::BatchType;
using data::Value;

class OdbcBatchTest : public ::testing::Test {
 protected:
  OdbcBatchTest() : pg_("kyxbatch", "Segreta1") {}

  void SetUp() override {
    std::string errore;
    ASSERT_TRUE(pg_.Start(&errore)) << errore;
    ASSERT_TRUE(pg_.CreateDatabase("PROVE", &errore)) << errore;
    ASSERT_TRUE(cn_.OpenString(pg_.ConnectionString("PROVE")).ok());
  }

  std::string Q(const std::string& sql) const { return pg_.Query("PROVE", sql); }

  test::PgCluster pg_;
  data::OdbcConnection cn_;
};

const std::vector<BatchType> kTipi{BatchType::kInteger, BatchType::kText, BatchType::kText,
                                   BatchType::kInteger, BatchType::kDouble, BatchType::kBytes};
constexpr char kTabella[] =
    "(id INT, testo VARCHAR(40), nota TEXT, intero BIGINT, reale DOUBLE PRECISION, dati BYTEA)";

std::string Tutti_I_Byte() {
  std::string b;
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b;
}

// The rows both ways write: Windows-1252 texts with accents, the euro sign and the filler
// character, a NULL and an empty value in each column, the largest and smallest numbers, bytes of
// every value, cells of very different widths in one block.
std::vector<std::vector<Value>> Righe() {
  const Value null;
  std::vector<std::vector<Value>> r{
      {1, "Perch\xE9 \x80 \xE0\xE8\xEC\xF2\xF9 \xBF", "\xC0 la caff\xE8", std::numeric_limits<int64_t>::max(),
       std::numeric_limits<double>::max(), Tutti_I_Byte()},
      {2, "", null, std::numeric_limits<int64_t>::min(), -std::numeric_limits<double>::max(), std::string()},
      {3, null, "", 0, std::numeric_limits<double>::denorm_min(), null},
      {4, std::string(40, 'x'), std::string(10000, '\xE9'), -1, -0.0, std::string(100000, '\x01')},
      {5, "O'Brien; \"q\" | \\", "a\\b\r\nc", null, null, std::string(1, '\0')},
      {6, "\x9F\x8A\x9A", null, (int64_t{1} << 53) + 1, 0.1, null},
      {7, null, null, null, null, null},
  };
  for (int i = 8; i <= 23; ++i)
    r.push_back({i, "Riga " + std::to_string(i), std::string(static_cast<size_t>(i), 'n'), int64_t{i} * 1000000007,
                 i / 7.0, std::string(static_cast<size_t>(i * 3), static_cast<char>(i))});
  return r;
}

// One row at a time through the prepared statement of the connection, as the tools wrote before.
void Una_Alla_Volta(data::OdbcConnection& cn, const std::string& tabella, const std::vector<std::vector<Value>>& righe) {
  std::unique_ptr<data::Statement> st;
  ASSERT_TRUE(cn.Prepare("INSERT INTO " + tabella + " VALUES (?, ?, ?, ?, ?, ?)", &st).ok());
  for (const auto& r : righe) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(st->Bind(i + 1, r[static_cast<size_t>(i)]).ok());
    if (r[5].is_null()) {
      ASSERT_TRUE(st->Bind(6, r[5]).ok());
    } else {
      ASSERT_TRUE(data::BindOdbcBytes(*st, 6, r[5].text()));
    }
    ASSERT_TRUE(st->Run().ok());
  }
}

TEST_F(OdbcBatchTest, StoresWhatOneRunPerRowStores) {
  ASSERT_EQ(Q(std::string("CREATE TABLE per_riga ") + kTabella + "; CREATE TABLE a_blocchi " + kTabella), "");
  const auto righe = Righe();
  ASSERT_NO_FATAL_FAILURE(Una_Alla_Volta(cn_, "per_riga", righe));

  // Blocks of five rows, in one transaction: several blocks, the last one short.
  data::OdbcBatch b;
  data::OdbcBatch::Limits limiti;
  limiti.rows = 5;
  ASSERT_TRUE(b.Prepare(cn_, "INSERT INTO a_blocchi VALUES (?, ?, ?, ?, ?, ?)", kTipi, limiti).ok());
  ASSERT_TRUE(cn_.BeginTransaction().ok());
  for (const auto& r : righe) ASSERT_TRUE(b.Add(r).ok());
  ASSERT_TRUE(b.Flush().ok());
  ASSERT_TRUE(cn_.Commit().ok());
  EXPECT_EQ(b.written(), static_cast<int64_t>(righe.size()));
  EXPECT_EQ(b.blocks(), 5);
  EXPECT_EQ(b.pending(), 0u);

  // Compared by the server itself, NULLs with NULLs, then a few cells read back as text.
  EXPECT_EQ(Q("SELECT count(*) FROM a_blocchi"), std::to_string(righe.size()));
  EXPECT_EQ(Q("SELECT count(*) FROM (SELECT * FROM per_riga EXCEPT ALL SELECT * FROM a_blocchi) d"), "0");
  EXPECT_EQ(Q("SELECT count(*) FROM (SELECT * FROM a_blocchi EXCEPT ALL SELECT * FROM per_riga) d"), "0");
  EXPECT_EQ(Q("SELECT testo, nota, intero, reale FROM a_blocchi WHERE id = 1"),
            "Perch\xC3\xA9 \xE2\x82\xAC \xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9 \xC2\xBF|\xC3\x80 la caff\xC3\xA8|"
            "9223372036854775807|1.7976931348623157e+308");
  EXPECT_EQ(Q("SELECT quote_nullable(testo), quote_nullable(nota), quote_nullable(intero), quote_nullable(reale), "
              "quote_nullable(encode(dati, 'hex')) FROM a_blocchi WHERE id IN (2, 3, 7) ORDER BY id"),
            "''|NULL|'-9223372036854775808'|'-1.7976931348623157e+308'|'';"
            "NULL|''|'0'|'5e-324'|NULL;NULL|NULL|NULL|NULL|NULL");
  EXPECT_EQ(Q("SELECT encode(dati, 'hex') = (SELECT string_agg(lpad(to_hex(i), 2, '0'), '' ORDER BY i) FROM "
              "generate_series(0, 255) i) FROM a_blocchi WHERE id = 1"),
            "t");
  EXPECT_EQ(Q("SELECT length(nota), octet_length(dati), reale::text, intero FROM a_blocchi WHERE id = 4"),
            "10000|100000|-0|-1");
  EXPECT_EQ(Q("SELECT testo, intero, reale, encode(dati, 'hex') FROM a_blocchi WHERE id = 6 OR id = 5 ORDER BY id"),
            "O'Brien; \"q\" | \\|||00;\xC5\xB8\xC5\xA0\xC5\xA1|9007199254740993|0.1|");
}

// A numeric(17,3) parameter takes every kind of number as the exact decimal it stands for, and
// refuses a text and a number of more than 17 digits before anything is sent.
TEST_F(OdbcBatchTest, ADecimalParameterStoresEveryDigit) {
  ASSERT_EQ(Q("CREATE TABLE importi (id INT, importo NUMERIC(17,3))"), "");
  data::OdbcBatch b;
  ASSERT_TRUE(b.Prepare(cn_, "INSERT INTO importi VALUES (?, ?)", {BatchType::kInteger, BatchType::kDecimal}).ok());
  const std::vector<Value> valori = {Value::Decimal(99999999999999999), Value::Decimal(-9007199254740993),
                                     Value::Decimal(1), Value(int64_t{42}), Value(0.1), Value(2.0005), Value()};
  for (size_t i = 0; i < valori.size(); ++i) ASSERT_TRUE(b.Add({Value(static_cast<int64_t>(i)), valori[i]}).ok()) << i;
  for (const Value& cattivo : {Value("12.5"), Value::Decimal(100000000000000000), Value(1e14)}) {
    const data::Status s = b.Add({Value(int64_t{99}), cattivo});
    EXPECT_EQ(s.number(), data::kTypeMismatch) << cattivo.AsText();
  }
  ASSERT_TRUE(b.Flush().ok());
  EXPECT_EQ(Q("SELECT string_agg(coalesce(importo::text, 'NULL'), ' ' ORDER BY id) FROM importi"),
            "99999999999999.999 -9007199254740.993 0.001 42.000 0.100 2.001 NULL");  // 2.0005 is 2.00050000000000016...
}

// Each way a block can be refused: a constraint violated in the middle of the rows, a value too
// wide for its column, the table dropped before the rows came. The refusal carries the driver's
// reason, the rows of that block are not counted, and nothing gathered is left to send.
TEST_F(OdbcBatchTest, ARefusedBlockIsReportedWithTheDriversReasonAndNotCounted) {
  ASSERT_EQ(Q("CREATE TABLE chiavi (id INT PRIMARY KEY, testo VARCHAR(5))"), "");
  struct Caso {
    const char* nome;
    int riga_cattiva;           // the row (1..10) the server refuses
    const char* testo_cattivo;  // its text, or null for a duplicate key
    const char* motivo;         // what the reason says
  };
  for (const Caso& c : {Caso{"duplicate key", 7, nullptr, "duplicate key"},
                        Caso{"value too long", 6, "troppo lungo", "too long"}}) {
    SCOPED_TRACE(c.nome);
    data::OdbcBatch b;
    data::OdbcBatch::Limits limiti;
    limiti.rows = 4;
    ASSERT_TRUE(b.Prepare(cn_, "INSERT INTO chiavi VALUES (?, ?)", {BatchType::kInteger, BatchType::kText}, limiti).ok());
    ASSERT_TRUE(cn_.BeginTransaction().ok());
    data::Status s;
    int fermata = 0;
    for (int i = 1; i <= 10 && s.ok(); ++i) {
      const bool cattiva = i == c.riga_cattiva;
      const int id = cattiva && !c.testo_cattivo ? 2 : i;
      s = b.Add({Value(id), Value(std::string(cattiva && c.testo_cattivo ? c.testo_cattivo : "ok"))});
      fermata = i;
    }
    if (s.ok()) s = b.Flush();
    // Rows 5..8 make the second block: sent when row 9 comes, refused there.
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(fermata, 9);
    EXPECT_NE(s.description().find(c.motivo), std::string::npos) << s.description();
    EXPECT_NE(s.description().find("of a block of 4"), std::string::npos) << s.description();
    EXPECT_EQ(b.written(), 4);
    EXPECT_EQ(b.pending(), 0u);
    ASSERT_TRUE(cn_.Rollback().ok());
    EXPECT_EQ(Q("SELECT count(*) FROM chiavi"), "0");
  }

  // Dropped by someone else between the prepare and the block.
  ASSERT_EQ(Q("CREATE TABLE sparita (id INT)"), "");
  data::OdbcBatch b;
  ASSERT_TRUE(b.Prepare(cn_, "INSERT INTO sparita VALUES (?)", {BatchType::kInteger}).ok());
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(b.Add({Value(i)}).ok());
  ASSERT_EQ(Q("DROP TABLE sparita"), "");
  const data::Status s = b.Flush();
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("does not exist"), std::string::npos) << s.description();
  EXPECT_EQ(b.written(), 0);
  EXPECT_EQ(b.pending(), 0u);
}

// Values of another kind than their parameter's are taken as a prepared statement binds them, or
// refused before anything is sent.
TEST_F(OdbcBatchTest, ConvertsOrRefusesValuesOfAnotherKind) {
  ASSERT_EQ(Q("CREATE TABLE tipi (n BIGINT, d DOUBLE PRECISION, t VARCHAR(20))"), "");
  data::OdbcBatch b;
  ASSERT_TRUE(b.Prepare(cn_, "INSERT INTO tipi VALUES (?, ?, ?)",
                        {BatchType::kInteger, BatchType::kDouble, BatchType::kText})
                  .ok());
  ASSERT_TRUE(b.Add({Value(12.0), Value(7), Value(42)}).ok());
  EXPECT_FALSE(b.Add({Value(1.5), Value(1.0), Value("x")}).ok());
  EXPECT_FALSE(b.Add({Value("12"), Value(1.0), Value("x")}).ok());
  EXPECT_FALSE(b.Add({Value(1), Value("1.0"), Value("x")}).ok());
  EXPECT_FALSE(b.Add({Value(1), Value(1.0)}).ok());
  EXPECT_EQ(b.pending(), 1u);
  ASSERT_TRUE(b.Flush().ok());
  EXPECT_EQ(Q("SELECT n, d, t FROM tipi"), "12|7|42");
}

}  // namespace
}  // namespace kyx
