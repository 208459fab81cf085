// The widest sample sends only what the program can store: every number that travels in a
// two-byte wire field towards a one-byte field of a work file fits it.
#include <memory>
#include <string>

#include "tests/tools/dataserver/loopback.h"
#include "tools/dataserver/store.h"

namespace kyx::test {
namespace {

using namespace dataserver;

int64_t Massimo(Store& store, const std::string& sql) {
  std::unique_ptr<data::Statement> st;
  EXPECT_TRUE(store.connection().Prepare(sql, &st).ok()) << sql;
  bool row = false;
  if (!st || !st->Step(&row).ok() || !row) return -1;
  return st->Read(0).AsInteger();
}

TEST(GeneratorWorst, EveryByteFieldFitsItsByteDrillTargetsIncluded) {
  TempDir dir;
  WorstCaseOptions o;
  // The full width of the layout list, where a drill row of the last layouts points on; the rest
  // narrower, to keep the test short.
  o.systems = 3;
  o.elements = 2;
  o.descriptions = 0;
  ASSERT_TRUE(GenerateWorstCase(dir.file("w.db"), o).ok());
  Store store;
  ASSERT_TRUE(store.Open(dir.file("w.db")).ok());
  EXPECT_EQ(Massimo(store, "SELECT COUNT(*) FROM LAYOUT"), 256);
  // Columns stored on the program's side as a Byte (LAY of a drill row is the target layout).
  for (const char* sql : {
           "SELECT MAX(LAY) FROM LAY_DRILL", "SELECT MAX(K_KEY) FROM LAY_DRILL",
           "SELECT MAX(max(KEYV1,KEYV2,KEYV3,KEYV4,KEYV5,KEYV6,KEYV7,KEYV8,KEYV9)) FROM LAY_DRILL",
           "SELECT MAX(max(KEYO1,KEYO2,KEYO3,KEYO4,KEYO5,KEYO6,KEYO7,KEYO8,KEYO9)) FROM LAY_DRILL",
           "SELECT MAX(KEY_E) FROM MAPPA_CHIAVI", "SELECT MAX(IDX) FROM SISTEMI", "SELECT MAX(IDX) FROM CHIAVI",
           "SELECT MAX(LUN) FROM CHIAVI", "SELECT MAX(KEY_D) FROM CHIAVI", "SELECT MAX(ELEM) FROM VALORI",
           "SELECT MAX(max(DIM_F,COL_B,COL_O,PKEY_1,PKEY_9)) FROM LAYOUT", "SELECT MAX(max(RIG,COL)) FROM LAY_ELEM",
           "SELECT MAX(KEY) FROM LAY_FILTRO", "SELECT MAX(KEY) FROM FILTRI_UTENTE",
           "SELECT MAX(max(AREA,KEY)) FROM STRUTTURA_UTENTE"}) {
    const int64_t m = Massimo(store, sql);
    EXPECT_GE(m, 0) << sql;
    EXPECT_LE(m, 255) << sql;
  }
  // The last layouts drill round to the first ones.
  EXPECT_EQ(Massimo(store, "SELECT MIN(LAY) FROM LAY_DRILL WHERE K_LAY >= 255"), 1);
}

}  // namespace
}  // namespace kyx::test
