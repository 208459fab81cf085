// The codes list of a large key: Carica_Codici_Chiave of a key of 520,000 codes (the products of
// a large business) with the columns fitted to their texts, as the key tree's click runs it, and
// the texts of the first page the grid then shows, five times; each time its wall-clock seconds,
// the longest stretch the window went without its events (from the start to the first pump,
// between pumps, from the last pump to the end), and the resident memory with the list shown and
// again after a small key's list (20 codes) replaced it, both over the program showing the small
// list before; a walk over every row of the big list, every field read (as an export or a print
// reads it); and the first sort of the big list by its code, then by its description (presses
// on the headings). The additional descriptions are on, as the program's options have them unless
// changed (KYX_CODICI_AGGIUNTIVE=0: the code and its description only).
//
//   QT_QPA_PLATFORM=offscreen bench_grande_codici [CODES] [ROUNDS]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/grande/grande_comune.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb1.h"
#include "engine/stato_motore.h"
#include "views/elenco.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"

namespace {

// What the grid then reads to show the list: the texts of its first page of rows (40, more than a
// window shows).
void Prima_Pagina() {
  using namespace kyx;
  if (!Rs_Griglia || !Posiziona_Record(*Rs_Griglia, 1)) grande::Muori("the list has no first row");
  size_t testo = 0;
  for (int r = 0; r < 40 && !Rs_Griglia->AfterLast(); ++r, (void)Rs_Griglia->MoveNext()) {
    for (int c = 0; c <= Numero_Colonne; ++c) testo += Testo_Cella(*Rs_Griglia, c).size();
  }
  if (testo == 0) grande::Muori("the first page is empty");
}

// A walk over every row of the list, every field read, as an export reads it; the rows walked.
int64_t Ogni_Riga() {
  using namespace kyx;
  int64_t righe = 0;
  size_t testo = 0;
  for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext(), ++righe) {
    for (int c = 0; c < Rs_Griglia->FieldCount(); ++c) testo += Rs_Griglia->Field(c).AsText().size();
  }
  if (testo == 0) grande::Muori("the walk read no text");
  return righe;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kyx;
  QApplication app(argc, argv);
  const int64_t codici = argc > 1 ? std::atoll(argv[1]) : 520000;
  const int giri = argc > 2 ? std::atoi(argv[2]) : 5;
  bench::Scratch cartella(false);
  bench::PrepareProgram(cartella.path());
  grande::Host_Misurato misura;
  host::set_host(&misura);

  Sistema_Informativo = "VEN";
  if (!Apri_MDB0(true) || !Cn_MDB0) grande::Muori("KYX_0.MDB");
  if (!Cn_MDB0->Execute("INSERT INTO SINF (SINF, LIBS1, DBSQL, IDX) VALUES ('VEN', 'LIBVEN', '', 1);"
                        "INSERT INTO CHIAVI (SINF, IDX, LUN, TESTO, KEY_D, KINDB, ATTR, FORMATO) VALUES "
                        "('VEN', 10, 8, 'Prodotto', 10, 'K', '1', '#MID(3,6)#'), ('VEN', 7, 3, 'Zona', 7, 'K', '1', ''),"
                        "('VEN', 9, 6, 'Cliente', 9, 'K', '1', '#MID(2,5)#')")
           .ok())
    grande::Muori("definitions");
  if (!Apri_MDB0(false)) grande::Muori("KYX_0.MDB reopened");
  if (!Apri_MDB1(true, false) || !Cn_MDB1) grande::Muori("KYX_1.MDB");
  const double t_dati = bench::Now();
  grande::Descrizioni(*Cn_MDB1, 10, "PR", 6, codici);
  grande::Descrizioni(*Cn_MDB1, 9, "C", 5, 99999);
  grande::Descrizioni(*Cn_MDB1, 7, "Z", 2, 20);
  std::printf("descriptions: %s codes of the key, 99,999 + 20 of two others (%.1f s to write)\n",
              bench::Grouped(codici).c_str(), bench::Now() - t_dati);

