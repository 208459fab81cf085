// Elaborations in "SQL" mode when the database fails them: a data table that is not there, a
// database restarted under the program's open connection, a database stopped while a run reads
// it. A failed run shows one message with the driver's reason, ends without a result and saves
// nothing into the history; a dropped link is opened again by the next run, or the run says why.
// And the description update, whose rows come in blocks, when their read fails half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/modi_esecuzione.h"
#include "engine/stato_motore.h"
#include "common/impostazioni.h"
#include "server/collegamento.h"
#include "server/master_sql.h"
#include "platform/vb/vb.h"
#include "tests/server/sql/ambiente_sql.h"

namespace kyx {
namespace {

using test::Forma;

const Forma kForme[] = {
    {"zones and agents on two row levels", 1, {7, 8}, {}, "000"},
    {"months as generated columns (a value list first)", 2, {7}, {2}, "999"},
};

class GuastiSql : public test::AmbienteSql, public ::testing::WithParamInterface<Forma> {
 protected:
  void SetUp() override {
    AmbienteSql::SetUp();
    if (HasFatalFailure()) return;
    Accedi_Sql();
  }
  void TearDown() override {
    Connesso = Disconnetti();
    agganci_motore::reset();
  }

  // A run of `f` for the year 2024, with the history's save and the progress bar watched; its
  // outcome.
  bool Esegui(const Forma& f) {
    agganci_motore::Salva_Layout = [this](const std::string& operazione, int16_t) {
      if (operazione == "ADD") ++salvate_;
    };
    agganci_motore::Imposta_Progresso = [this](float, float) {
      barra_visibile_ = true;
      if (al_progresso_) {
        auto azione = std::move(al_progresso_);
        al_progresso_ = nullptr;
        azione();
      }
    };
    agganci_motore::Nascondi_Progresso = [this] { barra_visibile_ = false; };
    Prepara_Elaborazione(f.layout, f.righe, f.colonne);
    return Esegui_Elaborazione();
  }

  // The one box a failed run showed (its text), after checking that it was the only one, that it
  // ends with the driver's reason and not with the driver's notes on its own state, and that the
  // run left no progress bar behind.
  std::string Unico_Messaggio() const {
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().size(), 1u);
    EXPECT_FALSE(barra_visibile_) << "the run left its progress bar standing";
    const std::string testo = host.shown().empty() ? "" : host.shown().back().text;
    for (const char* nota : {"No query has been executed with that handle", "The connection has been lost", ";\n"})
      EXPECT_EQ(testo.find(nota), std::string::npos) << testo;
    return testo;
  }

