// A favourite run again on current data: a small local elaboration (the engine's test system),
// its result saved into the history and over the favourite's saved result only when the run
// went through to its end; no run at all on a system whose data sets are not on this computer.
// A run or refresh that ends without a result gives back the display the user had.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/fine_elaborazione.h"
#include "engine/ricalcola_colonne.h"
#include "layouts/layout.h"
#include "layouts/preferiti.h"
#include "platform/data/static_recordset.h"
#include "platform/ini/ini_file.h"
#include "platform/vb/vb.h"
#include "tests/layouts/ambiente_layout.h"

namespace kyx::test {
namespace {

class Aggiorna : public AmbienteLayout {
 protected:
  void SetUp() override {
    AmbienteLayout::SetUp();
    Chiave(1, "K", 4);
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Layout(3, "Vendite");
    Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"}, {.col = 2, .calc = "#+V001#", .inte = "Venduto", .tot = "T"}});
    Liv_Riga_Chiave[0] = 1;
    Dati_Scaricati();
    // The history save, as the program wires it.
    agganci_motore::Salva_Layout = [](const std::string& o, int16_t c) { Salva_Layout(o, c); };
  }
  void Dato(const std::string& area, double valore) {
    ASSERT_TRUE(Cn_MDB0 != nullptr);
    const std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, V_001_01, V_001_02, V_001_03) VALUES (" +
                            std::to_string(++righe_) + ",'" + area + "'," + std::to_string(valore) + ",0,0)";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
  }
  // A favourite copied from history pair 1, its date set back.
  void Preferito(const std::string& chiave) {
    const std::string p = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_");
    ASSERT_TRUE(files::write_file_atomic(p + "2.DAT", Leggi(Storico("KYX_E_000001_2.DAT"))));
    ASSERT_TRUE(files::write_file_atomic(p + "1.DAT", Leggi(Storico("KYX_E_000001_1.DAT"))));
    ini::IniFile f(p + "2.DAT");
    f.Write("Q-KRE", "_Data____", "01/01/2000 00:00:00");
    f.Write("Q-KRE", "_NKey____", chiave);
  }
  int64_t Righe_Salvate(const std::string& file) {
    data::StaticRecordset rs;
    return rs.Load(file).ok() ? rs.RecordCount() : -1;
  }
  static std::string Fav() { return Cartella_Preferiti + "Vendite\\KYX_E_000001_2.DAT"; }
  int righe_ = 0;
};

TEST_F(Aggiorna, ACompletedRunReplacesTheFavouritesResult) {
  Dato("NORD", 1);
  ASSERT_TRUE(Esegui_Elaborazione());
  Preferito("A001K002L003");
  const std::string fav_1 = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_1.DAT");
  EXPECT_EQ(Righe_Salvate(fav_1), 2);  // NORD and the grand total
  Dato("SUD", 5);
  Dato("EST", 7);
  Liv_Riga_Chiave[0] = 4;  // the favourite's own levels come back

  Carica_Layout(0, Fav(), true);
  EXPECT_EQ(Liv_Riga_Chiave[0], 1);
  EXPECT_EQ(Elaborazione_Corrente, 2);
  EXPECT_TRUE(files::file_exists(Storico("KYX_E_000002_2.DAT")));
  EXPECT_EQ(Righe_Salvate(fav_1), 4);
  EXPECT_NE(ini::IniFile(Fav()).Read("Q-KRE", "_Data____", ""), "01/01/2000 00:00:00");
  EXPECT_TRUE(files::list_files(dir.file("Dati/PREFERITI/Vendite"), "*.TMP").empty());
}

TEST_F(Aggiorna, ARunThatEndsEarlyKeepsTheFavouritesResult) {
  Dato("NORD", 1);
  ASSERT_TRUE(Esegui_Elaborazione());
  // The favourite's layout 9 is in the tree but no longer in the structure tables.
  Preferito("A001K002L009");
  nodo_esistente = "A001K002L009";
  const std::string fav_1 = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_1.DAT");
  const std::string prima = Leggi(fav_1);
  Dato("SUD", 5);

  Carica_Layout(0, Fav(), true);
  EXPECT_EQ(Layout_Corrente, 9);
  EXPECT_EQ(Leggi(fav_1), prima);
  EXPECT_EQ(ini::IniFile(Fav()).Read("Q-KRE", "_Data____", ""), "01/01/2000 00:00:00");

  // A layout the tree no longer has: the key is forgotten and nothing runs.
  nodo_esistente = "";
  Carica_Layout(0, Fav(), true);
  EXPECT_EQ(chiave_layout, "");
  EXPECT_EQ(Elaborazione_Corrente, 1);
}

// A refresh that ends without a result leaves the display before it: the favourite's column model
// (another layout's, three columns) goes with the run that failed, and the result on show keeps
// its own two columns, headings, caption and rows in the order the user sorted them, not framed
// by the favourite's. Its layout and levels stay current for the next run. The run ends before it
// starts (the system's data are not on this computer) or once it has made its table (a sum no
// 64-bit integer holds), when the result on show has left memory and is read again from its pair.
TEST_F(Aggiorna, ARefreshThatEndsWithoutAResultLeavesTheDisplayBeforeIt) {
  agganci_motore::Leggi_Risultato_Salvato = Leggi_Risultato_Salvato;
  std::string titolo;
  agganci_motore::Imposta_Titolo = [&](const std::string& t) { titolo = t; };
  agganci_motore::Leggi_Titolo = [&] { return titolo; };
  struct Precisione {
    Precisione() { Precisione_15 = false; }
    ~Precisione() { Precisione_15 = true; }
  } esatta;
  Layout(4, "Vendite e ancora");
  Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"},
            {.col = 2, .calc = "#+V001#", .inte = "Venduto"},
            {.col = 3, .calc = "#+V001#", .inte = "Ancora"}},
           4);
  Dato("NORD", 1);
  Dato("SUD", 5);
  Layout_Corrente = 4;
  ASSERT_TRUE(Esegui_Elaborazione());
  Preferito("A001K002L004");
  nodo_esistente = "A001K002L004";
  const auto Celle = [] {
    std::vector<std::string> v;
    for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext())
      v.push_back(vb::RTrim(Rs_Griglia->Field(1).AsText()) + "=" + Rs_Griglia->Field(2).AsText());
    return v;
  };
  struct Caso {
    const char* nome;
    std::string avviso;
    std::string sql;  // what makes the run fail
  };
  const Caso casi[] = {
      {"a sum past 64 bits", "Errore 027 - Richiesta_ESEGUI",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 93) "
       "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, V_001_01, V_001_02, V_001_03) "
       "SELECT 1000 + i, 'TO', 99999999999999999, 0, 0 FROM n"},
      {"the data not on this computer", "I dati del sistema informativo SI1\rnon sono su questo computer",
       "DELETE FROM KYX_CARICATI"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Layout_Corrente = 3;
    Liv_Riga_Chiave[0] = 1;
    ASSERT_TRUE(Esegui_Elaborazione());
    ASSERT_EQ(Numero_Colonne, 2);
    // Sorted by the user on the amount, largest first.
    Colonna_Ordinamento = 2;
    Verso_Ordinamento = " DESC";
    Salva_Layout("ORD", 0);
    int16_t modo = -1;
    Ricalcola_Colonne(modo);
    const std::vector<std::string> celle = Celle();
    ASSERT_EQ(celle, (std::vector<std::string>{"SUD=5", "NORD=1", "=6"}));
    const std::vector<std::string> intestazioni = {Col_Intestazione[1], Col_Intestazione[2], Col_Intestazione[3]};
    const std::string titolo_mostrato = titolo;
    Liv_Colonna_Chiave[0] = 2;  // a column level chosen since; the favourite has none
    ASSERT_TRUE(Sql(Mdb(2), c.sql).empty());

    host.expect(c.avviso);
    EXPECT_FALSE(Carica_Layout(0, Fav(), true));
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(Layout_Corrente, 4) << "the favourite's layout is current";
    EXPECT_EQ(Liv_Colonna_Chiave[0], -1) << "with its levels";
    EXPECT_EQ(Celle(), celle);
    EXPECT_EQ(Numero_Record, 3);
    EXPECT_EQ(Numero_Colonne, 2);
    EXPECT_EQ((std::vector<std::string>{Col_Intestazione[1], Col_Intestazione[2], Col_Intestazione[3]}), intestazioni);
    EXPECT_EQ(titolo, titolo_mostrato);
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'TO'").empty());
  }
}

