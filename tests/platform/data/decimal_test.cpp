// Exact decimals of 17 digits, 3 after the point: conversions round to the nearest thousandth,
// sums stay exact whatever their count, and a decimal column of a local database keeps, sums,
// sorts and saves every value as the decimal it is.
#include "platform/data/decimal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data/adtg_reader.h"
#include "platform/data/adtg_writer.h"
#include "platform/data/catalog.h"
#include "platform/data/cell_store.h"
#include "platform/data/columnar_query.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/static_recordset.h"
#include "platform/data/table_recordset.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

constexpr int64_t kMax = kMaxThousandths;  // 99,999,999,999,999.999

TEST(Decimal, ConversionsRoundToTheNearestThousandthAndRefuseWhatDoesNotFit) {
  const struct {
    Value in;
    DecimalConversion esito;
    int64_t t;
  } casi[] = {
      {Value("12.5"), DecimalConversion::Ok, 12500},
      {Value(" -0.001 "), DecimalConversion::Ok, -1},
      {Value("0.0005"), DecimalConversion::Ok, 0},  // half to even
      {Value("0.0015"), DecimalConversion::Ok, 2},
      {Value("-0.0025"), DecimalConversion::Ok, -2},
      {Value("0.00051"), DecimalConversion::Ok, 1},
      {Value("99999999999999.999"), DecimalConversion::Ok, kMax},
      {Value("-99999999999999.999"), DecimalConversion::Ok, -kMax},
      {Value("100000000000000"), DecimalConversion::Overflow, 0},
      {Value("1E3"), DecimalConversion::Ok, 1000000},
      {Value("abc"), DecimalConversion::NotANumber, 0},
      {Value(), DecimalConversion::NotANumber, 0},
      {Value(int64_t{99999999999999}), DecimalConversion::Ok, 99999999999999000},
      {Value(int64_t{100000000000000}), DecimalConversion::Overflow, 0},
      {Value(2.145), DecimalConversion::Ok, 2145},
      {Value(-0.0), DecimalConversion::Ok, 0},
      {Value(9007199254740.996), DecimalConversion::Ok, 9007199254740996},
      {Value(1e14), DecimalConversion::Overflow, 0},
      {Value(Value::Decimal(-kMax)), DecimalConversion::Ok, -kMax},
      // A sum of decimals past 17 digits fits no column.
      {Value(Value::Decimal(kMax + 1)), DecimalConversion::Overflow, 0},
      {Value(Value::Decimal(-2 * kMax)), DecimalConversion::Overflow, 0},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.in.AsText());
    int64_t t = 0;
    EXPECT_EQ(ToThousandths(c.in, &t), c.esito);
    if (c.esito == DecimalConversion::Ok) {
      EXPECT_EQ(t, c.t);
    }
  }
}

TEST(Decimal, ReadsAsTextIntegerAndDoubleAsTheDecimalItIs) {
  EXPECT_EQ(Value::Decimal(12500).AsText(), "12.5");
  EXPECT_EQ(Value::Decimal(-1).AsText(), "-0.001");
  EXPECT_EQ(Value::Decimal(0).AsText(), "0");
  EXPECT_EQ(Value::Decimal(kMax).AsText(), "99999999999999.999");
  EXPECT_EQ(Value::Decimal(-kMax).AsText(), "-99999999999999.999");
  EXPECT_EQ(Value::Decimal(2500).AsInteger(), 2);
  EXPECT_EQ(Value::Decimal(3500).AsInteger(), 4);
  EXPECT_EQ(Value::Decimal(-2501).AsInteger(), -3);
  EXPECT_EQ(Value::Decimal(9007199254740996).AsDouble(), 9007199254740.996);
  EXPECT_TRUE(Value::Decimal(5).is_number());
  EXPECT_EQ(Value::Decimal(5), Value::Decimal(5));
  EXPECT_FALSE(Value::Decimal(5) == Value(int64_t{5}));
}

TEST(Decimal, ASumStaysExactForAnyCountOfTermsAndTurnsDoubleOnlyWithADoubleTerm) {
  ExactSum netto;
  netto.Add(Value::Decimal(100101));
  netto.Add(Value());
  netto.Add(Value::Decimal(-100100));
  EXPECT_EQ(netto.Result(), Value::Decimal(1)) << "amounts that net to 0.001";

  // Beyond 64 bits of thousandths on the way, back within 17 digits at the end.
  ExactSum grande;
  for (int i = 0; i < 1000; ++i) grande.Add(Value::Decimal(kMax));
  for (int i = 0; i < 999; ++i) grande.Add(Value::Decimal(-kMax));
  grande.Add(Value(int64_t{-1}));
  EXPECT_EQ(grande.Result(), Value::Decimal(kMax - 1000));

  ExactSum interi;
  interi.Add(Value(int64_t{2}));
  interi.Add(Value(int64_t{3}));
  EXPECT_EQ(interi.Result(), Value(int64_t{5}));

  ExactSum misto;
  misto.Add(Value::Decimal(100));
  misto.Add(Value(0.25));
  EXPECT_EQ(misto.Result().kind(), Value::Kind::Double);
  EXPECT_DOUBLE_EQ(misto.Result().real(), 0.35);

  EXPECT_TRUE(ExactSum().Result().is_null());
}

