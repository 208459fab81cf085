// The index of the in-memory copy of DATI by key codes: every row found by its key while the
// index grows, and a growth spread over the additions that follow it rather than made at once.
#include "engine/dati_memoria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kyx::test {
namespace {

TEST(IndiceDatiMemoria, AGrowthMovesItsPlacesAFewAtATimeAndEveryKeyIsFoundMeanwhile) {
  std::vector<std::string> chiavi;
  for (int i = 0; i < 6000; ++i) chiavi.push_back("K" + std::to_string(i * 7919 % 100003));
  const auto chiave_di = [&](size_t r, std::string* h) { *h = chiavi[r]; };
  Indice_Dati_Memoria indice;
  std::string h;
  const auto trovate = [&](size_t fino_a) {
    for (size_t r = 0; r < fino_a; ++r)
      if (indice.Trova(chiavi[r], chiave_di, h) != static_cast<int64_t>(r)) return false;
    return true;
  };
  int crescite = 0;
  size_t da_spostare = 0;
  for (size_t r = 0; r < chiavi.size(); ++r) {
    EXPECT_EQ(indice.Trova(chiavi[r], chiave_di, h), -1) << r;
    indice.Aggiungi(chiavi[r], r);
    EXPECT_EQ(indice.Trova(chiavi[r], chiave_di, h), static_cast<int64_t>(r)) << r;
    // Just after a growth (some of) the old table's places are still to move, and every key
    // added so far is found, in the new table or in the old one.
    if (indice.Da_Spostare() > da_spostare) {
      ++crescite;
      EXPECT_TRUE(trovate(r + 1)) << "after the growth at key " << r;
    }
    da_spostare = indice.Da_Spostare();
    if (r % 500 == 0) {
      EXPECT_TRUE(trovate(r + 1)) << r;
    }
  }
  // From 1024 places to 2048, 4096, 8192 and 16384 (at 512, 1024, 2048 and 4096 keys): each
  // growth spread.
  EXPECT_EQ(crescite, 4);
  EXPECT_EQ(indice.Da_Spostare(), 0u) << "the last growth is over";
  EXPECT_TRUE(trovate(chiavi.size()));
  EXPECT_EQ(indice.Trova("nessuna", chiave_di, h), -1);

  Indice_Dati_Memoria spostato = std::move(indice);
  EXPECT_EQ(spostato.Trova(chiavi[5], chiave_di, h), 5);
  indice.Svuota();
  EXPECT_EQ(indice.Trova(chiavi[5], chiave_di, h), -1);
}

}  // namespace
}  // namespace kyx::test
