// The demo's sample as a newcomer meets it: our data server on 127.0.0.1 serving the medium sample
// of the demo (its seed, no SQL database), the user's data sets downloaded as "Nuovo ( da Filtro )"
// downloads them, and every layout of the sales system run connected and then locally on those
// data sets. Both runs must give the same table; the figures must hold together (a part no larger
// than its whole, a cost below its amount, whole quantities), and the main layout's totals must
// be what sqlite3 sums straight from the server's data-set table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/filtri_sql.h"
#include "common/formatta_valore.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "layouts/drill_livelli.h"
#include "layouts/stato_layout.h"
#include "platform/data/static_recordset.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "server/risposta.h"
#include "tests/engine/server/dati_da_filtro.h"
#include "tests/engine/server/livelli_risultato.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx {
namespace {

namespace ds = dataserver;
using Righe = std::vector<std::vector<std::string>>;

// The demo's sample: demo/run.sh generates the medium size from seed 42, naming no SQL database.
ds::GeneratorOptions Campione_Demo() {
  ds::GeneratorOptions o = ds::SizeOptions(ds::SampleSize::kMedium, 42);
  o.sql_databases = false;
  return o;
}

// A layout of the sales system with the levels and parameters a user gives it.
struct Prova {
  int16_t layout;
  std::vector<int16_t> righe, colonne;
  std::vector<std::string> parametri;
};

const Prova kLayout[] = {
    {1, {7, 8}, {}, {"2024"}},           // Vendite per zona e agente
    {2, {9}, {2}, {"202401", "202406"}},  // Vendite mensili per livello a scelta
    {3, {11, 10}, {}, {}},               // Prodotti per linea
    {4, {9}, {}, {}},                    // Clienti (da drill)
    {5, {7}, {}, {}},                    // Vendite per zona
    {6, {8}, {}, {}},                    // Vendite per agente (Excel)
    {7, {7, 8}, {}, {}},                 // Zone e agenti
    {8, {7}, {4}, {}},                   // Vendite per zona e trimestre
    {9, {12, 9}, {}, {}},                // Vendite per categoria cliente
};

class CampioneDemo : public test::AmbienteCollegamento {
 protected:
  CampioneDemo() {
    stato_motore::reset();
    agganci_motore::reset();
    // The program's own waits, not the short ones of the fault tests: nothing here is played to
    // fail, and a busy machine may take more than a second over a query of the medium sample.
    Attese = Attese_Socket{};
    server_ = test::Avvia_Server_Dati(dir, Campione_Demo());
    Ini("[001]\nNome=VENDITE\n");
    int32_t hWnd = 0;
    Connesso = Collegamento_Server(hWnd);
    EXPECT_TRUE(Connesso);
    EXPECT_TRUE(Apri_MDB2(false, false));
  }
  ~CampioneDemo() override {
    sock::reset();
    server_->Stop();
    stato_motore::reset();
    agganci_motore::reset();
  }

  // "Nuovo ( da Filtro )": set 1 of every system for the user's filter, with no message.
  void Scarica_Dati_Locali() {
    ASSERT_NO_FATAL_FAILURE(test::Scarica_Dati_Da_Filtro());
    ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  }

  static void Esegui(const Prova& p) {
    test::Prepara_Livelli(p.layout, p.righe, p.colonne, p.parametri);
    ASSERT_TRUE(Esegui_Elaborazione());
  }

  Righe Risultato() const { return test::Risultato_Al_Centesimo(Mdb(3)); }

  // One number of the server database, as sqlite3 computes it.
  double Server(const std::string& sql) const {
    const Righe r = test::Sql(dir.file("server.db"), sql);
    return r.empty() || r[0].empty() ? -1 : std::atof(r[0][0].c_str());
  }
  Righe Dati(const std::string& sql) const { return test::Sql(Mdb(3), sql); }
  Righe Dati0(const std::string& sql) const { return test::Sql(Mdb(0), sql); }