// A run that ends with its box gives the window back the display before it. A display that a
// saved pair holds whole (the last run's entry, an entry stepped back to, a favourite) is not kept
// in memory while the run builds its own result: it is released when the new result's table is
// made, and read again from the pair, with the row filter and the sort the user had on top. A
// display no pair holds (a result whose save failed) is kept aside and comes back as it was. A
// pair deleted meanwhile is said in the status bar, and the display is left empty under its
// fields and headings, never the failed run's frame.
TEST_F(Aggiorna, TheDisplayBeforeAFailedRunComesBackFromItsPairOrFromMemory) {
  agganci_motore::Leggi_Risultato_Salvato = Leggi_Risultato_Salvato;
  std::string titolo;
  agganci_motore::Imposta_Titolo = [&](const std::string& t) { titolo = t; };
  agganci_motore::Leggi_Titolo = [&] { return titolo; };
  struct Precisione {  // exact amounts: a sum past 64 bits ends the run with its box
    Precisione() { Precisione_15 = false; }
    ~Precisione() { Precisione_15 = true; }
  } esatta;
  // Every visible row of the display, in its order: area and amount, as text.
  const auto Celle = [] {
    std::vector<std::string> celle;
    if (!Rs_Griglia || !Rs_Griglia->IsOpen()) return celle;
    for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext())
      celle.push_back(vb::RTrim(Rs_Griglia->Field(1).AsText()) + "=" + Rs_Griglia->Field(2).AsText());
    return celle;
  };
  const auto Intestazioni = [] {
    std::vector<std::string> v;
    for (int c = 1; c <= Numero_Colonne; ++c) v.push_back(Col_Intestazione[static_cast<size_t>(c)]);
    return v;
  };
  // The user's own touch on the display: the rows of at least 1,000 kept (the row filter of the
  // column menu), then sorted on the amount, largest first, as the grid's header sorts.
  const auto Filtra_E_Ordina = [] {
    auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->SetFilter("c002 >= 1000").ok());
    Numero_Record = static_cast<int32_t>(rs->RecordCount());
    Filtro_Griglia = rs->Filter();
    Colonna_Ordinamento = 2;
    Verso_Ordinamento = " DESC";
    Salva_Layout("ORD", 0);
    int16_t modo = -1;
    Ricalcola_Colonne(modo);
  };
  Dato("NORD", 1500);
  Dato("SUD", 10000);
  Dato("EST", 7);
  nodo_esistente = "A001K002L003";
  chiave_layout = "A001K002L003";
  const std::string messaggio_storico = "Impossibile salvare l'elaborazione nello storico";
  struct Caso {
    const char* nome;
    std::function<void()> mostra;  // puts the display on show
    bool rilasciata;               // released while the run builds its result
    bool cancellata = false;       // the pair deleted while the run works
  };
  const Caso casi[] = {
      {"the last run, saved whole", [] { ASSERT_TRUE(Esegui_Elaborazione()); }, true},
      {"an entry stepped back to",
       [this] {
         // A later run shows OVE too: the entry stepped back to has no such row.
         Dato("OVE", 2000);
         ASSERT_TRUE(Esegui_Elaborazione());
         ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'OVE'").empty());
         ASSERT_TRUE(Carica_Layout(-1, "", false));
         ASSERT_EQ(Elaborazione_Corrente, 1);
       },
       true},
      {"a favourite",
       [this] {
         Dato("OVE", 2000);
         ASSERT_TRUE(Esegui_Elaborazione());
         ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'OVE'").empty());
         Preferito("A001K002L003");
         ASSERT_TRUE(Carica_Layout(0, Fav(), false));
       },
       true},
      {"a result whose save failed",
       [&] {
         // A folder stands where the result's file goes: the save fails, and says so.
         const std::string nome = "Dati/STORICO/KYX_E_" + Numero_Cifre(Storico_Ultimo + 1, 6) + "_1.DAT";
         files::make_folder(dir.file(nome));
         dir.write(nome + "/dentro", "x");
         host.expect(messaggio_storico);
         ASSERT_TRUE(Esegui_Elaborazione());
       },
       false},
      {"the pair deleted meanwhile", [] { ASSERT_TRUE(Esegui_Elaborazione()); }, true, true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    c.mostra();
    EXPECT_EQ(host.pending(), 0u);
    Filtra_E_Ordina();
    const std::vector<std::string> celle = Celle();
    // SUD and NORD, largest first, then the grand total of all three (EST's row filtered out).
    ASSERT_EQ(celle, (std::vector<std::string>{"SUD=10000", "NORD=1500", "=11507"}));
    const std::vector<std::string> intestazioni = Intestazioni();
    ASSERT_EQ(intestazioni, (std::vector<std::string>{"Area", "Venduto"}));
    const std::string titolo_mostrato = titolo;
    const int32_t numero = Storico_Ultimo + 1;
    const data::Recordset* mostrato = Rs_Griglia.get();
    const std::vector<data::FieldInfo> campi = Rs_Griglia->Fields();
    const std::string file_1 = Storico("KYX_E_" + Numero_Cifre(Elaborazione_Corrente, 6) + "_1.DAT");
    const std::string file_2 = Storico("KYX_E_" + Numero_Cifre(Elaborazione_Corrente, 6) + "_2.DAT");

    // The run that fails: a sum no 64-bit integer holds.
    ASSERT_TRUE(Sql(Mdb(2), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 93) "
                            "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, V_001_01, V_001_02, V_001_03) "
                            "SELECT 1000 + i, 'TO', 99999999999999999, 0, 0 FROM n")
                    .empty());
    bool visto = false;
    const data::Recordset* da_parte = nullptr;
    bool griglia_vuota = false;
    agganci_motore::Imposta_Progresso = [&](float, float) {
      if (visto) return;
      visto = true;
      da_parte = Griglia_Da_Parte();
      griglia_vuota = !Rs_Griglia;
      if (c.cancellata) {
        files::remove_file(file_1);
        files::remove_file(file_2);
      }
    };
    host.expect("Errore 027 - Richiesta_ESEGUI");
    EXPECT_FALSE(Esegui_Elaborazione());
    agganci_motore::Imposta_Progresso = nullptr;
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_TRUE(visto) << "the run reached its queries";
    EXPECT_TRUE(griglia_vuota) << "the window shows nothing of the display while the run works";
    if (c.rilasciata)
      EXPECT_EQ(da_parte, nullptr) << "its pair holds it: it is not kept in memory beside the run";
    else
      EXPECT_EQ(da_parte, mostrato) << "no pair holds it: it is kept aside";

    EXPECT_EQ(Intestazioni(), intestazioni);
    EXPECT_EQ(titolo, titolo_mostrato);
    EXPECT_EQ(Elaborazione_Corrente, numero) << "the run keeps its number";
    if (c.cancellata) {
      EXPECT_EQ(Celle(), std::vector<std::string>{}) << "an empty display";
      ASSERT_TRUE(Rs_Griglia);
      EXPECT_EQ(Rs_Griglia->Fields(), campi) << "under the fields it had";
      EXPECT_EQ(Numero_Record, 0);
      EXPECT_NE(host.Panel("Stato").find("L'elaborazione mostrata prima non pu\xF2 essere riletta"),
                std::string::npos)
          << host.Panel("Stato");
    } else {
      EXPECT_EQ(Celle(), celle) << "the rows, with the filter and the sort the user had";
      EXPECT_EQ(Numero_Record, 3);
      EXPECT_EQ(Filtro_Griglia, "c002 >= 1000");
      EXPECT_EQ(Colonna_Ordinamento, 2);
      EXPECT_EQ(Verso_Ordinamento, " DESC");
    }
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'TO'").empty());
  }
}

