// The loaded data-sets list and the key codes list on real local databases: the column model,
// the rows of Rs_Griglia, the filters in words written back to KYX_CARICATI.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb1.h"
#include "db/mdb2.h"
#include "db/mdb3.h"
#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"
#include "platform/host/scripted_host.h"
#include "tests/db/ambiente_db.h"
#include "tests/views/larghezza_attesa.h"
#include "views/agganci_viste.h"
#include "views/elenco.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"

namespace kyx {
namespace {

class ElencoTest : public test::AmbienteDb {
 protected:
  ElencoTest() {
    modello::reset();
    stato_motore::reset();
    elenco::reset();
    agganci_elenco::reset();
    Sistema_Informativo = "VEN";
    EXPECT_TRUE(Apri_MDB0(true));
    Esegui(*Cn_MDB0,
           "INSERT INTO SINF (SINF, LIBS1, DBSQL, IDX) VALUES ('VEN', 'LIBVEN', '', 1), ('ACQ', 'LIBACQ', '', 2);"
           "INSERT INTO CHIAVI (SINF, IDX, LUN, TESTO, KEY_D, KINDB, ATTR, FORMATO, TI_01) VALUES "
           "('VEN', 1, 10, 'Prodotto', 5, 'K', 'X', '@@', 'Gruppo'), ('VEN', 2, 8, 'Cliente', 6, 'K', '1', '', ''),"
           "('ACQ', 1, 6, 'Fornitore', 7, 'K', '1', '', '');"
           "INSERT INTO VALORI (SINF, IDX, ELEM) VALUES ('VEN', 1, 1), ('ACQ', 1, 1)");
    EXPECT_TRUE(Apri_MDB0(false));
    EXPECT_TRUE(Apri_MDB1(true, false));
    EXPECT_TRUE(Apri_MDB2(true, false));
  }
  static void Esegui(data::Connection& cn, const std::string& sql) { ASSERT_TRUE(cn.Execute(sql).ok()) << sql; }
  // Every row of Rs_Griglia as its first n fields (all when n < 0) joined by "|".
  static std::vector<std::string> Righe(int n = -1) {
    std::vector<std::string> out;
    if (!Rs_Griglia) return out;
    const int campi = n < 0 ? Rs_Griglia->FieldCount() : n;
    for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext()) {
      std::string r;
      for (int i = 0; i < campi; ++i) r += (i ? "|" : "") + Rs_Griglia->Field(i).AsText();
      out.push_back(r);
    }
    return out;
  }
};

TEST_F(ElencoTest, FiltersReadInWordsWithTheKeyTitlesOfTheirSystem) {
  struct Caso {
    const char* sql;
    const char* sistema;
    const char* parole;
  };
  const std::vector<Caso> casi = {
      {"where ((k_001 in('A','B') or k_001 between 'C' and 'F') and k_002 not in('D')) ", "VEN",
       "(Prodotto in('A','B') o Prodotto da 'C' a 'F') e Cliente non in('D')"},
      {"where ((k_001 in('A'))) ", "ACQ", "(Fornitore in('A'))"},
      // A key the system lacks has no title; a token that is not a key stays as it is.
      {"where ((k_009 in('X')) and (k_01x in('Y'))) ", "VEN", "( in('X') e (k_01x in('Y'))"},
      {"", "VEN", ""},
  };
  for (const auto& c : casi) EXPECT_EQ(Filtro_In_Parole(c.sql, c.sistema), c.parole) << c.sql;
}

TEST_F(ElencoTest, LoadedSetsListSortedOnTheNumberWithFiltersWrittenBack) {
  Esegui(*Cn_MDB2,
         "INSERT INTO KYX_CARICATI (IDX, SINF, DATAORA, NUM_REC, STATO, FILTRO, FILTRO_SQL) VALUES "
         "(2, 'VEN', '01/07/2024  12:00:00', 40, ' ', '', 'where ((k_002 in(''C1''))) '),"
         "(1, 'VEN', '30/06/2024  08:15:00', 7, '*', '', ''),"
         "(2, 'ACQ', '01/07/2024  12:00:01', 3, ' ', '', 'where ((k_001 in(''F''))) ')");
  Larghezze_Caricati = {500, 900, 1800, 1000, 300, 4000, 10};
  Grafico_Visibile = true;
  int ridisegni = 0;
  agganci_elenco::Ridimensiona = [&] { ++ridisegni; };
  Carica_Elenco_Caricati();

  EXPECT_EQ(Modo_Griglia, 2);
  EXPECT_EQ(Numero_Colonne, 6);
  EXPECT_FALSE(Grafico_Visibile);
  EXPECT_EQ(ridisegni, 1);
  EXPECT_EQ(Chiave_Elenco, -1);
  EXPECT_EQ(Col_Intestazione[1], "Sistema|Informativo");
  EXPECT_EQ(Righe_Intestazione, 2);
  EXPECT_EQ(Col_Visibile[6], 0);
  EXPECT_EQ(Col_Allineamento[3], 7);
  EXPECT_EQ(Col_Tipo[5], 255);
  EXPECT_EQ(Col_Larghezza[5], 4000);
  EXPECT_EQ(Col_Larghezza_Stampa[2], 1800);
  EXPECT_EQ(Numero_Record, 3);
  const auto righe = Righe();
  ASSERT_EQ(righe.size(), 3u);
  EXPECT_EQ(righe[0].substr(0, 6), "1|VEN|");
  EXPECT_EQ(righe[1], "2|VEN|01/07/2024  12:00:00|40| |(Cliente in('C1'))|where ((k_002 in('C1'))) ");
  EXPECT_EQ(righe[2].substr(0, 6), "2|ACQ|");
  EXPECT_EQ(test::Sql(Mdb(2), "SELECT FILTRO FROM KYX_CARICATI WHERE SINF='ACQ'"),
            (std::vector<std::vector<std::string>>{{"(Fornitore in('F'))"}}));

  // With "Adatta dopo Elaborazione" the columns are fitted to their texts first, and the list
  // takes the widths found: the wide filter column shrinks to its text, the narrow one grows.
  Adatta_Dopo_Elaborazione = 1;
  Carica_Elenco_Caricati();
  EXPECT_LT(Larghezze_Caricati[5], 4000);
  EXPECT_GT(Larghezze_Caricati[6], 10);
  EXPECT_EQ(Col_Larghezza[5], Larghezze_Caricati[5]);
  Adatta_Dopo_Elaborazione = 0;

  // An empty register gives an empty list.
  Esegui(*Cn_MDB2, "DELETE FROM KYX_CARICATI");
  Carica_Elenco_Caricati();
  EXPECT_EQ(Numero_Record, 0);
  EXPECT_TRUE(Righe().empty());
}

TEST_F(ElencoTest, KeyCodesListWithItsDescriptionsAndTheKeyType) {
  Esegui(*Cn_MDB1,
         "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_02, S_DS_D_03) VALUES "
         "(' ', 5, 'P02', 'Vite', 'Minuteria', 'x'), (' ', 5, 'P01', 'Bullone', 'Minuteria', 'x'),"
         "('A', 5, 'P03', 'Cancellato', '', ''), (' ', 6, 'C01', 'Rossi', '', '')");
  Descrizioni_Aggiuntive = true;
  Carica_Codici_Chiave(0, 1);
  EXPECT_EQ(Modo_Griglia, 1);
  EXPECT_EQ(Chiave_Elenco, 1);
  EXPECT_EQ(Numero_Colonne, 13);
  EXPECT_EQ(Col_Chiave[0], 1);
  EXPECT_EQ(Col_Attributo[0], "X");
  EXPECT_EQ(Col_Formato[0], "@@");
  EXPECT_EQ(Attributo_Filtro, "X");
  EXPECT_EQ(Col_Intestazione[2], "Gruppo");
  EXPECT_EQ(Col_Visibile[2], 2);
  EXPECT_EQ(Col_Visibile[3], 0);
  EXPECT_EQ(Tipo_Data_Chiave, 2);
  EXPECT_EQ(Numero_Record, 2);
  // Hidden additional columns stay empty.
  EXPECT_EQ(Righe(5), (std::vector<std::string>{"P01|Bullone|Minuteria||", "P02|Vite|Minuteria||"}));

  // The key type for the filter panel, from ATTR; a key missing from CHIAVI lists nothing.
  Descrizioni_Aggiuntive = false;
  struct Caso {
    const char* attr;
    int tipo;
  };
  for (const Caso& c : {Caso{"1", 0}, Caso{"A", 1}, Caso{"B", 1}, Caso{"M", 2}}) {
    Esegui(*Cn_MDB0, std::string("UPDATE CHIAVI SET ATTR='") + c.attr + "' WHERE SINF='VEN' AND IDX=2");
    Carica_Codici_Chiave(0, 2);
    EXPECT_EQ(Tipo_Data_Chiave, c.tipo) << c.attr;
    EXPECT_EQ(Numero_Colonne, 1);
    EXPECT_EQ(Righe(2), std::vector<std::string>{"C01|Rossi"});
  }
  Carica_Codici_Chiave(0, 9);
  EXPECT_EQ(Numero_Record, 0);
  EXPECT_EQ(Attributo_Filtro, "");
}

// The codes are not copied one by one, nor as a whole: a key of thousands of codes runs a handful
// of statements on the descriptions database and on the work database, which is made anew for the
// list with DATI's columns as the list's fields. The window takes no input meanwhile and gets it
// back at the end; the additional descriptions lose their trailing blanks, hidden ones stay "".
TEST_F(ElencoTest, AKeysCodesAreListedInAFewStatementsWithTheWindowGatedMeanwhile) {
  std::string sql = "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_02, S_DS_D_03) VALUES ";
  constexpr int kCodici = 3000;
  for (int i = kCodici; i >= 1; --i) {
    const std::string n = std::to_string(100000 + i);
    sql += std::string(i == kCodici ? "" : ",") + "(' ', 5, 'P" + n + "', 'Articolo " + n + "', 'Gruppo  ', 'x')";
  }
  Esegui(*Cn_MDB1, sql + ", ('A', 5, 'P000000', 'Cancellato', '', '')");
  std::vector<std::string> porta;
  agganci_viste::Abilita_Base = [&](bool a) { porta.push_back(a ? "on" : "off"); };
  Descrizioni_Aggiuntive = true;
  host::ScriptedHost host;
  host.SetPanel("Progress", " 12,345.678 ");  // the time of the action before
  const uint64_t letture = Cn_MDB1->StatementRuns();
  Carica_Codici_Chiave(0, 1);
  agganci_viste::reset();
  EXPECT_LT(Cn_MDB1->StatementRuns() - letture, 30u);
  // The panel of the elapsed time tells the list's own, in the toolbar's format.
  const std::string tempo = host.Panel("Progress");
  EXPECT_NE(tempo, " 12,345.678 ");
  EXPECT_TRUE(tempo.size() >= 7 && tempo.front() == ' ' && tempo.back() == ' ') << tempo;
  ASSERT_TRUE(Cn_MDB3);
  // The work database is new: every statement it ran was for this list (its table and indexes
  // included).
  EXPECT_LT(Cn_MDB3->StatementRuns(), 30u);
  std::vector<data::FieldInfo> dati;
  ASSERT_TRUE(Cn_MDB3->ListColumns("DATI", &dati).ok());
  ASSERT_TRUE(Rs_Griglia);
  EXPECT_EQ(Rs_Griglia->Fields(), dati);
  EXPECT_EQ(porta, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(Numero_Record, kCodici);
  const auto righe = Righe(4);
  ASSERT_EQ(righe.size(), static_cast<size_t>(kCodici));
  EXPECT_EQ(righe.front(), "P100001|Articolo 100001|Gruppo|");
  EXPECT_EQ(righe.back(), "P103000|Articolo 103000|Gruppo|");
}

// The main window's toolbar refresh at the end of the list empties the status panels: the time
// and the count of the list go in after it, the time taking in the whole list (its layout too).
TEST_F(ElencoTest, ThePanelsTellTheListsOwnTimeAndCountAfterTheToolbarRefresh) {
  Esegui(*Cn_MDB1,
         "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01) VALUES "
         "(' ', 5, 'P02', 'Vite'), (' ', 5, 'P01', 'Bullone'), (' ', 5, 'P03', 'Dado'), ('A', 5, 'P04', 'Via')");
  host::ScriptedHost host;
  host.SetPanel("Progress", " 12,345.678 ");  // the action before
  host.SetPanel("Numero", " 77 ");
  std::vector<std::string> passi;
  agganci_elenco::Ridimensiona = [&] {
    passi.push_back("Ridimensiona");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  };
  // What frmBase.Imposta_Bar does to the panels.
  agganci_elenco::Imposta_Bar = [&] {
    passi.push_back("Imposta_Bar");
    for (const char* p : {"Stato", "Progress", "Numero"}) host.SetPanel(p, "");
  };
  Carica_Codici_Chiave(0, 1);
  EXPECT_EQ(passi, (std::vector<std::string>{"Ridimensiona", "Imposta_Bar"}));
  const std::string tempo = host.Panel("Progress");
  ASSERT_TRUE(tempo.size() >= 7 && tempo.front() == ' ' && tempo.back() == ' ') << "\"" << tempo << "\"";
  const double secondi = std::stod(tempo.substr(1));
  EXPECT_GE(secondi, 0.06) << tempo;
  EXPECT_LT(secondi, 60.0) << tempo;
  EXPECT_EQ(tempo[tempo.size() - 5], '.') << "three decimals: " << tempo;
  EXPECT_EQ(host.Panel("Numero"), " 3 ");

  // An empty list tells its count too.
  Carica_Codici_Chiave(0, 2);
  EXPECT_EQ(host.Panel("Numero"), " 0 ");
  EXPECT_NE(host.Panel("Progress"), "");
}

// The list is the rows that the descriptions query gives, in its order: the codes of the key's
// description key, cancelled ones ("A" in either case) left out, in code order as the text
// comparison has it (case and trailing blanks not counting; codes equal so keep the order of
// their rows), a missing description Null, the additional ones without trailing blanks and
// hidden ones "". Turned round on the code it is the same rows backwards; sorted on another
// column, the same as the rows sorted in memory.
TEST_F(ElencoTest, TheListIsTheRowsOfTheDescriptionsQueryInItsOrder) {
  // Rows in no order, three keys interleaved, ties of case and trailing blanks; then rows added
  // in code order, more than a page of them, between rows of another key and cancelled ones.
  const auto In_Disordine = [](int i) { return (i * 7919) % 400; };
  const auto In_Ordine = [](int i) { return i; };
  using Riempimento = std::pair<std::function<int(int)>, int>;
  for (const auto& [riempi, quante] : {Riempimento{In_Disordine, 400}, Riempimento{In_Ordine, 2600}}) {
    SCOPED_TRACE(quante);
    Esegui(*Cn_MDB1, "DELETE FROM KYX_DS_20F");
    std::string sql =
        "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_02, S_DS_D_03) VALUES ";
    std::vector<std::string> righe;
    for (int i = 0; i < quante; ++i) {
      const int k = riempi(i);
      const std::string codice = (k % 50 == 0 ? "p" : "P") + std::to_string(k / 10 + 1000);
      const std::string stato = k % 37 == 0 ? "A" : k % 41 == 0 ? "a" : " ";
      const std::string d1 = k % 13 == 0 ? "NULL" : "'Descr " + std::to_string(k % 17) + "'";
      const std::string d2 = k % 3 == 0 ? "'Gruppo " + std::to_string(k % 5) + "   '" : "NULL";
      righe.push_back("('" + stato + "', " + std::to_string(k % 3 == 2 ? 6 : 5) + ", '" + codice +
                      (k % 4 == 1 ? "  " : "") + "', " + d1 + ", " + d2 + ", 'x')");
    }
    for (size_t i = 0; i < righe.size(); ++i) sql += (i ? "," : "") + righe[i];
    Esegui(*Cn_MDB1, sql);
    const std::string aggiuntive = ", COALESCE(RTRIM(S_DS_D_02), ''), '', '', '', '', '', '', '', '', '', '', ''";
    for (const bool con_aggiuntive : {true, false}) {
      SCOPED_TRACE(con_aggiuntive ? "with the additional descriptions" : "without");
      Descrizioni_Aggiuntive = con_aggiuntive;
      Carica_Codici_Chiave(0, 1);
      data::StaticRecordset atteso;
      ASSERT_TRUE(atteso
                      .Open(*Cn_MDB1, "SELECT S_DS_CODI, S_DS_D_01" + (con_aggiuntive ? aggiuntive : std::string()) +
                                          " FROM KYX_DS_20F WHERE S_DS_STAT<>'A' AND S_DS_KEY=5 ORDER BY 1")
                      .ok());
      std::vector<std::string> attese;
      for (atteso.MoveFirst(); !atteso.AfterLast(); atteso.MoveNext()) {
        std::string r;
        for (int i = 0; i < atteso.FieldCount(); ++i)
          r += (i ? "|" : "") + (atteso.Field(i).is_null() ? std::string("<null>") : atteso.Field(i).AsText());
        attese.push_back(r);
      }
      ASSERT_GT(attese.size(), 100u);
      ASSERT_EQ(Numero_Record, static_cast<int32_t>(attese.size()));
      ASSERT_EQ(Rs_Griglia->FieldCount(), con_aggiuntive ? 14 : 2);
      const auto Tutte = [] {
        std::vector<std::string> out;
        for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext()) {
          std::string r;
          for (int i = 0; i < Rs_Griglia->FieldCount(); ++i)
            r += (i ? "|" : "") +
                 (Rs_Griglia->Field(i).is_null() ? std::string("<null>") : Rs_Griglia->Field(i).AsText());
          out.push_back(r);
        }
        return out;
      };
      const std::vector<std::string> lista = Tutte();
      EXPECT_EQ(lista, attese);
      // A row in the middle, reached by its position as the grid reaches the rows it shows.
      ASSERT_TRUE(Rs_Griglia->SetAbsolutePosition(77).ok());
      EXPECT_EQ(Rs_Griglia->Field(0).AsText(), lista[76].substr(0, lista[76].find('|')));

      Colonna_Corrente = 0;
      Visualizza_Ordina();
      EXPECT_EQ(Tutte(), std::vector<std::string>(attese.rbegin(), attese.rend()));
      // The description's heading pressed on a new list (in code order).
      Carica_Codici_Chiave(0, 1);
      Colonna_Corrente = 1;
      Visualizza_Ordina();
      ASSERT_TRUE(atteso.SetSort("S_DS_D_01 ASC").ok());
      std::vector<std::string> per_descrizione;
      for (atteso.MoveFirst(); !atteso.AfterLast(); atteso.MoveNext())
        per_descrizione.push_back(atteso.Field(0).AsText());
      std::vector<std::string> codici;
      for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext())
        codici.push_back(Rs_Griglia->Field(0).AsText());
      EXPECT_EQ(codici, per_descrizione);
      EXPECT_EQ(Numero_Record, static_cast<int32_t>(attese.size()));
    }
  }
}