  std::unique_ptr<ds::DataServer> server_;
};

TEST_F(CampioneDemo, EveryLayoutGivesTheSameTableConnectedAndOnTheDownloadedDataSets) {
  Scarica_Dati_Locali();
  std::vector<Righe> collegato;
  for (const Prova& p : kLayout) {
    Esegui(p);
    EXPECT_TRUE(host.shown().empty()) << "layout " << p.layout << ": " << host.shown().front().text;
    collegato.push_back(Risultato());
    EXPECT_GE(collegato.back().size(), 2u) << "layout " << p.layout;
  }
  Disconnetti();
  Connesso = false;
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    Esegui(kLayout[i]);
    EXPECT_EQ(Risultato(), collegato[i]) << "layout " << kLayout[i].layout;
  }
}

TEST_F(CampioneDemo, TheMainLayoutsColumnsHoldWhatTheirTitlesSay) {
  Esegui(kLayout[0]);
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  // c005 quantity, c006 amount, c008 amount to large retailers ("GD"), c009 cost; the row kind
  // is the 7th character of c000.
  const Righe righe = Dati("SELECT c000, c003, c005, c006, c008, c009 FROM DATI");
  ASSERT_GT(righe.size(), 5u);
  for (const auto& r : righe) {
    const double q = std::atof(r[2].c_str()), importo = std::atof(r[3].c_str());
    const double gd = r[4] == "NULL" ? 0 : std::atof(r[4].c_str()), costo = std::atof(r[5].c_str());
    SCOPED_TRACE(r[0] + " " + r[1]);
    EXPECT_LE(gd, importo + 0.005) << "a part above its whole";
    EXPECT_LT(costo, importo) << "a cost above its amount";
    EXPECT_GT(costo, 0.4 * importo) << "a margin no business has";
    EXPECT_EQ(q, std::round(q)) << "a quantity with decimals";
  }
  // The grand total, summed by sqlite3 from the server's table with the user's filter (2024,
  // zones NOR and CEN, customers C00001 to C00050) and the parameter's year.
  const std::string dove =
      " FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = '2024' AND K_007 IN ('NOR','CEN') AND K_009 BETWEEN 'C00001' AND 'C00050'";
  const Righe totale = Dati("SELECT c005, c006, c008, c009 FROM DATI WHERE substr(c000, 7, 1) = '4'");
  ASSERT_EQ(totale.size(), 1u);
  EXPECT_NEAR(std::atof(totale[0][0].c_str()), Server("SELECT sum(V_001_01 + V_001_02 + V_001_03) / 1000.0" + dove), 0.005);
  EXPECT_NEAR(std::atof(totale[0][1].c_str()), Server("SELECT sum(V_002_01 + V_002_02 + V_002_03) / 1000.0" + dove), 0.005);
  EXPECT_NEAR(std::atof(totale[0][2].c_str()),
              Server("SELECT sum(V_002_01 + V_002_02 + V_002_03) / 1000.0" + dove + " AND K_012 = 'GD'"), 0.005);
  EXPECT_NEAR(std::atof(totale[0][3].c_str()), Server("SELECT sum(V_003_01 + V_003_02 + V_003_03) / 1000.0" + dove), 0.005);

  // Products by line: every margin one a business could have (the grid computes the column
  // "Margine %" from the amount c004 and the cost c005 of its row).
  Esegui(kLayout[2]);
  const Righe margini = Dati("SELECT c000, (c004 - c005) / c004 * 100 FROM DATI WHERE c004 <> 0");
  ASSERT_GT(margini.size(), 5u);
  for (const auto& r : margini) {
    const double m = std::atof(r[1].c_str());
    EXPECT_TRUE(m > 10 && m < 60) << r[0] << ": margin " << m << " %";
  }
}

// The column c of DATI by its name.
std::string Campo(int c) { return "c" + vb::Format(int64_t{c}, "000"); }

// The amounts of the sample's table that the user's filter takes (2024, zones NOR and CEN,
// customers C00001 to C00050), as sqlite3 sums them from the server's table.
const char kFiltroUtente[] =
    " FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = '2024' AND K_007 IN ('NOR','CEN') AND K_009 BETWEEN 'C00001' AND "
    "'C00050'";

