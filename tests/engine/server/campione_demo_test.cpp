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
#include <set>
#include <string>
#include <vector>

#include "common/filtri_sql.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "server/risposta.h"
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
    {2, {9}, {2}, {"202401", "202406"}},  // Vendite per cliente e mese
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

  // "Nuovo ( da Filtro )": set 1 of every system for the user's filter, as the menu builds it.
  void Scarica_Dati_Locali() {
    std::string Filtro;
    Chiavi_Filtro Chiavi{};
    Filtro_Chiave_SQL(Filtro, Chiavi, "");
    Menu_Dati m;
    m.Elemento_Nuovo = m.Elemento_Carica = 1;
    m.Filtro = Filtro.empty() ? "" : "where " + vb::Mid(Filtro, 6) + " ";
    ASSERT_TRUE(Registra_Dati_Locali(m, [](const std::string& f, const std::string& s) {
      int32_t Livello = 0;
      return Traduci_Chiavi_Server(f, s, Livello);
    }));
    Carica_Dati_Locali(m);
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
