// With "Precisione 15" off the amounts are exact decimals of 17 digits, 3 after the point, from
// the data server's reply to the local data set and its sums: the same layout run connected and
// then locally on the downloaded set gives the same result, cell for cell, through the windows;
// and a layout whose every column reads amounts chosen at the edges of what a decimal or a double
// holds gives, connected and locally, the result an independent model computes (a fault present
// in both modes shows there too).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/avvio.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/data/columnar_cache.h"
#include "platform/ini/ini_file.h"
#include "tests/db/ambiente_db.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "tools/dataserver/store.h"
#include "ui/frm_menu_dati.h"
#include "ui/installa_dati_locali.h"

namespace kyx::test {
namespace {

using Celle = std::vector<std::vector<std::string>>;

class Decimali : public AmbienteServer {
 protected:
  Decimali() {
    Scrivi_Profilo(1, Profilo_Server());
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Precisione 15", "N");
    stato::reset();
    Installa_Finestre();
    Installa_Dati_Locali();
  }
  ~Decimali() override {
    delete frmMenuLivelli.peek();
    delete frmMenuDati.peek();
    Azzera_Motore_Layout();
  }

  // The data sets downloaded through the menu "Dati locali", then the server's link closed: the
  // runs that follow read the local copy.
  void Scarica_E_Scollega(FrmBase& base) {
    host.expect("Database SQL KYXORD non disponibile");
    base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
    frmMenuDati->Item_Click(2);
    frmMenuDati->cmdEsegui_Click();
    base.Esegui_Pulsante(base.Toolbar1->Buttons("Server"), ui::vbLeftButton);
  }

  // Every cell of the result on show, as its exact text (a decimal's every digit).
  static Celle Risultato() {
    Celle celle;
    data::Recordset& rs = *Rs_Griglia;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
      std::vector<std::string> riga;
      for (int c = 0; c < rs.FieldCount(); ++c) {
        const data::Value& v = rs.Field(c);
        riga.push_back(v.is_number() && v.kind() != data::Value::Kind::Decimal ? "non decimale " + v.AsText()
                                                                                : v.AsText());
      }
      celle.push_back(std::move(riga));
    }
    return celle;
  }
};

TEST_F(Decimali, TheLocalResultIsTheConnectedOneCellForCell) {
  // Amounts nobody picked: up to five hundred thousand million with three places, of both signs, and a
  // customer's two amounts that net to 0.001 (in thousandths, as the server keeps them).
  const std::string vendite = dir.file("server.db");
  for (const char* v : {"V_001_01", "V_001_02", "V_001_03", "V_002_01", "V_002_02", "V_002_03"}) {
    Sql(vendite, std::string("UPDATE \"LIBVEN/KYX_D0_00F\" SET ") + v + " = (rowid * 2654435761 + length('" + v +
                     "') * 97) % 1000003 * 4999999937 % 500000000000000 * (CASE WHEN rowid % 3 = 0 THEN -1 ELSE 1 END)");
  }
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = 100101 WHERE rowid = 5");
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = -100100 WHERE rowid = 6");
  // One amount beyond what a double holds to the thousandth.
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = 9007199254740996, V_001_02 = 9007199254740996, "
               "V_001_03 = 9007199254740996, V_002_01 = 9007199254740996, V_002_02 = 9007199254740996, "
               "V_002_03 = 9007199254740996 WHERE rowid IN (7, 8)");

  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  ASSERT_FALSE(Precisione_15);
  FrmBase& base = *frmBase;
  Esegui_Nodo(base, "A002K007L007");
  ASSERT_TRUE(Rs_Griglia);
  const Celle connesso = Risultato();
  ASSERT_GT(connesso.size(), 3u);

  Scarica_E_Scollega(base);
  ASSERT_FALSE(Connesso);
  Esegui_Nodo(base, "A002K007L007");
  ASSERT_TRUE(Rs_Griglia);
  const Celle locale = Risultato();