// Every layout of the structure tree, opened from each of its nodes as the levels dialog prepares
// it (the level the layout takes from the drill gets the node's key; a level to choose the key a
// user chooses for it in kLayout) and run. A newcomer reads each column by its title: a level column titled by a key (its
// title the beginning of the key's: "Linea" names "Linea prodotto") holds only codes of that key,
// as the server's table has them; no cell shows a code whose description is missing; the total
// row shows figures, and every value column with a total holds there the sum of its detail rows.
TEST_F(CampioneDemo, EveryLayoutOfTheTreeShowsUnderEachTitleWhatItNames) {
  const Righe chiavi = Dati0("SELECT IDX, TESTO FROM CHIAVI WHERE SINF = 'VENDITE'");
  const auto Chiave_Del_Titolo = [&](const std::string& titolo) {
    for (const auto& k : chiavi)
      if (!titolo.empty() && vb::UCase(vb::Trim(k[1])).rfind(vb::UCase(titolo), 0) == 0) return std::atoi(k[0].c_str());
    return 0;
  };
  std::map<int, std::set<std::string>> codici_server;
  const auto Codici = [&](int k) -> const std::set<std::string>& {
    auto& c = codici_server[k];
    if (c.empty())
      for (const auto& r : test::Sql(dir.file("server.db"), "SELECT DISTINCT K_" + vb::Format(int64_t{k}, "000") +
                                                               " FROM \"LIBVEN/KYX_D0_00F\""))
        c.insert(r[0]);
    return c;
  };
  const Righe nodi = Dati0("SELECT DISTINCT KEY, LAY FROM STRUTTURA ORDER BY LAY, KEY");
  ASSERT_GE(nodi.size(), 9u);
  std::set<int> visti;
  for (const auto& nodo : nodi) {
    const int16_t chiave = static_cast<int16_t>(std::atoi(nodo[0].c_str())), layout = static_cast<int16_t>(std::atoi(nodo[1].c_str()));
    SCOPED_TRACE("layout " + nodo[1] + " under key " + nodo[0]);
    visti.insert(layout);
    // The levels as the dialog prepares them for the node, the parameters as a user gives them.
    stato_motore::reset();
    Layout_Corrente = layout;
    Chiave_Corrente = chiave;
    ASSERT_TRUE(livelli::Prepara(0).Trovato);
    for (const Prova& p : kLayout) {
      if (p.layout != layout) continue;
      for (size_t i = 0; i < p.righe.size(); ++i) {
        if (Liv_Riga_Chiave[i] != 0) continue;
        Liv_Riga_Chiave[i] = p.righe[i];
        Liv_Riga_Testo[i] = Leggi_Descrizione(Sistema_Informativo, p.righe[i]);  // as the dialog takes it
      }
      for (size_t i = 0; i < p.parametri.size(); ++i) Parametri_Valore[i] = p.parametri[i];
    }
    ASSERT_TRUE(Esegui_Elaborazione());
    ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
    ASSERT_TRUE(Rs_Griglia);
    ASSERT_FALSE(Dati("SELECT 1 FROM DATI WHERE substr(c000, 7, 1) = '2' LIMIT 1").empty()) << "no detail row";
    for (const auto& e : Dati0("SELECT COL, CALC, INTE, TOT FROM LAY_ELEM WHERE LAY = " + nodo[1] + " ORDER BY IDX")) {
      const int colonna = std::atoi(e[0].c_str());
      // The heading as the grid shows it (a level's placeholder gives the title of its key).
      const std::string calc = vb::Trim(e[1]);
      const std::string titolo = vb::Trim(Col_Intestazione[static_cast<size_t>(colonna)]);
      // A level column: only codes of the key its title names.
      if (vb::Like(calc, "[#]L[1-9](*")) {
        const int k = Chiave_Del_Titolo(titolo);
        if (k == 0) continue;
        for (const auto& r : Dati("SELECT DISTINCT trim(" + Campo(colonna) + ") FROM DATI WHERE substr(c000, 7, 1) = '2'"))
          EXPECT_TRUE(Codici(k).count(r[0])) << "the column \"" << titolo << "\" holds \"" << r[0] << "\", no code of key " << k;
      }
      // A value column with a total: on the total row, the sum of its detail rows.
      if (e[3] == "T" && (vb::Like(calc, "[#]+V###[#]*") || vb::Like(calc, "[#]C[1-9](*"))) {
        for (int c = colonna; c <= Numero_Colonne && (c == colonna || Col_Calcolo[static_cast<size_t>(c)] == calc); ++c) {
          const Righe r = Dati("SELECT (SELECT " + Campo(c) + " FROM DATI WHERE c000 = '9999994'), (SELECT total(" +
                               Campo(c) + ") FROM DATI WHERE substr(c000, 7, 1) = '2')");
          ASSERT_EQ(r.size(), 1u);
          EXPECT_NE(r[0][0], "NULL") << "no figure under \"" << Col_Intestazione[static_cast<size_t>(c)] << "\" on the total row";
          EXPECT_NEAR(std::atof(r[0][0].c_str()), std::atof(r[0][1].c_str()), 0.005) << Col_Intestazione[static_cast<size_t>(c)];
        }
      }
    }
    // The total row shows figures: the grid leaves blank the cells of a column without a total.
    int cifre = 0;
    for (int c = 1; c <= Numero_Colonne; ++c)
      if (Col_Tipo[static_cast<size_t>(c)] == 0 && Col_Totale[static_cast<size_t>(c)] > 1 &&
          Dati("SELECT 1 FROM DATI WHERE c000 = '9999994' AND " + Campo(c) + " IS NOT NULL").size() == 1)
        ++cifre;
    EXPECT_GT(cifre, 0) << "a total row without figures";
    // What the grid shows: no code without its description.
    for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext())
      for (int c = 0; c < Rs_Griglia->FieldCount(); ++c)
        EXPECT_EQ(Rs_Griglia->Field(c).AsText().find("non codificato"), std::string::npos)
            << Rs_Griglia->Field(0).AsText() << " " << Rs_Griglia->Field(1).AsText();
  }
  EXPECT_EQ(visti.size(), std::size(kLayout)) << "every layout of the sales system is in the tree";
}

