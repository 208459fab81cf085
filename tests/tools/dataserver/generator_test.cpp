// The sample generator: the same seed gives the same file, sizes scale, and the sample holds
// what the client's features need.
#include "tests/tools/dataserver/loopback.h"
#include "tools/dataserver/generator_detail.h"
#include "tools/dataserver/queries.h"
#include "tools/dataserver/store.h"

namespace kyx::test {
namespace {

using namespace dataserver;

std::vector<std::string> Column(Store& store, const std::string& sql) {
  std::unique_ptr<data::Statement> st;
  EXPECT_TRUE(store.connection().Prepare(sql, &st).ok());
  std::vector<std::string> out;
  bool row = false;
  while (st && st->Step(&row).ok() && row) out.push_back(st->Read(0).AsText());
  return out;
}

TEST(Generator, SameSeedSameFileOtherSeedOtherFile) {
  TempDir dir;
  ASSERT_TRUE(GenerateSample(dir.file("a.db"), SizeOptions(SampleSize::kSmall, 42)).ok());
  ASSERT_TRUE(GenerateSample(dir.file("b.db"), SizeOptions(SampleSize::kSmall, 42)).ok());
  ASSERT_TRUE(GenerateSample(dir.file("c.db"), SizeOptions(SampleSize::kSmall, 43)).ok());
  const std::string a = dir.read("a.db");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == dir.read("b.db"));
  EXPECT_FALSE(a == dir.read("c.db"));
  // Regenerating over an existing file replaces it.
  ASSERT_TRUE(GenerateSample(dir.file("c.db"), SizeOptions(SampleSize::kSmall, 42)).ok());
  EXPECT_TRUE(a == dir.read("c.db"));
}

TEST(Generator, SizesScale) {
  TempDir dir;
  int64_t small_rows = 0, medium_rows = 0, small_desc = 0, medium_desc = 0;
  {
    ASSERT_TRUE(GenerateSample(dir.file("s.db"), SizeOptions(SampleSize::kSmall, 1)).ok());
    Store s;
    ASSERT_TRUE(s.Open(dir.file("s.db")).ok());
    ASSERT_TRUE(s.Count("DATI_VENDITE", &small_rows).ok());
    ASSERT_TRUE(s.Count("DESCRIZIONI", &small_desc).ok());
  }
  {
    ASSERT_TRUE(GenerateSample(dir.file("m.db"), SizeOptions(SampleSize::kMedium, 1)).ok());
    Store m;
    ASSERT_TRUE(m.Open(dir.file("m.db")).ok());
    ASSERT_TRUE(m.Count("DATI_VENDITE", &medium_rows).ok());
    ASSERT_TRUE(m.Count("DESCRIZIONI", &medium_desc).ok());
  }
  EXPECT_EQ(small_rows, SizeOptions(SampleSize::kSmall, 1).sales_rows);
  EXPECT_EQ(medium_rows, SizeOptions(SampleSize::kMedium, 1).sales_rows);
  EXPECT_GT(medium_desc, 10 * small_desc);
  EXPECT_GT(SizeOptions(SampleSize::kLarge, 1).sales_rows, 1000000);
  SampleSize size;
  EXPECT_TRUE(ParseSize("medium", &size));
  EXPECT_EQ(size, SampleSize::kMedium);
  EXPECT_TRUE(ParseSize("huge", &size));
  EXPECT_EQ(size, SampleSize::kHuge);
  EXPECT_FALSE(ParseSize("enormous", &size));
}

// A scale multiplies the customers, products, sales rows and data-set rows, and never draws a
// code longer than its key: the huge sample at scale 2 stops its products at 999,999 (a
// millionth would need a seventh digit) and keeps its 99,999 customers (a hundred-thousandth a
// sixth).
TEST(Generator, ScaleMultipliesTheSampleWithEveryCodeWithinItsKey) {
  struct Case {
    const char* name;
    GeneratorOptions base;
    int scale;
    int customers, products;
    int64_t rows;
  };
  const Case cases[] = {
      {"small x1", SizeOptions(SampleSize::kSmall, 1), 1, 40, 30, 500},
      {"small x2", SizeOptions(SampleSize::kSmall, 1), 2, 80, 60, 1000},
      {"huge x1", SizeOptions(SampleSize::kHuge, 1), 1, 99999, 500000, 2000000},
      {"huge x2", SizeOptions(SampleSize::kHuge, 1), 2, kMaxCustomers, kMaxProducts, 4000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeneratorOptions o = ScaleOptions(c.base, c.scale);
    EXPECT_EQ(o.customers, c.customers);
    EXPECT_EQ(o.products, c.products);
    EXPECT_EQ(o.sales_rows, c.rows);
    EXPECT_EQ(o.data_set_rows, c.rows);
    EXPECT_EQ(o.agents, c.base.agents);
    EXPECT_EQ(o.huge, c.base.huge);
  }
  // The codes the huge sample at scale 2 draws: the last of each still fits its key (customer
  // 6, product 8).
  detail::Random random(1);
  const detail::Codes codes = detail::MakeCodes(ScaleOptions(HugeOptions(1), 2), random);
  ASSERT_EQ(codes.customers.size(), 99999u);
  ASSERT_EQ(codes.products.size(), 999999u);
  EXPECT_EQ(codes.customers.back().code, "C99999");
  EXPECT_EQ(codes.products.back().code.size(), 8u);
  EXPECT_EQ(codes.products.back().code.substr(2), "999999");

  // The small sample written at scale 1 and 2: twice the codes and rows, each code within its key.
  TempDir dir;
  int64_t counts[2][4] = {};
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string file = dir.file("s" + std::to_string(scale) + ".db");
    ASSERT_TRUE(GenerateSample(file, ScaleOptions(SizeOptions(SampleSize::kSmall, 1), scale)).ok());
    Store s;
    ASSERT_TRUE(s.Open(file).ok());
    const std::string data_set = "\"" + DataSetTable(sample::kSalesLibrary) + "\"";
    const std::string codes_of = "SELECT CODICE FROM DESCRIZIONI WHERE SISTEMA = 'VENDITE' AND KEY = ";
    int64_t* n = counts[scale - 1];
    // The customers: the codes with a live description (the former customer's is deleted).
    n[0] = std::stoll(Column(s, "SELECT COUNT(DISTINCT CODICE) FROM (" + codes_of + "9 AND STATO <> 'A')").at(0));
    n[1] = std::stoll(Column(s, "SELECT COUNT(DISTINCT CODICE) FROM (" + codes_of + "10)").at(0));
    ASSERT_TRUE(s.Count("DATI_VENDITE", &n[2]).ok());
    ASSERT_TRUE(s.Count(data_set, &n[3]).ok());
    EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM DESCRIZIONI D JOIN CHIAVI K ON K.SISTEMA = D.SISTEMA AND "
                        "K.IDX = D.KEY WHERE LENGTH(D.CODICE) > K.LUN"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM DATI_VENDITE WHERE LENGTH(K_009) > 6 OR LENGTH(K_010) > 8"),
              std::vector<std::string>{"0"});
    // The data set cuts its codes to the key's length: each must still be a code of the sample.
    EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM " + data_set + " WHERE K_009 NOT IN (" + codes_of + "9) OR K_010 NOT IN (" +
                            codes_of + "10)"),
              std::vector<std::string>{"0"});
  }
  EXPECT_EQ(counts[0][0], 40);
  EXPECT_EQ(counts[0][1], 30);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[1][i], 2 * counts[0][i]) << i;
}