  bool barra_visibile_ = false;        // the progress bar shown and not hidden since
  int salvate_ = 0;                    // elaborations saved into the history
  std::function<void()> al_progresso_;  // run once when the query loop starts
};

TEST_P(GuastiSql, ADataTableThatIsNotThereEndsTheRunWithTheDriversReasonAndSavesNothing) {
  const Forma& f = GetParam();
  ASSERT_TRUE(Esegui(f));
  const auto atteso = Risultato();
  ASSERT_GE(atteso.size(), 3u);
  ASSERT_EQ(salvate_, 1);

  ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER TABLE kyx_d0_00f_vendite RENAME TO kyx_d0_00f_altrove"), "");
  host.expect(std::string("Errore 027 - Richiesta_ESEGUI\r") + f.prima_query + "\r");
  EXPECT_FALSE(Esegui(f)) << "no result";
  EXPECT_EQ(salvate_, 1) << "nothing saved into the history";
  const std::string testo = Unico_Messaggio();
  EXPECT_NE(testo.find("42P01"), std::string::npos) << testo;
  EXPECT_TRUE(testo.ends_with("kyx_d0_00f_vendite\" does not exist")) << testo;
  ASSERT_FALSE(host.shown().empty());
  EXPECT_EQ(host.shown().back().style, 16) << "critical icon";

  // The table back, the same run gives the result again.
  ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER TABLE kyx_d0_00f_altrove RENAME TO kyx_d0_00f_vendite"), "");
  ASSERT_TRUE(Esegui(f));
  EXPECT_EQ(Risultato(), atteso);
  EXPECT_EQ(salvate_, 2);
  EXPECT_EQ(host.shown().size(), 1u);
}

TEST_P(GuastiSql, ADatabaseRestartedUnderTheOpenConnectionIsOpenedAgainByTheNextRun) {
  const Forma& f = GetParam();
  ASSERT_TRUE(Esegui(f));
  const auto atteso = Risultato();
  ASSERT_GE(atteso.size(), 3u);
  ASSERT_TRUE(Cn_SQL && Cn_SQL->IsOpen());

  std::string errore;
  ASSERT_TRUE(pg_.Restart(&errore)) << errore;
  for (int giro = 2; giro <= 3; ++giro) {
    SCOPED_TRACE(giro);
    ASSERT_TRUE(Esegui(f));
    EXPECT_EQ(Risultato(), atteso);
    EXPECT_EQ(salvate_, giro);
  }
  EXPECT_TRUE(host.shown().empty());
}

TEST_P(GuastiSql, ADatabaseStoppedDuringTheRunEndsItWithTheReasonAndTheNextRunSaysWhy) {
  const Forma& f = GetParam();
  ASSERT_TRUE(Esegui(f));
  ASSERT_EQ(salvate_, 1);

  // Stopped when the query loop starts: a value list of the run has already been read.
  std::string errore;
  al_progresso_ = [&] { ASSERT_TRUE(pg_.Stop(&errore)) << errore; };
  host.expect("Errore 027 - Richiesta_ESEGUI\r000\r");
  EXPECT_FALSE(Esegui(f));
  const std::string testo = Unico_Messaggio();
  EXPECT_NE(testo.find("terminating connection due to administrator command"), std::string::npos) << testo;
  EXPECT_EQ(salvate_, 1) << "nothing saved into the history";
  EXPECT_TRUE(Connesso) << "the data server's link is another matter";

  // The next run cannot open the database again, and says so.
  host.expect("Errore 027 - Richiesta_ESEGUI\rdatabase KYXMASTER\r");
  EXPECT_FALSE(Esegui(f));
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_EQ(host.shown().size(), 2u);
  EXPECT_NE(host.shown().back().text.find("127.0.0.1"), std::string::npos) << host.shown().back().text;
  EXPECT_EQ(salvate_, 1);
}

// Every query of the run waits 2 s in the database (a view over the data table that sleeps
// once per query): meanwhile the window's events keep running (an event finds the database still
// working out the program's query), and the result is the same. What is counted is what the events
// see, not how far apart they come, so a busy machine does not change the outcome.
TEST_P(GuastiSql, TheWindowsEventsRunWhileTheDatabaseWorksOutAQuery) {
  const Forma& f = GetParam();
  ASSERT_TRUE(Esegui(f));
  const auto atteso = Risultato();
  ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER TABLE kyx_d0_00f_vendite RENAME TO kyx_d0_00f_dati; "
                                   "CREATE VIEW kyx_d0_00f_vendite AS SELECT * FROM kyx_d0_00f_dati "
                                   "WHERE (SELECT pg_sleep(2)::text) IS NOT NULL"),
            "");
  int eventi = 0, durante_la_query = 0;
  host.on_pump = [&] {
    ++eventi;
    // Another session of the database still running a query on the sleeping view.
    const std::string attive = pg_.Query(
        "KYXMASTER", "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() "
                     "AND query ILIKE '%kyx_d0_00f_vendite%'");
    if (attive != "0" && attive.rfind("ERROR", 0) != 0) ++durante_la_query;
  };
  const auto inizio = std::chrono::steady_clock::now();
  ASSERT_TRUE(Esegui(f));
  const auto durata = std::chrono::steady_clock::now() - inizio;
  host.on_pump = nullptr;
  EXPECT_GE(durata, std::chrono::milliseconds(4000)) << "two queries at least, each waiting";
  EXPECT_GE(durante_la_query, 1) << "events while the database worked out a query, of " << eventi;
  EXPECT_EQ(Risultato(), atteso);
}