// "Vendite per categoria cliente": the customers grouped by their category, a subtotal after each
// category's customers equal to the category's amount as sqlite3 sums it from the server's table,
// and a total row labelled "Totale" with the whole amount.
TEST_F(CampioneDemo, TheCategoryLayoutHasASubtotalPerCategory) {
  Esegui(kLayout[8]);
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  std::map<std::string, double> attese;
  for (const auto& r : test::Sql(dir.file("server.db"),
                                 std::string("SELECT K_012, sum(V_002_01 + V_002_02 + V_002_03) / 1000.0") + kFiltroUtente +
                                     " GROUP BY K_012"))
    attese[r[0]] = std::atof(r[1].c_str());
  ASSERT_EQ(attese.size(), 3u);
  // Rows in the grid's order: c001 the category, c003 the customer, c005 the amount.
  std::map<std::string, double> subtotali;
  std::set<std::string> chiuse;
  std::string corrente;
  std::optional<double> totale;
  std::string etichetta_totale;
  for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext()) {
    const std::string tipo = Rs_Griglia->Field(0).AsText().substr(6, 1);
    const std::string categoria = vb::Trim(Rs_Griglia->Field(1).AsText());
    SCOPED_TRACE(Rs_Griglia->Field(0).AsText() + " " + categoria + " " + Rs_Griglia->Field(3).AsText());
    if (tipo == "2") {
      EXPECT_FALSE(chiuse.count(categoria)) << "a customer after its category's subtotal";
      corrente = categoria;
    } else if (tipo == "3") {
      EXPECT_EQ(categoria, corrente) << "a subtotal of another category than the customers above it";
      subtotali[categoria] = Rs_Griglia->Field(5).AsDouble();
      chiuse.insert(categoria);
    } else if (tipo == "4") {
      totale = Rs_Griglia->Field(5).AsDouble();
      etichetta_totale = vb::Trim(Rs_Griglia->Field(2).AsText());
    }
  }
  ASSERT_EQ(subtotali.size(), attese.size());
  for (const auto& [categoria, somma] : attese) EXPECT_NEAR(subtotali[categoria], somma, 0.005) << categoria;
  ASSERT_TRUE(totale);
  EXPECT_NEAR(*totale, Server(std::string("SELECT sum(V_002_01 + V_002_02 + V_002_03) / 1000.0") + kFiltroUtente), 0.005);
  EXPECT_EQ(etichetta_totale, "Totale");
}