TEST(Generator, SampleHoldsWhatTheClientFeaturesNeed) {
  TempDir dir;
  ASSERT_TRUE(GenerateSample(dir.file("s.db"), SizeOptions(SampleSize::kSmall, 1)).ok());
  Store s;
  ASSERT_TRUE(s.Open(dir.file("s.db")).ok());
  EXPECT_EQ(Column(s, "SELECT GROUP_CONCAT(DISTINCT KINDB) FROM (SELECT KINDB FROM CHIAVI ORDER BY KINDB)"),
            std::vector<std::string>{"A,D,I,K"});
  EXPECT_EQ(Column(s, "SELECT GROUP_CONCAT(DISTINCT ATTR) FROM (SELECT ATTR FROM CHIAVI ORDER BY ATTR)"),
            std::vector<std::string>{"1,2,3,A,B,C,D,I,K"});
  EXPECT_FALSE(Column(s, "SELECT FORMATO FROM CHIAVI WHERE FORMATO LIKE '#MID(%'").empty());
  EXPECT_EQ(Column(s, "SELECT GROUP_CONCAT(DISTINCT STATO) FROM (SELECT STATO FROM DESCRIZIONI ORDER BY STATO)"),
            std::vector<std::string>{" ,A"});
  EXPECT_EQ(Column(s, "SELECT MAX(PROG) FROM DESCRIZIONI"), std::vector<std::string>{"16"});
  EXPECT_EQ(Column(s, "SELECT MAX(TEMPO) <= '" + std::string(sample::kLastChange) + "' FROM DESCRIZIONI"),
            std::vector<std::string>{"1"});
  // Two systems sharing part of their key map, both ways.
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM MAPPA_CHIAVI WHERE SISTEMA <> ELENCATO"), std::vector<std::string>{"14"});
  // Layouts with levels, a column key, totals, a formula and drill rows.
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM LAY_ELEM WHERE CALC LIKE '#L_(%' OR CALC LIKE '#R_(%'"),
            std::vector<std::string>{"14"});
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM LAY_ELEM WHERE CALC LIKE '#C_(%'"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM LAY_ELEM WHERE CALC LIKE 'c%' OR CALC LIKE '(c%'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM LAY_DRILL"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column(s, "SELECT COUNT(*) FROM UTENTI"), std::vector<std::string>{"2"});
}