// With "Precisione 15" off the amounts are exact decimals of 17 digits: a sum the database gives
// beyond them (the amounts of one cell's rows the largest a column holds) fits no cell of the work
// table. The run ends as a failed query does, and saves nothing; the message names that cell by its
// column's heading and its row's codes, as the grid shows them: an agent of a zone, or a zone's
// month among the generated columns.
TEST_P(GuastiSql, ASumBeyondSeventeenDigitsEndsTheRunWithTheReasonAndSavesNothing) {
  const Forma& f = GetParam();
  Precisione_15 = false;
  ASSERT_TRUE(Esegui(f));
  ASSERT_EQ(salvate_, 1);
  // The cell: a detail row of the result and, on the months' layout, a month it has an amount in.
  std::string dove, colonna, riga;
  if (f.layout == 1) {
    const auto r = test::Sql(Mdb(3), "SELECT trim(c001), trim(c003) FROM DATI WHERE substr(c000, 7, 1) = '2' LIMIT 1");
    ASSERT_EQ(r.size(), 1u);
    dove = "k_007 = '" + r[0][0] + "' AND k_008 = '" + r[0][1] + "'";
    colonna = "Quantit\xE0";
    riga = r[0][0] + " " + r[0][1];
  } else {
    // The last month: a message that named the first generated column would name another cell.
    int c = Numero_Colonne;
    while (c >= 1 && Col_VCC[static_cast<size_t>(c)].empty()) --c;
    ASSERT_GE(c, 1) << "no generated column";
    const std::string mese = vb::Trim(Col_VCC[static_cast<size_t>(c)]);
    ASSERT_EQ(mese.size(), 6u) << mese;
    const auto r = test::Sql(Mdb(3), "SELECT trim(c001) FROM DATI WHERE substr(c000, 7, 1) = '2' AND c" +
                                   vb::Format(int64_t{c}, "000") + " IS NOT NULL LIMIT 1");
    ASSERT_EQ(r.size(), 1u);
    dove = "k_007 = '" + r[0][0] + "' AND k_002 = '" + mese + "'";
    colonna = "Importo " + mese.substr(4, 2) + "-" + mese.substr(0, 4);
    riga = r[0][0];
  }
  // The value columns as exact decimals, as a database of this system keeps them.
  std::string tipi, valori;
  for (const char* v : {"v_001", "v_002", "v_003"})
    for (const char* s : {"_01", "_02", "_03"}) {
      tipi += std::string(tipi.empty() ? "" : ", ") + "ALTER COLUMN " + v + s + " TYPE numeric(17,3)";
      valori += std::string(valori.empty() ? "" : ", ") + v + s + " = 99999999999999.999";
    }
  ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER TABLE kyx_d0_00f_vendite " + tipi + "; UPDATE kyx_d0_00f_vendite SET " +
                                       valori + " WHERE " + dove),
            "");
  host.expect("Errore 027 - Richiesta_ESEGUI\r");
  EXPECT_FALSE(Esegui(f)) << "no result";
  EXPECT_EQ(salvate_, 1) << "nothing saved into the history";
  EXPECT_EQ(Unico_Messaggio(), "Errore 027 - Richiesta_ESEGUI\rIl valore della colonna \"" + colonna + "\" alla riga " +
                                   riga + " supera le 17 cifre ammesse");
  Precisione_15 = true;
}

using DescrizioniInterrotte = test::AmbienteSql;

// KYX_DS_00F as a view whose 12,001st changed row cannot be computed: the rows come in blocks, the
// first ones are applied, then the read fails. The update says why, the stored descriptions stay
// as they were and "Data" does not move.
TEST_F(DescrizioniInterrotte, ARowReadThatFailsHalfWayLeavesTheDescriptionsAsTheyWere) {
  Profilo_Sql();
  ASSERT_TRUE(Accedi());
  const std::string righe_prima = Db1("SELECT COUNT(*) FROM KYX_DS_20F");
  const std::string data_prima = Data_Descrizioni;
  const std::string chiave = Db1("SELECT S_DS_KEY FROM KYX_DS_20F ORDER BY rowid LIMIT 1");
  ASSERT_FALSE(chiave.empty());
  ASSERT_EQ(pg_.Query("KYXMASTER",
                      "ALTER TABLE kyx_ds_00f RENAME TO kyx_ds_righe; "
                      "INSERT INTO kyx_ds_righe SELECT ' ', " + chiave + ", 'N' || lpad(n::text, 5, '0'), 1, "
                      "'Nuova ' || n, '99991231235959' FROM generate_series(1, 15000) AS g(n); "
                      "CREATE VIEW kyx_ds_00f AS SELECT s_ds_stat, s_ds_key, s_ds_codi, CASE WHEN s_ds_codi = 'N12001' "
                      "THEN 1 / (s_ds_prog - s_ds_prog) ELSE s_ds_prog END AS s_ds_prog, s_ds_desc, s_ds_time "
                      "FROM kyx_ds_righe"),
            "");
  host.expect("Errore nell'aggiornamento\rdelle Descrizioni\r");
  EXPECT_FALSE(Aggiorna_Descrizioni_SQL("Numero"));
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_NE(host.shown()[0].text.find("division by zero"), std::string::npos) << host.shown()[0].text;
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F"), righe_prima);
  EXPECT_EQ(Data_Descrizioni, data_prima);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), data_prima);
}

INSTANTIATE_TEST_SUITE_P(Forme, GuastiSql, ::testing::ValuesIn(kForme),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace kyx