// The codes list of "Agente" heads its further description "Zona", and every agent's zone there is
// the one zone the main layout shows the agent under: an agent works in one zone.
TEST_F(CampioneDemo, EachAgentWorksInTheZoneItsDescriptionNames) {
  EXPECT_EQ(test::Sql(Mdb(0), "SELECT rtrim(TI_01), rtrim(TI_02) FROM CHIAVI WHERE SINF = 'VENDITE' AND IDX = 8"),
            (Righe{{"Zona", ""}}));
  Esegui(kLayout[0]);
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  std::map<std::string, std::set<std::string>> zone;
  for (const auto& r : Dati("SELECT c001, c003 FROM DATI WHERE substr(c000, 7, 1) = '2'")) zone[r[1]].insert(r[0]);
  ASSERT_GT(zone.size(), 5u);
  for (const auto& [agente, sue] : zone) {
    ASSERT_EQ(sue.size(), 1u) << "agent " << agente << " under " << sue.size() << " zones";
    const Righe nome = test::Sql(Mdb(1), "SELECT a.S_DS_D_02, z.S_DS_D_01 FROM KYX_DS_20F a, KYX_DS_20F z WHERE "
                                         "a.S_DS_KEY = 8 AND a.S_DS_CODI = '" + agente + "' AND z.S_DS_KEY = 7 AND "
                                         "z.S_DS_CODI = '" + *sue.begin() + "'");
    ASSERT_EQ(nome.size(), 1u) << agente;
    EXPECT_EQ(nome[0][0], nome[0][1]) << "agent " << agente << " in zone " << *sue.begin();
  }
}

TEST_F(CampioneDemo, TheMonthsOfTheParametersBoundTheCustomersByMonth) {
  Esegui(kLayout[1]);
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  // One generated column per month of the range, each titled by its month.
  std::vector<std::string> mesi;
  for (int c = 1; c <= Numero_Colonne; ++c)
    if (!Col_VCC[static_cast<size_t>(c)].empty()) mesi.push_back(vb::Trim(Col_VCC[static_cast<size_t>(c)]));
  EXPECT_EQ(mesi, (std::vector<std::string>{"202401", "202402", "202403", "202404", "202405", "202406"}));
  // The customers' amounts in those months add up to what sqlite3 sums for them from the
  // server's table.
  std::string somma;
  for (int c = 1; c <= Numero_Colonne; ++c)
    if (!Col_VCC[static_cast<size_t>(c)].empty()) somma += (somma.empty() ? "" : " + ") + std::string("coalesce(c") +
                                                            vb::Format(int64_t{c}, "000") + ", 0)";
  ASSERT_FALSE(somma.empty());
  const Righe totale = Dati("SELECT sum(" + somma + ") FROM DATI WHERE substr(c000, 7, 1) = '2'");
  ASSERT_EQ(totale.size(), 1u);
  EXPECT_NEAR(std::atof(totale[0][0].c_str()),
              Server("SELECT sum(V_002_01 + V_002_02 + V_002_03) / 1000.0 FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = "
                     "'2024' AND K_007 IN ('NOR','CEN') AND K_009 BETWEEN 'C00001' AND 'C00050' AND K_002 BETWEEN "
                     "'202401' AND '202406'"),
              0.005);
}