// The levels dialog asks for every parameter a layout labels: each one the sample's layouts label
// is one their elements use, its placeholder #Xn in a filter value or a formula of the layout (a
// parameter nobody reads would let the user type a year and get the figures of another).
TEST(Generator, EveryParameterALayoutAsksForIsOneItsElementsUse) {
  TempDir dir;
  ASSERT_TRUE(GenerateSample(dir.file("s.db"), SizeOptions(SampleSize::kSmall, 1)).ok());
  Store s;
  ASSERT_TRUE(s.Open(dir.file("s.db")).ok());
  int chiesti = 0;
  for (int n = 1; n <= 9; ++n) {
    const std::string parametro = "trim(l.PARM_" + std::to_string(n) + ")", segnaposto = "'#X" + std::to_string(n) + "'";
    chiesti += std::stoi(Column(s, "SELECT COUNT(*) FROM LAYOUT l WHERE " + parametro + " <> ''")[0]);
    EXPECT_EQ(Column(s, "SELECT l.SISTEMA || ' ' || l.IDX || ': ' || " + parametro + " FROM LAYOUT l WHERE " +
                            parametro + " <> '' AND NOT EXISTS (SELECT 1 FROM LAY_FILTRO f WHERE f.SISTEMA = l.SISTEMA "
                            "AND f.LAY = l.IDX AND instr(f.VALORE, " + segnaposto + ") > 0) AND NOT EXISTS (SELECT 1 "
                            "FROM LAY_ELEM e WHERE e.SISTEMA = l.SISTEMA AND e.LAY = l.IDX AND instr(e.CALC, " +
                            segnaposto + ") > 0)"),
              std::vector<std::string>{})
        << "parameter " << n << " asked for and never used";
  }
  EXPECT_EQ(chiesti, 3) << "the year of \"Vendite per zona e agente\", the two months of the monthly layout";
}

}  // namespace
}  // namespace kyx::test