  ASSERT_EQ(locale.size(), connesso.size());
  for (size_t r = 0; r < locale.size(); ++r) EXPECT_EQ(locale[r], connesso[r]) << "row " << r;
  // The sums are beyond what a double holds to the thousandth, and every amount is a decimal.
  bool oltre = false;
  for (const auto& riga : locale)
    for (const std::string& cella : riga) {
      EXPECT_EQ(cella.rfind("non decimale", 0), std::string::npos) << cella;
      const size_t punto = cella.find('.');
      oltre = oltre || (punto != std::string::npos && punto >= 13);  // beyond a million million: past a double's thousandths
    }
  EXPECT_TRUE(oltre);
  EXPECT_EQ(host.pending(), 0u);
}

// ---- An independent model of a layout over amounts nobody picked ---------------------------
//
// Layout 10 "Decimali" (area 3, key 7): zone, agent and customer as "L" levels with subtotals, the
// amount (with its grand total), the products counted per customer, a running sum and a rank of
// the amount, and the amount's share of the total. The data set is rewritten with the rows below,
// amounts in whole thousandths (as the server and the data set keep them); the model computes the
// result from those rows alone: the sums and counts exactly, in 128-bit integers; the running sum,
// the rank and the share in doubles, as the layout's text computes them, each rounded to the
// thousandth of a value column. Nothing of the program is used to compute it.

constexpr int64_t kMax = 99'999'999'999'999'999;  // 99,999,999,999,999.999

struct Riga_Dato {
  const char* zona;
  int agente, cliente, prodotto;  // indexes of the codes taken from the sample
  int64_t slot[3];                // the amount of each data-set slot, in thousandths
};