// Sums that end beyond 64 bits of thousandths (a hundred amounts of 17 digits), of units (two of
// the largest integers), and one made of two partial sums that each fit: none wraps round to a
// small or negative number; each comes back as the nearest double, no column holding it exactly.
TEST(Decimal, ASumThatEndsBeyond64BitsComesBackAsTheNearestDoubleNeverWrapped) {
  ExactSum importi;
  for (int i = 0; i < 100; ++i) importi.Add(Value::Decimal(kMax));
  ASSERT_EQ(importi.Result().kind(), Value::Kind::Double) << importi.Result().AsText();
  EXPECT_EQ(importi.Result().real(), 9999999999999999.9);

  ExactSum interi;
  interi.Add(Value(INT64_MAX));
  interi.Add(Value(INT64_MAX));
  ASSERT_EQ(interi.Result().kind(), Value::Kind::Double) << interi.Result().AsText();
  EXPECT_EQ(interi.Result().real(), 18446744073709551614.0);

  ExactSum parte_1, parte_2;
  for (int i = 0; i < 60; ++i) {
    parte_1.Add(Value::Decimal(kMax));
    parte_2.Add(Value::Decimal(kMax));
  }
  EXPECT_EQ(parte_1.Result(), Value::Decimal(60 * kMax)) << "a partial sum within 64 bits stays exact";
  parte_1.Add(parte_2);
  ASSERT_EQ(parte_1.Result().kind(), Value::Kind::Double) << parte_1.Result().AsText();
  EXPECT_EQ(parte_1.Result().real(), 11999999999999999.88);
  EXPECT_EQ(parte_1.AsDouble(), 11999999999999999.88);
}

class ColonnaDecimale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cn.Open(dir.file("KYX_2.MDB"), OpenMode::kCreate).ok());
    ASSERT_TRUE(Catalog(cn).CreateTable("T", {TextField("K_001", 4), NumericField("V_001_01")}).ok());
  }
  void Inserisci(const std::string& k, const Value& v) {
    std::unique_ptr<Statement> st;
    ASSERT_TRUE(cn.Prepare("INSERT INTO T VALUES (?,?)", &st).ok());
    ASSERT_TRUE(st->Bind(1, Value(k)).ok());
    ASSERT_TRUE(st->Bind(2, v).ok());
    ASSERT_TRUE(st->Run().ok());
  }
  std::vector<std::vector<Value>> Leggi(const std::string& sql) {
    StaticRecordset rs;
    EXPECT_TRUE(rs.Open(cn, sql).ok()) << sql;
    std::vector<std::vector<Value>> righe;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) righe.push_back({rs.Field(0), rs.Field(1)});
    return righe;
  }
  test::TempDir dir;
  SqliteConnection cn;
};

TEST_F(ColonnaDecimale, KeepsAndSumsEveryValueExactly) {
  Inserisci("A", Value::Decimal(kMax));
  Inserisci("A", Value::Decimal(-kMax + 1));
  Inserisci("B", Value::Decimal(9007199254740996));
  Inserisci("C", Value::Decimal(100101));
  Inserisci("C", Value::Decimal(-100100));
  // Through a table recordset, as the loaders write: a double is rounded to the thousandth, a
  // value beyond 17 digits is refused.
  TableRecordset rs;
  ASSERT_TRUE(rs.Open(cn, "T").ok());
  ASSERT_TRUE(rs.AddNew().ok());
  ASSERT_TRUE(rs.Set(0, Value("D")).ok());
  ASSERT_TRUE(rs.Set(1, Value(0.1)).ok());
  ASSERT_TRUE(rs.Update().ok());
  ASSERT_TRUE(rs.AddNew().ok());
  EXPECT_EQ(rs.Set(1, Value(1e15)).number(), kNumericOverflow);
  rs.CancelUpdate();

  const auto righe = Leggi("SELECT K_001, V_001_01 FROM T ORDER BY rowid");
  ASSERT_EQ(righe.size(), 6u);
  EXPECT_EQ(righe[0][1], Value::Decimal(kMax));
  EXPECT_EQ(righe[2][1], Value::Decimal(9007199254740996));
  EXPECT_EQ(righe[5][1], Value::Decimal(100));

  const auto somme = Leggi("SELECT K_001, sum(V_001_01) FROM T GROUP BY K_001");
  ASSERT_EQ(somme.size(), 4u);
  EXPECT_EQ(somme[0][1], Value::Decimal(1));
  EXPECT_EQ(somme[1][1], Value::Decimal(9007199254740996));
  EXPECT_EQ(somme[2][1], Value::Decimal(1)) << "two amounts that net to 0.001";
  EXPECT_EQ(somme[3][1], Value::Decimal(100));
}