// A long list is read a page at a time: the columns are fitted on a sample that takes in its last
// row; a press on the code's heading turns it round, one on another heading sorts it (its rows
// copied into memory first, in the order shown); once the descriptions database is opened anew
// the list reads nothing of it.
// Every code of a long list is measured, wherever its widest text lies (row 2,001 of 6,000 lies
// between any two rows of an even sample), and a code column is as wide as the part of the codes
// its key's "#MID(a,b)#" format shows.
TEST_F(ElencoTest, ALongListIsFittedOnEveryRowAndSortsOnAnyColumn) {
  constexpr int kCodici = 6000;
  std::string sql = "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01) VALUES ";
  for (int i = 1; i <= kCodici; ++i) {
    const std::string n = std::to_string(100000 + i);
    const std::string d = i == 2001 ? std::string(36, 'W') : "Art " + n;
    sql += std::string(i == 1 ? "" : ",") + "(' ', 5, 'P" + n + "', '" + d + "'),";
    sql += "(' ', 6, 'CLIENTE NUMERO " + n + (i == 4321 ? "WW" : "") + "', 'Cliente')";
  }
  Esegui(*Cn_MDB1, sql);
  Descrizioni_Aggiuntive = false;
  Adatta_Dopo_Elaborazione = 1;
  Carica_Codici_Chiave(0, 1);
  const int16_t con_larga = Larghezze_Codici[1];
  EXPECT_EQ(con_larga, test::Larghezza_Attesa(1, true));
  Esegui(*Cn_MDB1, "UPDATE KYX_DS_20F SET S_DS_D_01='Art' WHERE S_DS_CODI='P102001'");
  Carica_Codici_Chiave(0, 1);
  EXPECT_GT(con_larga, Larghezze_Codici[1] + 500) << "the widest text, on row 2,001, sets the width";
  EXPECT_EQ(Larghezze_Codici[1], test::Larghezza_Attesa(1, true));

  // The codes "CLIENTE NUMERO 1nnnnn" (one with "WW" after it) shown whole, as a part, or whole
  // again where the part does not lie inside the code.
  std::vector<int16_t> larghezze;
  for (const char* formato : {"", "#mid(1,23)#", "#MID(16,6)#", "#MID(9,14)#", "#MID(30,5)#"}) {
    SCOPED_TRACE(formato);
    Esegui(*Cn_MDB0, std::string("UPDATE CHIAVI SET FORMATO='") + formato + "' WHERE SINF='VEN' AND IDX=2");
    Carica_Codici_Chiave(0, 2);
    ASSERT_EQ(Numero_Record, kCodici);
    larghezze.push_back(Larghezze_Codici[0]);
    EXPECT_EQ(Larghezze_Codici[0], test::Larghezza_Attesa(0, true));
  }
  EXPECT_EQ(larghezze[1], larghezze[0]);
  EXPECT_LT(larghezze[2], larghezze[3]);
  EXPECT_LT(larghezze[3], larghezze[0]);
  EXPECT_EQ(larghezze[4], larghezze[0]);
  Carica_Codici_Chiave(0, 1);
  Adatta_Dopo_Elaborazione = 0;

  ASSERT_EQ(Numero_Record, kCodici);
  const std::vector<std::string> in_ordine = Righe();
  ASSERT_EQ(in_ordine.size(), static_cast<size_t>(kCodici));
  EXPECT_EQ(in_ordine[0], "P100001|Art 100001");
  EXPECT_EQ(in_ordine[4321], "P104322|Art 104322");
  // The list is in code order: a press on the code's heading turns it, a second one back.
  Colonna_Corrente = 0;
  Visualizza_Ordina();
  EXPECT_EQ(Verso_Ordinamento, " DESC");
  const std::vector<std::string> discendente = Righe();
  EXPECT_EQ(std::vector<std::string>(discendente.rbegin(), discendente.rend()), in_ordine);
  Visualizza_Ordina();
  EXPECT_EQ(Righe(), in_ordine);
  // Copied into memory as shown: turned round, it stays so.
  Visualizza_Ordina();
  EXPECT_TRUE(Elenco_In_Memoria());
  EXPECT_EQ(Righe(), discendente);
  EXPECT_EQ(Numero_Record, kCodici);

  // On the description: the shortest text first, then back down.
  Carica_Codici_Chiave(0, 1);
  Colonna_Corrente = 1;
  Visualizza_Ordina();
  EXPECT_EQ(Verso_Ordinamento, " ASC");
  std::vector<std::string> per_descrizione = Righe();
  ASSERT_EQ(per_descrizione.size(), static_cast<size_t>(kCodici));
  EXPECT_EQ(per_descrizione[0], "P102001|Art");
  EXPECT_EQ(per_descrizione[1], "P100001|Art 100001");
  Visualizza_Ordina();
  EXPECT_EQ(Righe().front(), "P106000|Art 106000");
  EXPECT_EQ(Numero_Record, kCodici);

  // A new list, then the descriptions database opened anew (a login's update, the options'
  // cleaning): nothing is read from the connection that is gone, and no copy can be made.
  Carica_Codici_Chiave(0, 1);
  ASSERT_TRUE(Apri_MDB1(false, false));
  EXPECT_TRUE(Righe().empty());
  EXPECT_FALSE(Rs_Griglia->IsOpen());
  EXPECT_FALSE(Elenco_In_Memoria());
  Visualizza_Larghezza_Colonne(65535, -1, 0);
}