const Riga_Dato kRighe[] = {
    // 2^53 neighbours, one customer each.
    {"NOR", 0, 0, 0, {9'007'199'254'740'993, 0, 0}},
    {"NOR", 0, 1, 0, {9'007'199'254'740'992, 0, 0}},
    {"NOR", 0, 1, 2, {0, 0, 0}},
    // Rows of the largest amounts that net to 0.001 (across the slots of a row, and across rows).
    {"NOR", 0, 2, 0, {kMax, -(kMax - 1), 0}},
    {"NOR", 0, 2, 1, {-kMax, 0, 0}},
    {"NOR", 0, 2, 3, {kMax, 0, 0}},
    // 1e13 + 0.001; half-way amounts.
    {"NOR", 1, 3, 3, {10'000'000'000'000'001, 0, 0}},
    {"NOR", 1, 4, 0, {125, 2345, -5}},
    {"NOR", 1, 4, 4, {1'234'567'885, 0, 0}},
    {"CEN", 2, 5, 0, {-kMax, 0, 0}},
    {"CEN", 2, 5, 1, {kMax - 999, 0, 0}},
    {"CEN", 2, 6, 5, {12'345'678'901'234'567, 0, 0}},
    // The largest amounts on detail rows of their own, opposite signs.
    {"CEN", 3, 7, 0, {-kMax, 0, 0}},
    {"CEN", 3, 7, 6, {500, 500, 0}},
    {"CEN", 3, 8, 0, {kMax, 0, 0}},
};

// The exact text of whole thousandths: digits, and the decimals without trailing zeros.
std::string Testo(__int128 t) {
  const bool meno = t < 0;
  unsigned __int128 m = meno ? -static_cast<unsigned __int128>(t) : static_cast<unsigned __int128>(t);
  std::string intero;
  unsigned __int128 u = m / 1000;
  do {
    intero.insert(intero.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u > 0);
  std::string decimali = std::to_string(static_cast<int>(m % 1000));
  decimali.insert(0, 3 - decimali.size(), '0');
  while (!decimali.empty() && decimali.back() == '0') decimali.pop_back();
  return (meno && m != 0 ? "-" : "") + intero + (decimali.empty() ? "" : "." + decimali);
}
// The double nearest an exact amount (strtod rounds correctly), and a double rounded to the
// thousandth, half to even on its exact binary value (printf's rounding), as whole thousandths.
double In_Double(__int128 t) { return std::strtod(Testo(t).c_str(), nullptr); }
__int128 Al_Millesimo(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", d);
  const std::string s(buf);
  const size_t punto = s.find('.');
  const bool meno = s[0] == '-';
  __int128 t = 0;
  for (size_t i = meno ? 1 : 0; i < s.size(); ++i)
    if (i != punto) t = t * 10 + (s[i] - '0');
  return meno ? -t : t;
}

// One line of the result: its kind ("2" detail, "3" subtotal, "4" grand total), its level codes,
// and the amount, count, running sum, rank and share.
struct Riga_Attesa {
  std::string tipo, zona, agente, cliente;
  __int128 importo = 0, prodotti = 0, progressivo = 0, rango = 0, quota = 0;
};

std::vector<Riga_Attesa> Modello(const std::vector<std::string>& agenti, const std::vector<std::string>& clienti,
                                 const std::vector<std::string>& prodotti) {
  // Customers in key order, each with its amount and its distinct products.
  struct Cliente {
    __int128 importo = 0;
    std::set<std::string> prodotti;
  };
  std::map<std::tuple<std::string, std::string, std::string>, Cliente> dettagli;
  for (const Riga_Dato& r : kRighe) {
    Cliente& c = dettagli[{r.zona, agenti[static_cast<size_t>(r.agente)], clienti[static_cast<size_t>(r.cliente)]}];
    for (const int64_t v : r.slot) c.importo += v;
    c.prodotti.insert(prodotti[static_cast<size_t>(r.prodotto)]);
  }
  std::vector<Riga_Attesa> righe;
  Riga_Attesa zona{"3", "", "  totale", ""}, agente{"3", "", "", "  totale"}, totale{"4", "", "", ""};
  const auto chiudi = [&](Riga_Attesa& r) {
    if (!r.zona.empty()) righe.push_back(r);
    r.importo = r.prodotti = 0;
  };
  for (const auto& [chiave, c] : dettagli) {
    const auto& [z, a, cl] = chiave;
    if (a != agente.agente || z != agente.zona) chiudi(agente);
    if (z != zona.zona) chiudi(zona);
    agente.zona = zona.zona = z;
    agente.agente = a;
    Riga_Attesa d{"2", z, a, cl};
    d.importo = c.importo;
    d.prodotti = static_cast<__int128>(c.prodotti.size());
    righe.push_back(d);
    for (Riga_Attesa* s : {&agente, &zona, &totale}) {
      s->importo += d.importo;
      s->prodotti += d.prodotti;
    }
  }
  chiudi(agente);
  chiudi(zona);
  righe.push_back(totale);
  // The running sum of the details in the order shown; every row shows the sum so far.
  double progressivo = 0;
  for (Riga_Attesa& r : righe) {
    if (r.tipo == "2") progressivo += In_Double(r.importo);
    r.progressivo = Al_Millesimo(progressivo);
  }
  // Dense rank over every row, the largest first, compared as doubles from 99999999999999.
  std::vector<Riga_Attesa*> per_importo;
  for (Riga_Attesa& r : righe) per_importo.push_back(&r);
  std::stable_sort(per_importo.begin(), per_importo.end(),
                   [](const Riga_Attesa* a, const Riga_Attesa* b) { return a->importo > b->importo; });
  double precedente = 99999999999999.0;
  int64_t rango = 0;
  for (Riga_Attesa* r : per_importo) {
    if (In_Double(r->importo) < precedente) {
      precedente = In_Double(r->importo);
      ++rango;
    }
    r->rango = static_cast<__int128>(rango) * 1000;
  }
  // The share c4/t4*100 on every row (its total kind "T").
  for (Riga_Attesa& r : righe) r.quota = Al_Millesimo(In_Double(r.importo) / In_Double(totale.importo) * 100);
  for (Riga_Attesa& r : righe) r.prodotti *= 1000;
  return righe;
}

std::string Descrivi(const Riga_Attesa& r) {
  return r.tipo + " | " + r.zona + " | " + r.agente + " | " + r.cliente + " | " + Testo(r.importo) + " | " +
         Testo(r.prodotti) + " | " + Testo(r.progressivo) + " | " + Testo(r.rango) + " | " + Testo(r.quota);
}

// The same line from the grid's recordset: the cells' exact decimals; a cell that is not a decimal
// says so.
std::string Descrivi_Griglia(data::Recordset& rs) {
  const auto cella = [&](int c) {
    const data::Value& v = rs.Field(c);
    return v.kind() == data::Value::Kind::Decimal ? v.AsText() : "non decimale " + v.AsText();
  };
  const auto codice = [&](int c) {
    std::string t = rs.Field(c).AsText();
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  return rs.Field(0).AsText().substr(6, 1) + " | " + codice(1) + " | " + codice(2) + " | " + codice(3) + " | " +
         cella(4) + " | " + cella(5) + " | " + cella(6) + " | " + cella(7) + " | " + cella(8);
}

// Codes of key `k` that the sample's rows passing the first user's filters hold, in order.
std::vector<std::string> Codici(const std::string& vendite, int k, int quanti) {
  const std::string colonna = "K_" + std::string(k < 10 ? "00" : "0") + std::to_string(k);
  std::vector<std::string> codici;
  for (const auto& r : Sql(vendite, "SELECT DISTINCT " + colonna + " FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = '2024' "
                                    "AND K_009 BETWEEN 'C00001' AND 'C00050' ORDER BY " + colonna + " LIMIT " +
                                    std::to_string(quanti)))
    codici.push_back(r[0]);
  return codici;
}

TEST_F(Decimali, EveryPathGivesTheExactResultAnIndependentModelComputes) {
  const std::string vendite = dir.file("server.db");
  // The layout, under area 3 and key 7 of the first user's structure.
  {
    dataserver::Store store;
    ASSERT_TRUE(store.Open(vendite).ok());
    dataserver::LayoutDef l;
    l.idx = 10;
    l.dim_f = 8;
    l.col_b = 2;
    l.description = "Decimali";
    l.font = "Arial";
    l.order = "00100";
    l.col_ot = "A";
    l.xls_std = " ";
    l.modest = " ";
    ASSERT_TRUE(store.AddLayout(dataserver::sample::kSales, l).ok());
    const struct {
      const char* calc;
      const char* testata;
      const char* totale;
      const char* subtotali;
    } elementi[] = {{"#L1(007)", "Zona", " ", "S"},          {"#L2(008)", "Agente", " ", " "},
                    {"#L3(009)", "Cliente", " ", " "},        {"#+V002#", "Importo", "T", " "},
                    {"#NR(010)", "Prodotti", "T", " "},        {"#PC004#", "Progressivo", " ", " "},
                    {"#KC004#", "Rango", " ", " "},            {"c4/t4*100", "% sul totale", "T", " "}};
    int colonna = 0;
    for (const auto& e : elementi) {
      dataserver::ElementDef d;
      d.idx = d.column = ++colonna;
      d.row = 1;
      d.print_width = 1200;
      d.visible = "V";
      d.total = e.totale;
      d.heading = e.testata;
      d.calc = e.calc;
      d.sn_int = " ";
      d.sn_tot = e.subtotali;
      ASSERT_TRUE(store.AddElement(dataserver::sample::kSales, 10, d).ok());
    }
    ASSERT_TRUE(store.AddUserStructure(dataserver::sample::kSales, dataserver::sample::kUser,
                                       dataserver::UserStructureDef{3, 7, {10}})
                    .ok());
  }
  // The data set: the rows above, their other keys those of a row of the sample that the first
  // user sees; the sample's own rows go.
  const std::vector<std::string> agenti = Codici(vendite, 8, 4), clienti = Codici(vendite, 9, 9),
                                 prodotti = Codici(vendite, 10, 7);
  ASSERT_EQ(agenti.size(), 4u);
  ASSERT_EQ(clienti.size(), 9u);
  ASSERT_EQ(prodotti.size(), 7u);
  const std::string modello = Sql(vendite, "SELECT max(rowid) FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = '2024' "
                                           "AND K_007 IN ('NOR', 'CEN') AND K_009 BETWEEN 'C00001' AND 'C00050'")[0][0];
  std::string colonne;
  for (const auto& c : Sql(vendite, "PRAGMA table_info(\"LIBVEN/KYX_D0_00F\")"))
    if (c[1] != "K_007" && c[1] != "K_008" && c[1] != "K_009" && c[1] != "K_010" && c[1].rfind("V_", 0) != 0)
      colonne += "," + c[1];
  Sql(vendite, "CREATE TABLE modello AS SELECT * FROM \"LIBVEN/KYX_D0_00F\" WHERE rowid = " + modello +
                   "; DELETE FROM \"LIBVEN/KYX_D0_00F\"");
  for (const Riga_Dato& r : kRighe) {
    const auto q = [](const std::string& t) { return "'" + t + "'"; };
    std::string valori;
    for (const char* v : {"V_001", "V_002", "V_003"})
      for (int s = 0; s < 3; ++s) valori += "," + std::to_string(std::string(v) == "V_002" ? r.slot[s] : 0);
    Sql(vendite, "INSERT INTO \"LIBVEN/KYX_D0_00F\" (K_007,K_008,K_009,K_010,V_001_01,V_001_02,V_001_03,V_002_01,"
                 "V_002_02,V_002_03,V_003_01,V_003_02,V_003_03" + colonne + ") SELECT " + q(r.zona) + "," +
                     q(agenti[static_cast<size_t>(r.agente)]) + "," + q(clienti[static_cast<size_t>(r.cliente)]) + "," +
                     q(prodotti[static_cast<size_t>(r.prodotto)]) + valori + colonne + " FROM modello");
  }
  ASSERT_EQ(Sql(vendite, "SELECT count(*) FROM \"LIBVEN/KYX_D0_00F\"")[0][0], std::to_string(std::size(kRighe)));
  std::vector<std::string> atteso;
  for (const Riga_Attesa& r : Modello(agenti, clienti, prodotti)) atteso.push_back(Descrivi(r));
  ASSERT_EQ(atteso.size(), 16u);  // 9 customers, 4 agents, 2 zones, the total

  const auto confronta = [&](const char* modo) {
    SCOPED_TRACE(modo);
    ASSERT_TRUE(Rs_Griglia);
    std::vector<std::string> griglia;
    data::Recordset& rs = *Rs_Griglia;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) griglia.push_back(Descrivi_Griglia(rs));
    ASSERT_EQ(griglia.size(), atteso.size());
    for (size_t r = 0; r < atteso.size(); ++r) EXPECT_EQ(griglia[r], atteso[r]) << "row " << r;
  };

  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  ASSERT_FALSE(Precisione_15);
  FrmBase& base = *frmBase;
  Esegui_Nodo(base, "A003K007L010");
  confronta("connected");

  Scarica_E_Scollega(base);
  ASSERT_FALSE(Connesso);
  Esegui_Nodo(base, "A003K007L010");
  confronta("local, columnar copy");
  data::ColumnarCache::SetEnabled(false);
  Esegui_Nodo(base, "A003K007L010");
  data::ColumnarCache::SetEnabled(true);
  confronta("local, SQLite");
  EXPECT_EQ(host.pending(), 0u);
}

}  // namespace
}  // namespace kyx::test