// "Vendite per zona e agente" covers the year typed for "Anno di riferimento", within what the
// server lets the user see: ROSSI (the year 2024 only) gets 2024's figures for 2024 and no row for
// 2023 (the sample's other year) or 2026; BIANCHI (the zone SUD, both years) gets each year's own.
// Connected and on the data sets downloaded for the user, each agent's amount and the total are
// what sqlite3 sums from the server's table for that year within the user's limits.
TEST_F(CampioneDemo, TheMainLayoutCoversTheYearTypedWithinTheUsersLimits) {
  struct Caso {
    const char* utente;
    const char* password;
    const char* limiti;  // the user's rows of the server's table
    std::vector<std::string> anni;
  };
  const Caso casi[] = {
      {ds::sample::kUser, ds::sample::kPassword,
       "K_001 = '2024' AND K_007 IN ('NOR','CEN') AND K_009 BETWEEN 'C00001' AND 'C00050'", {"2024", "2023", "2026"}},
      {ds::sample::kSecondUser, "", "K_007 = 'SUD'", {"2024", "2023"}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.utente);
    if (Nome_Utente != c.utente) {
      Nome_Utente = c.utente;
      Password_Utente = text::fixed(c.password, 10, '^');
      int32_t hWnd = 0;
      Connesso = Collegamento_Server(hWnd);
      ASSERT_TRUE(Connesso);
    }
    Scarica_Dati_Locali();
    // Each agent's amount (c003 the agent, c006 the amount) and the total.
    std::map<std::string, std::map<std::string, double>> attesi;
    for (const std::string& anno : c.anni) {
      auto& a = attesi[anno];
      for (const auto& r : test::Sql(dir.file("server.db"), "SELECT K_008, sum(V_002_01 + V_002_02 + V_002_03) / 1000.0 "
                                                            "FROM \"LIBVEN/KYX_D0_00F\" WHERE " + std::string(c.limiti) +
                                                                " AND K_001 = '" + anno + "' GROUP BY K_008")) {
        a[r[0]] = std::stod(r[1]);
        a["Totale"] += std::stod(r[1]);
      }
    }
    EXPECT_FALSE(attesi[c.anni[0]].empty()) << "a year with rows";
    for (const bool collegato : {true, false}) {
      SCOPED_TRACE(collegato ? "connected" : "on the data sets downloaded");
      if (!collegato) {
        Disconnetti();
        Connesso = false;
      }
      for (const std::string& anno : c.anni) {
        SCOPED_TRACE(anno);
        Prova p = kLayout[0];
        p.parametri = {anno};
        Esegui(p);
        EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
        std::map<std::string, double> importi;
        for (const auto& r : Dati("SELECT substr(c000, 7, 1), trim(c003), c006 FROM DATI WHERE substr(c000, 7, 1) IN "
                                  "('2', '4')"))
          importi[r[0] == "4" ? "Totale" : r[1]] = r[2] == "NULL" ? 0 : std::stod(r[2]);
        // A run that finds no row shows no figure: its total row, if any, holds none.
        if (attesi[anno].empty() && importi.count("Totale") && importi["Totale"] == 0) importi.erase("Totale");
        ASSERT_EQ(importi.size(), attesi[anno].size());
        for (const auto& [agente, importo] : attesi[anno]) EXPECT_NEAR(importi[agente], importo, 0.005) << agente;
      }
    }
    Connesso = false;
  }
}