// exact_sum, which every connection knows, answers as sum() wherever sum() answers (amounts that
// net out, a group of Nulls, a double among the whole thousandths, each read as a decimal column's
// sum), and gives the exact end of a running sum that passes 64 bits on its way and ends within
// them (93 of the largest amounts, as many of their opposite, then 0.005), where sum() stops with
// "integer overflow". A whole sum past 64 bits stops both alike.
TEST_F(ColonnaDecimale, ExactSumAnswersAsSumAndGoesOnWhereARunningSumStopsIt) {
  const std::string massimo = std::to_string(kMax);
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 187) "
                         "INSERT INTO T SELECT 'R', CASE WHEN i <= 93 THEN " + massimo + " WHEN i <= 186 THEN -" +
                         massimo + " ELSE 5 END FROM n ORDER BY i")
                  .ok());
  ASSERT_TRUE(cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 93) "
                         "INSERT INTO T SELECT 'F', " + massimo + " FROM n")
                  .ok());
  ASSERT_TRUE(cn.Execute("INSERT INTO T VALUES ('A', " + massimo + "), ('A', -" + massimo + " + 1), ('N', NULL), "
                         "('D', 2.5), ('D', 1)")
                  .ok());
  const auto somma = [&](const std::string& funzione, const char* gruppo, Value* v) {
    StaticRecordset rs;
    const Status s = rs.Open(cn, "SELECT " + funzione + "(V_001_01) FROM T WHERE K_001 = '" + gruppo + "'");
    if (s.ok()) *v = rs.Field(0);
    return s;
  };
  const struct {
    const char* gruppo;
    Value esatta;
    bool sum_si_ferma;  // sum() stops with "integer overflow"
  } casi[] = {
      {"A", Value::Decimal(1), false},
      {"N", Value::Null(), false},
      {"D", Value::Decimal(3500), false},  // 2.5 + 1, as sum() gives it
      {"R", Value::Decimal(5), true},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.gruppo);
    Value esatta, sqlite;
    ASSERT_TRUE(somma(kExactSumFunction, c.gruppo, &esatta).ok());
    EXPECT_EQ(esatta, c.esatta) << esatta.AsText();
    const Status s = somma("sum", c.gruppo, &sqlite);
    if (c.sum_si_ferma) {
      EXPECT_TRUE(IsSumOverflow(s)) << s.description();
    } else {
      ASSERT_TRUE(s.ok()) << s.description();
      EXPECT_EQ(esatta, sqlite);
    }
  }
  Value v;
  EXPECT_TRUE(IsSumOverflow(somma(kExactSumFunction, "F", &v))) << "93 of the largest amounts";
  EXPECT_TRUE(IsSumOverflow(somma("sum", "F", &v)));
}

TEST_F(ColonnaDecimale, AColumnOfAnOlderFileReadsTheDoublesItHolds) {
  ASSERT_TRUE(cn.Execute("CREATE TABLE VECCHIA (V_001_01 NUMERIC_REAL(17,3))").ok());
  ASSERT_TRUE(cn.Execute("INSERT INTO VECCHIA VALUES (2.5)").ok());
  StaticRecordset rs;
  ASSERT_TRUE(rs.Open(cn, "SELECT V_001_01 FROM VECCHIA").ok());
  EXPECT_EQ(rs.Field(0), Value(2.5));
}

TEST(Decimal, TheCellStoreOrdersDecimalsThatNoDoubleTellsApart) {
  CellStore s;
  s.Reset(1);
  const int64_t valori[] = {9007199254740997, 9007199254740995, -1, 9007199254740996, 0};
  for (int64_t v : valori) s.Append({Value::Decimal(v)});
  std::vector<int> ordine = {0, 1, 2, 3, 4};
  s.Sort(&ordine, {SortKey{0, false}});
  EXPECT_EQ(ordine, (std::vector<int>{2, 4, 1, 3, 0}));
  Value v;
  s.Read(3, 0, &v);
  EXPECT_EQ(v, Value::Decimal(9007199254740996));
}

TEST(Decimal, ASavedResultGivesBackEveryDecimal) {
  test::TempDir dir;
  const std::string file = dir.file("R.adtg");
  const std::vector<FieldInfo> campi = {TextField("c000", 12), NumericField("c001")};
  const std::vector<std::vector<Value>> righe = {{Value("A"), Value::Decimal(kMax)},
                                                 {Value("B"), Value::Decimal(-9007199254740996)},
                                                 {Value("C"), Value::Decimal(1)}};
  ASSERT_TRUE(WriteAdtgFile(file, campi, righe.size(), [&](size_t r) -> const std::vector<Value>& { return righe[r]; }).ok());
  std::ifstream in(file, std::ios::binary);
  const std::string byte((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<FieldInfo> letti;
  std::vector<std::vector<Value>> lette;
  ASSERT_TRUE(ReadAdtg(byte, &letti, &lette).ok());
  ASSERT_EQ(lette.size(), 3u);
  for (size_t r = 0; r < 3; ++r) EXPECT_EQ(lette[r][1], righe[r][1]) << r;
}

}  // namespace
}  // namespace kyx::data