  // With "Descrizioni Aggiuntive" the list has the twelve additional description columns too.
  const char* aggiuntive = std::getenv("KYX_CODICI_AGGIUNTIVE");
  Descrizioni_Aggiuntive = !(aggiuntive && std::string(aggiuntive) == "0");
  std::printf("additional descriptions: %s\n", Descrizioni_Aggiuntive ? "on (the default)" : "off");
  Adatta_Dopo_Elaborazione = 1;  // the columns fitted to their texts, as the profile option asks
  // The program with a small list on show: what a big list adds, and what stays of it once a
  // small list replaced it, are measured from here.
  Carica_Codici_Chiave(0, 7);
  const double base = grande::Residente_MB();
  std::vector<double> secondi, processore, gap, dopo_grande, dopo_piccolo, pompe, giro, ordina, gap_ordina, dopo_ordina, descrizione,
      gap_descrizione, dopo_descrizione;
  for (int g = 0; g < giri; ++g) {
    Chiave_Elenco = -1;
    misura.Inizia();
    const double t0 = bench::Now();
    const double c0 = grande::Processore();
    Carica_Codici_Chiave(0, 10);
    Prima_Pagina();
    processore.push_back(grande::Processore() - c0);
    secondi.push_back(bench::Now() - t0);
    gap.push_back(misura.Finisci());
    pompe.push_back(static_cast<double>(misura.Pompe()));
    if (Numero_Record != codici) grande::Muori("the list has " + std::to_string(Numero_Record) + " rows");
    dopo_grande.push_back(grande::Residente_MB() - base);
    const double w0 = bench::Now();
    if (Ogni_Riga() != codici) grande::Muori("the walk did not read every row");
    giro.push_back(bench::Now() - w0);
    // A press on a column's heading, timed with its longest gap and the memory after it.
    const auto premi = [&](int colonna, std::vector<double>& tempo, std::vector<double>& lacuna, std::vector<double>& memoria) {
      Colonna_Corrente = colonna;
      misura.Inizia();
      const double p0 = bench::Now();
      Visualizza_Ordina();
      tempo.push_back(bench::Now() - p0);
      lacuna.push_back(misura.Finisci());
      memoria.push_back(grande::Residente_MB() - base);
    };
    // A press on the code's heading: the list turned round where it stands.
    premi(0, ordina, gap_ordina, dopo_ordina);
    if (Numero_Record != codici || Verso_Ordinamento != " DESC") grande::Muori("the sorted list");
    // Then a press on the description's heading: a sort on another column than the code.
    premi(1, descrizione, gap_descrizione, dopo_descrizione);
    if (Numero_Record != codici || Colonna_Ordinamento != 1) grande::Muori("the list sorted on the description");
    Carica_Codici_Chiave(0, 7);
    if (Numero_Record != 20) grande::Muori("the small list has " + std::to_string(Numero_Record) + " rows");
    dopo_piccolo.push_back(grande::Residente_MB() - base);
  }
  std::printf("codes list of %s codes, %d rounds, median (min..max):\n", bench::Grouped(codici).c_str(), giri);
  std::printf("  seconds                        %s   (target <= 1 s)\n", grande::Mediana(secondi).c_str());
  std::printf("  processor s                    %s\n", grande::Mediana(processore).c_str());
  std::printf("  longest stretch without events %s   (target <= 0.25 s)\n", grande::Mediana(gap).c_str());
  std::printf("  message pumps                  %s\n", grande::Mediana(pompe, 0).c_str());
  std::printf("  RSS with the big list          %s MB more\n", grande::Mediana(dopo_grande, 1).c_str());
  std::printf("  a walk over every row, seconds %s\n", grande::Mediana(giro).c_str());
  std::printf("  first sort by the code, seconds  %s\n", grande::Mediana(ordina).c_str());
  std::printf("  its longest stretch without events %s   (target <= 0.25 s)\n", grande::Mediana(gap_ordina).c_str());
  std::printf("  RSS with the big list sorted   %s MB more\n", grande::Mediana(dopo_ordina, 1).c_str());
  std::printf("  then by the description, seconds  %s\n", grande::Mediana(descrizione).c_str());
  std::printf("  its longest stretch without events %s   (target <= 0.25 s)\n", grande::Mediana(gap_descrizione).c_str());
  std::printf("  RSS with the big list so sorted %s MB more\n", grande::Mediana(dopo_descrizione, 1).c_str());
  std::printf("  RSS after a small list again   %s MB more   (target: within 50 MB)\n",
              grande::Mediana(dopo_piccolo, 1).c_str());
  std::printf("  peak RSS                       %.1f MB\n", grande::Picco_MB());
  host::set_host(nullptr);
  Rs_Griglia.reset();
  return 0;
}