// The list reads its rows where they are: once the descriptions change under it (through the
// program's own connection or another one), it shows none of them rather than rows of two states
// (a page read before and pages read after, or a code in the place of one deleted), and cannot be
// copied into memory; a list made afterwards shows the new state.
TEST_F(ElencoTest, AListWhoseDescriptionsChangeUnderItShowsNoneOfThem) {
  constexpr int kCodici = 3000;
  std::string sql = "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01) VALUES ";
  for (int i = 1; i <= kCodici; ++i)
    sql += std::string(i == 1 ? "" : ",") + "(' ', 5, 'P" + std::to_string(100000 + i) + "', 'Art')";
  Esegui(*Cn_MDB1, sql);
  const std::string file = Mdb(1);
  struct Caso {
    const char* come;
    std::function<void()> cambia;
  };
  const std::vector<Caso> casi = {
      {"a description changed by the program",
       [] { Esegui(*Cn_MDB1, "UPDATE KYX_DS_20F SET S_DS_D_01='Nuova' WHERE S_DS_CODI='P102500'"); }},
      {"the last code deleted and another added in its row",
       [] {
         Esegui(*Cn_MDB1,
                "DELETE FROM KYX_DS_20F WHERE S_DS_CODI='P103000';"
                "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01) "
                "VALUES (' ', 5, 'P000001', 'Altro')");
       }},
      {"a description changed by another program",
       [&] {
         EXPECT_TRUE(test::Sql(file, "UPDATE KYX_DS_20F SET S_DS_D_01='Fuori' WHERE S_DS_CODI='P100002'").empty());
       }},
  };
  Descrizioni_Aggiuntive = false;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.come);
    Carica_Codici_Chiave(0, 1);
    const int32_t prima = Numero_Record;
    ASSERT_GT(prima, 1100);
    // The first page is read before the change.
    ASSERT_TRUE(Rs_Griglia->SetAbsolutePosition(2).ok());
    ASSERT_FALSE(Rs_Griglia->Field(0).AsText().empty());
    c.cambia();
    EXPECT_TRUE(Righe().empty());
    EXPECT_FALSE(Rs_Griglia->IsOpen());
    EXPECT_FALSE(Elenco_In_Memoria());
    // Reached by position, past the page read before the change.
    EXPECT_FALSE(Rs_Griglia->SetAbsolutePosition(1500).ok());
    EXPECT_TRUE(Rs_Griglia->Field(0).is_null());

    Carica_Codici_Chiave(0, 1);
    const std::vector<std::string> dopo = Righe();
    EXPECT_EQ(dopo.size(), static_cast<size_t>(Numero_Record));
    EXPECT_TRUE(Rs_Griglia->IsOpen());
  }
  Carica_Codici_Chiave(0, 1);
  const std::vector<std::string> ora = Righe(2);
  ASSERT_EQ(ora.size(), static_cast<size_t>(kCodici));
  EXPECT_EQ(ora.front(), "P000001|Altro");
  EXPECT_EQ(ora[2], "P100002|Fuori");
  EXPECT_EQ(ora[2500], "P102500|Nuova");
}

}  // namespace
}  // namespace kyx