// The data sets deleted, and no link to the server: the local run, the refresh of a favourite and
// "Aggiorna tutti" each say once that the system's data are not on this computer; nothing goes
// into the history and every saved result stays. The history's saved results still open without
// data, and a set downloaded again runs even when it holds no record.
TEST_F(Aggiorna, WithoutTheSystemsDataSetNothingRunsAndTheHistoryStaysAsItWas) {
  Dato("NORD", 1);
  ASSERT_TRUE(Esegui_Elaborazione());
  Dato("SUD", 5);
  ASSERT_TRUE(Esegui_Elaborazione());
  Preferito("A001K002L003");
  const std::string fav_1 = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_1.DAT");
  const std::string salvato = Leggi(fav_1);
  const std::vector<std::string> storico = files::list_files(dir.file("Dati/STORICO"), "*.*");
  ASSERT_EQ(storico.size(), 4u);
  ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_CARICATI; DELETE FROM KYX_D0_00F_SI1").empty());
  const data::Recordset* risultato = Rs_Griglia.get();

  const std::string avviso = "I dati del sistema informativo SI1\rnon sono su questo computer";
  host.expect(avviso);
  EXPECT_FALSE(Esegui_Elaborazione());
  host.expect(avviso);
  EXPECT_FALSE(Carica_Layout(0, Fav(), true));
  host.expect(avviso);
  EXPECT_EQ(Aggiorna_Preferiti({Fav(), Fav()}, nullptr), (std::vector<std::string>{Fav(), Fav()}));
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(host.shown().size(), 3u) << "one message each time, not one per favourite";
  EXPECT_EQ(files::list_files(dir.file("Dati/STORICO"), "*.*"), storico);
  EXPECT_EQ(Storico_Ultimo, 2);
  EXPECT_EQ(Elaborazione_Corrente, 2);
  EXPECT_EQ(Rs_Griglia.get(), risultato);
  EXPECT_EQ(Leggi(fav_1), salvato);
  EXPECT_EQ(ini::IniFile(Fav()).Read("Q-KRE", "_Data____", ""), "01/01/2000 00:00:00");

  // The history step shows a saved result, with no data needed.
  EXPECT_TRUE(Carica_Layout(-1, "", false));
  EXPECT_EQ(Elaborazione_Corrente, 1);
  EXPECT_EQ(Numero_Record, 2);
  EXPECT_EQ(host.shown().size(), 3u);

  // Downloaded again, with no record for its filter: the run goes through and is saved.
  Registra_Dati("SI1", 2);
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), 3u);
  EXPECT_EQ(Storico_Ultimo, 3);
  EXPECT_EQ(Righe_Salvate(Storico("KYX_E_000003_1.DAT")), 0);
}

