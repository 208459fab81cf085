// A run that ends with its box gives the window back the display before it. A display that a
// saved pair holds whole (the last run's entry, an entry stepped to, a favourite) is not kept in
// memory while the run builds its own result: it is released when the new result's table is
// made, and read again from the pair, with the row filter and the sort the user had on top. A
// display no pair holds (a result whose save failed) is kept aside and comes back as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/fine_elaborazione.h"
#include "engine/ricalcola_colonne.h"
#include "common/impostazioni.h"
#include "layouts/layout.h"
#include "platform/data/static_recordset.h"
#include "platform/vb/vb.h"
#include "tests/layouts/ambiente_layout.h"

namespace kyx::test {
namespace {

class Ripristino : public AmbienteLayout {
 protected:
  void SetUp() override {
    AmbienteLayout::SetUp();
    Chiave(1, "K", 4);
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Layout(3, "Vendite");
    Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"}, {.col = 2, .calc = "#+V001#", .inte = "Venduto", .tot = "T"}});
    Liv_Riga_Chiave[0] = 1;
    Dati_Scaricati();
    Precisione_15 = false;  // exact amounts: a sum past 64 bits ends the run with its box
    // The history save and the reading of a saved pair, as the program wires them.
    agganci_motore::Salva_Layout = [](const std::string& o, int16_t c) { Salva_Layout(o, c); };
    agganci_motore::Leggi_Risultato_Salvato = Leggi_Risultato_Salvato;
    agganci_motore::Imposta_Titolo = [this](const std::string& t) { titolo = t; };
    agganci_motore::Leggi_Titolo = [this] { return titolo; };
  }
  void TearDown() override {
    Precisione_15 = true;
    AmbienteLayout::TearDown();
  }
  void Dato(const std::string& area, const std::string& valore) {
    const std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, V_001_01, V_001_02, V_001_03) VALUES (" +
                            std::to_string(++righe_) + ",'" + area + "'," + valore + ",0,0)";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
  }
  // Every visible row of the display, in its order: area and amount, as text.
  static std::vector<std::string> Celle() {
    std::vector<std::string> celle;
    if (!Rs_Griglia || !Rs_Griglia->IsOpen()) return celle;
    for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext())
      celle.push_back(vb::RTrim(Rs_Griglia->Field(1).AsText()) + "=" + Rs_Griglia->Field(2).AsText());
    return celle;
  }
  static std::vector<std::string> Intestazioni() {
    std::vector<std::string> v;
    for (int c = 1; c <= Numero_Colonne; ++c) v.push_back(Col_Intestazione[static_cast<size_t>(c)]);
    return v;
  }
  // The user's own touch on the display: the rows of at least 1,000 kept (the row filter of the
  // column menu), then sorted on the amount, largest first, as the grid's header sorts.
  static void Filtra_E_Ordina() {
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
  }
  std::string titolo;
  int righe_ = 0;
};

TEST_F(Ripristino, TheDisplayBeforeAFailedRunComesBackFromItsPairOrFromMemory) {
  Dato("NORD", "1500");
  Dato("SUD", "10000");
  Dato("EST", "7");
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
         Dato("OVE", "2000");
         ASSERT_TRUE(Esegui_Elaborazione());
         ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'OVE'").empty());
         ASSERT_TRUE(Carica_Layout(-1, "", false));
         ASSERT_EQ(Elaborazione_Corrente, 1);
       },
       true},
      {"a favourite",
       [this] {
         Dato("OVE", "2000");
         ASSERT_TRUE(Esegui_Elaborazione());
         ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'OVE'").empty());
         const std::string p = dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_");
         ASSERT_TRUE(files::write_file_atomic(p + "2.DAT", Leggi(Storico("KYX_E_000001_2.DAT"))));
         ASSERT_TRUE(files::write_file_atomic(p + "1.DAT", Leggi(Storico("KYX_E_000001_1.DAT"))));
         ASSERT_TRUE(Carica_Layout(0, Cartella_Preferiti + "Vendite\\KYX_E_000001_2.DAT", false));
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

}  // namespace
}  // namespace kyx::test
