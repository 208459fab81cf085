// The index of the in-memory copy of DATI by key codes: every row found by its key while the
// index grows, and a growth spread over the additions that follow it rather than made at once.
// The completion of a write of the copy when the user closes the program during it.
#include "engine/dati_memoria.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/data/sqlite_connection.h"
#include "platform/host/long_work.h"
#include "platform/host/scripted_host.h"
#include "tests/engine/ambiente_motore.h"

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

// The user closes the program while the completion beside the finishing builds DATI's last index
// again: that build stops, and DATI is as it was before the write of the copy (its rows, both its
// indexes), nothing committed and no transaction left open. The build's statement waits, as it
// starts, for the close to be held (SQLite's statement trace on DATI's connection), so that the
// close lands inside it whatever the speed of the machine.
TEST_F(Motore, ACloseDuringTheIndexBuildBesideTheFinishingLeavesDATIAsItWas) {
  using Righe = std::vector<std::vector<std::string>>;
  Risultato_Una_Chiave();
  ASSERT_TRUE(Sql(Mdb(3), "INSERT INTO DATI (c000, c001, k001) VALUES ('0000012', 'NORD', 'NORD'), "
                          "('9999994', ' ', '-')")
                  .empty());
  const std::string righe = "SELECT rowid, c000, c001, k001 FROM DATI ORDER BY rowid";
  const Righe prima = Sql(Mdb(3), righe);
  ASSERT_EQ(prima.size(), 2u);
  const auto indici = Indici(Mdb(3), "DATI");
  ASSERT_EQ(indici.size(), 2u);

  // A copy that replaces those rows, its write put off to the completion.
  Dati_Memoria& m = Copia_Vuota();
  for (int i = 0; i < 3000; ++i) {
    const data::Value codice("C" + std::to_string(i * 7919 % 3001));
    m.Aggiungi({data::Value("0000012"), codice, codice}, i + 1);
  }
  Indicizza_Dati_Memoria(m);
  m.aperta = m.modificata = m.sostituisci = true;
  Rimanda_Dati_Memoria();
  ASSERT_NE(Dati_Da_Scrivere(), nullptr);

  struct Attesa {
    std::mutex mu;
    std::condition_variable cv;
    bool in_costruzione = false, chiusa = false;
  } attesa;
  sqlite3* db = dynamic_cast<data::SqliteConnection&>(*Cn_MDB3).handle();
  sqlite3_trace_v2(
      db, SQLITE_TRACE_STMT,
      [](unsigned, void* p, void* st, void*) {
        auto* a = static_cast<Attesa*>(p);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (!sql || !std::strstr(sql, "CREATE INDEX") || !std::strstr(sql, "DATI_L2__DATI")) return 0;
        std::unique_lock<std::mutex> l(a->mu);
        a->in_costruzione = true;
        // Bounded: a build on the window's thread would never see the close come.
        a->cv.wait_for(l, std::chrono::seconds(30), [a] { return a->chiusa; });
        return 0;
      },
      &attesa);
  host::ScriptedHost host;
  host.on_pump = [&] {
    std::lock_guard<std::mutex> l(attesa.mu);
    if (!attesa.in_costruzione || attesa.chiusa) return;
    host::LongWork::HoldClose([] {}, true);
    attesa.chiusa = true;
    attesa.cv.notify_all();
  };
  {
    host::LongWork lavoro;
    Completa_Dati_Accanto();
    Completa_Dati();
  }
  host.on_pump = nullptr;
  sqlite3_trace_v2(db, 0, nullptr, nullptr);

  EXPECT_TRUE(attesa.chiusa) << "the close never came";
  EXPECT_FALSE(Cn_MDB3->InTransaction());
  EXPECT_EQ(Sql(Mdb(3), righe), prima) << "the write of the copy was kept";
  EXPECT_EQ(Indici(Mdb(3), "DATI"), indici);
  EXPECT_EQ(Sql(Mdb(3), "PRAGMA integrity_check"), (Righe{{"ok"}}));
  host.run_carried();
  EXPECT_FALSE(host::LongWork::Closing());
}

}  // namespace
}  // namespace kyx::test