// A set that came only in part says so as a missing one does: nothing runs, once per refresh of
// one favourite and once for "Aggiorna tutti"; and so does another system that the layout reads.
TEST_F(Aggiorna, AnIncompleteSetRefreshesNothingAndIsSaidOnce) {
  Secondo_Sistema();
  Elementi({{.col = 3, .calc = "#+V001#", .sinf = "SI2"}});
  Dato("NORD", 1);
  ASSERT_TRUE(Esegui_Elaborazione());
  Preferito("A001K002L003");
  const std::string fav_1 = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_1.DAT");
  const std::string salvato = Leggi(fav_1);
  const std::vector<std::string> storico = files::list_files(dir.file("Dati/STORICO"), "*.*");

  for (const char* sistema : {"SI1", "SI2"}) {
    SCOPED_TRACE(sistema);
    ASSERT_TRUE(Sql(Mdb(2), std::string("UPDATE KYX_CARICATI SET STATO = CASE SINF WHEN '") + sistema +
                                "' THEN '*' ELSE ' ' END").empty());
    const std::size_t prima = host.shown().size();
    const std::string avviso = std::string("I dati del sistema informativo ") + sistema +
                               "\rsu questo computer sono incompleti dallo scaricamento del 01/02/2026  10:00:00,";
    host.expect(avviso);
    EXPECT_FALSE(Carica_Layout(0, Fav(), true));
    host.expect(avviso);
    EXPECT_EQ(Aggiorna_Preferiti({Fav(), Fav(), Fav()}, nullptr), (std::vector<std::string>{Fav(), Fav(), Fav()}));
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().size(), prima + 2) << "one message each time, not one per favourite";
    EXPECT_EQ(files::list_files(dir.file("Dati/STORICO"), "*.*"), storico);
    EXPECT_EQ(Storico_Ultimo, 1);
    EXPECT_EQ(Leggi(fav_1), salvato);
  }
}

}  // namespace
}  // namespace kyx::test