// The same data gives the same figures on the server and on the data sets downloaded from it, as
// summed apart: "Vendite per zona" (the amounts of each zone, exact columns) after the server's
// table gets, in zone CEN within the user's filter, 93 rows of the largest amount, 93 of its
// opposite and one of 60,000,000,000,000. CEN's running sum passes 64 bits of thousandths on its
// way (sqlite3's own sum() stops there) and ends at CEN's amount before plus 60,000,000,000,000;
// NOR keeps its amount; the total is both.
TEST_F(CampioneDemo, ARunningSumPastSixtyFourBitsGivesTheSameExactFiguresOnTheServerAndLocally) {
  const std::string tabella = "\"LIBVEN/KYX_D0_00F\"";
  const std::string utente = " WHERE K_001 = '2024' AND K_007 IN ('NOR', 'CEN') AND K_009 BETWEEN 'C00001' AND 'C00050'";
  const auto importi = [&] {
    return test::Sql(dir.file("server.db"), "SELECT K_007, sum(V_002_01 + V_002_02 + V_002_03) FROM " + tabella +
                                                utente + " GROUP BY K_007 ORDER BY K_007");
  };
  const Righe prima = importi();
  ASSERT_EQ(prima.size(), 2u);
  ASSERT_EQ(prima[0][0], "CEN");
  ASSERT_EQ(prima[1][0], "NOR");
  const int64_t cen = std::stoll(prima[0][1]) + 60'000'000'000'000'000, nor = std::stoll(prima[1][1]);

  // The rows, after every row there is, each a copy of one of CEN's (numbered on) with no quantity
  // and no cost.
  std::string colonne, valori;
  for (const auto& c : test::Sql(dir.file("server.db"), "SELECT name FROM pragma_table_info('LIBVEN/KYX_D0_00F')")) {
    colonne += (colonne.empty() ? "" : ", ") + c[0];
    valori += valori.empty() ? "" : ", ";
    if (c[0] == "V_002_01") valori += "CASE WHEN i <= 93 THEN 99999999999999999 WHEN i <= 186 THEN -99999999999999999 "
                                      "ELSE 60000000000000000 END";
    else if (c[0].rfind("V_", 0) == 0) valori += "0";
    else if (c[0] == "IDX") valori += "(SELECT max(IDX) FROM " + tabella + ") + i";
    else valori += "m." + c[0];
  }
  ASSERT_TRUE(test::Sql(dir.file("server.db"),
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 187) INSERT INTO " +
                            tabella + " (" + colonne + ") SELECT " + valori + " FROM n, (SELECT * FROM " + tabella +
                            utente + " AND K_007 = 'CEN' LIMIT 1) m ORDER BY i")
                  .empty());
  EXPECT_EQ(importi(), (Righe{{"step failed: integer overflow"}})) << "the rows planted";

  // The local data sets with exact columns ("Precisione 15" off), as the server's are.
  Precisione_15 = false;
  ASSERT_TRUE(Apri_MDB2(true, false));
  Scarica_Dati_Locali();
  const auto zone = [this] {
    test::Prepara_Livelli(5, {7}, {}, {});
    EXPECT_TRUE(Esegui_Elaborazione());
    // c004 the amount, in whole thousandths as an exact column keeps it.
    return test::Sql(Mdb(3), "SELECT substr(c000, 7, 1), trim(k001), c004 FROM DATI ORDER BY c000, k001");
  };
  const Righe attese = {{"2", "CEN", std::to_string(cen)}, {"2", "NOR", std::to_string(nor)},
                        {"4", "-", std::to_string(cen + nor)}};
  EXPECT_EQ(zone(), attese) << "connected";
  Disconnetti();
  Connesso = false;
  EXPECT_EQ(zone(), attese) << "on the data sets downloaded";
  Precisione_15 = true;
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
}

// A month typed in another form ("01/2024") is sent as it is written: no month of the server's
// table falls between "01/2024" and "06/2024", so the run ends on the server's answer at once with
// an empty result and no box (an unexpected box fails the test), the link stays, and the next run
// with the months written as 202401 goes through on it.
TEST_F(CampioneDemo, AMonthWrittenInAnotherFormKeepsTheLink) {
  test::Prepara_Livelli(2, {9}, {2}, {"01/2024", "06/2024"});
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  EXPECT_EQ(Risultato().size(), 0u) << "rows of a run that should find none";
  EXPECT_TRUE(Collegamento_Attivo());
  Esegui(kLayout[1]);
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  EXPECT_GT(Risultato().size(), 2u);
  EXPECT_TRUE(Collegamento_Attivo());
}

}  // namespace
}  // namespace kyx
