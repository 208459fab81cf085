// The finishing of an elaboration with a result of 444,000 rows: an outline ("R") layout of
// product lines and products whose label column describes every code and whose level column
// reads every code's fourteenth description (the display level), run in local mode over one data
// row per product. The whole run once, then Termina_Elaborazione alone on the same DATI (what
// follows the last block of a server run) five times: its seconds, the longest stretch the window
// went without its events, the statements it ran on the descriptions database, and the resident
// memory after it.
//
//   QT_QPA_PLATFORM=offscreen bench_grande_termina [PRODUCTS] [ROUNDS]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/grande/grande_comune.h"
#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/sostituisci_variabili.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb1.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/fine_elaborazione.h"
#include "engine/stato_motore.h"
#include "layouts/layout.h"
#include "views/griglia.h"

namespace {

using namespace kyx;

// Products are dealt over the lines in turn, so 444,000 products give 8,880 per line.
constexpr int kLinee = 50;

// Every statement here must succeed; a failure ends the benchmark with the SQL that failed.
void Esegui(data::Connection& cn, const std::string& sql) {
  const data::Status s = cn.Execute(sql);
  if (!s.ok()) grande::Muori(s.ToString() + " in " + sql);
}

// Writes the whole sample: the definitions in KYX_0.MDB, the descriptions in KYX_1.MDB, one data
// row per product in KYX_2.MDB, and the record of data set 1 as loaded.
void Prepara(int64_t prodotti) {
  if (!Apri_MDB0(true) || !Cn_MDB0) grande::Muori("KYX_0.MDB");
  Esegui(*Cn_MDB0,
         "INSERT INTO SINF (SINF, LIBS1, IDX_KEY, IDX_MAX) VALUES ('SI1', 'LIB1', 9, 1);"
         "INSERT INTO CHIAVI (SINF, IDX, KINDB, LUN, ATTR, KEY_D, FORMATO, TESTO) VALUES "
         "('SI1', 10, 'K', 8, '1', 10, '#MID(3,6)#', 'Prodotto'), ('SI1', 11, 'K', 2, '1', 11, '', 'Linea prodotto');"
         "INSERT INTO VALORI (SINF, IDX, ELEM) VALUES ('SI1', 1, 1);"
         "INSERT INTO LAYOUT (IDX, DESC, COL_B, COL_O, COL_OT, MODEST) VALUES (3, 'Prodotti per linea', 0, 0, '', '');"
         "INSERT INTO LAY_ELEM (LAY, IDX, RIG, COL, CALC, INTE, VIS, FORMATO, TOT, SINF, DIM_S, SNINT, SNTOT) VALUES "
         "(3, 1, 1, 1, '#R1(011)', 'Linea', 'V', '', '', '', 0, 'S', 'S'),"
         "(3, 2, 1, 2, '#R2(010)', 'Prodotto', 'V', '', '', '', 0, '', ''),"
         "(3, 3, 1, 3, '#R1<01>', 'Descrizione', 'V', '', '', '', 0, '', ''),"
         "(3, 4, 1, 4, '#+V001#', 'Importo', 'V', '###,###,##0.00', 'T', '', 0, '', ''),"
         "(3, 5, 1, 5, 'c4*1.22', 'Importo lordo', 'V', '###,###,##0.00', 'T', '', 0, '', '')");
  if (!Apri_MDB0(false)) grande::Muori("KYX_0.MDB reopened");
  if (!Apri_MDB1(true, false) || !Cn_MDB1) grande::Muori("KYX_1.MDB");
  // Line codes "01".."50", each with "  1" as its fourteenth description, which is what the level
  // column reads.
  grande::Descrizioni(*Cn_MDB1, 11, "", 2, kLinee, "  1");
  // An eighth more codes than products with sales: 444,000 + 55,500 = 499,500 codes.
  grande::Descrizioni(*Cn_MDB1, 10, "PR", 6, prodotti + prodotti / 8);  // the key has codes without sales too
  if (!Apri_MDB2(true, false) || !Cn_MDB2) grande::Muori("KYX_2.MDB");
  std::unique_ptr<data::Statement> st;
  if (!Cn_MDB2->Prepare("INSERT INTO KYX_D0_00F_SI1 (IDX, K_010, K_011, V_001_01) VALUES (?,?,?,?)", &st).ok())
    grande::Muori("data set table");
  (void)Cn_MDB2->BeginTransaction();
  char prodotto[32], linea[16];
  for (int64_t i = 1; i <= prodotti; ++i) {
    std::snprintf(prodotto, sizeof prodotto, "PR%06lld", static_cast<long long>(i));
    // (i % 50) + 1 puts product 1 on line "02" and product 50 on line "01", so all 50 lines get
    // products.
    std::snprintf(linea, sizeof linea, "%02d", static_cast<int>(i % kLinee) + 1);
    (void)st->Bind(1, data::Value(i));
    (void)st->Bind(2, data::Value(prodotto));
    (void)st->Bind(3, data::Value(linea));
    (void)st->Bind(4, data::Value(static_cast<double>(i % 1000) + 0.25));
    if (!st->Run().ok()) grande::Muori("data row");
  }
  (void)Cn_MDB2->Commit();
  st.reset();
  // Registers data set 1 for system SI1 with the products' row count, the data the elaboration
  // then runs over.
  Esegui(*Cn_MDB2, "INSERT INTO KYX_CARICATI (IDX, SINF, DATAORA, NUM_REC, STATO, FILTRO, FILTRO_SQL) VALUES "
                   "(1, 'SI1', '01/02/2026  10:00:00', " + std::to_string(prodotti) + ", ' ', '', '')");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int64_t prodotti = argc > 1 ? std::atoll(argv[1]) : 444000;
  const int giri = argc > 2 ? std::atoi(argv[2]) : 5;
  bench::Scratch cartella(false);
  bench::PrepareProgram(cartella.path());
  std::filesystem::create_directories(cartella.path() + "/Dati/STORICO");
  grande::Host_Misurato misura;
  host::set_host(&misura);
  // Engine, formatting and variable state are reset so the run starts from their defaults.
  stato_motore::reset();
  agganci_motore::reset();
  formatta_valore::reset();
  sostituisci_variabili::reset();
  Sistema_Informativo = "SI1";
  Layout_Corrente = 3;
  // A level of -1 is unused. The rows are grouped by the line key (11) and then by the product key
  // (10), with no column keys.
  Liv_Riga_Chiave.fill(-1);
  Liv_Colonna_Chiave.fill(-1);
  Liv_Riga_Chiave[0] = 11;
  Liv_Riga_Chiave[1] = 10;
  Precisione_15 = true;
  Elementi_Storico = 5;
  Adatta_Dopo_Elaborazione = 1;
  // The engine's hooks are routed to the view functions, so the run's layout saving and column
  // fitting reach the grid code.
  agganci_motore::Salva_Layout = [](const std::string& o, int16_t c) { Salva_Layout(o, c); };
  agganci_motore::Visualizza_Larghezza_Colonne = [](int32_t c, int16_t h, int16_t t) {
    Visualizza_Larghezza_Colonne(c, h, t);
  };

  const double t_dati = bench::Now();
  Prepara(prodotti);
  std::printf("sample: %s products with sales in %d lines (%.1f s to write)\n", bench::Grouped(prodotti).c_str(),
              kLinee, bench::Now() - t_dati);

  // The whole run is bracketed like the rounds, so its longest stretch without events is measured
  // too.
  misura.Inizia();
  double t0 = bench::Now();
  if (!Esegui_Elaborazione()) grande::Muori("the elaboration did not run");
  const double intera = bench::Now() - t0;
  const double gap_intera = misura.Finisci();
  // The result's row count is kept to check that no finishing round changes it.
  const int64_t righe = Numero_Record;
  std::printf("whole local run: %.3f s, %s result rows, longest stretch without events %.3f s\n", intera,
              bench::Grouped(righe).c_str(), gap_intera);
  std::vector<double> secondi, processore, gap, letture, rss;
  for (int g = 0; g < giri; ++g) {
    // The statement counter of the descriptions connection before the round; the difference
    // afterwards is what the finishing ran on KYX_1.MDB.
    const uint64_t prima = Cn_MDB1->StatementRuns();
    misura.Inizia();
    t0 = bench::Now();
    const double c0 = grande::Processore();
    // Each round finishes the same DATI again, the result left by the whole run above.
    Termina_Elaborazione();
    processore.push_back(grande::Processore() - c0);
    secondi.push_back(bench::Now() - t0);
    gap.push_back(misura.Finisci());
    letture.push_back(static_cast<double>(Cn_MDB1->StatementRuns() - prima));
    // The absolute resident memory, not a rise over a base reading.
    rss.push_back(grande::Residente_MB());
    if (Numero_Record != righe) grande::Muori("the finishing changed the row count");
  }
  std::printf("Termina_Elaborazione on %s rows, %d rounds, median (min..max):\n", bench::Grouped(righe).c_str(), giri);
  std::printf("  seconds                          %s   (target <= 3 s)\n", grande::Mediana(secondi).c_str());
  std::printf("  processor s                      %s\n", grande::Mediana(processore).c_str());
  std::printf("  longest stretch without events   %s   (target <= 0.25 s)\n", grande::Mediana(gap).c_str());
  // Zero decimals, since these figures are statement counts.
  std::printf("  statements on the descriptions   %s\n", grande::Mediana(letture, 0).c_str());
  std::printf("  RSS after it                     %s MB\n", grande::Mediana(rss, 1).c_str());
  std::printf("  peak RSS                         %.1f MB\n", grande::Picco_MB());
  host::set_host(nullptr);
  return 0;
}
