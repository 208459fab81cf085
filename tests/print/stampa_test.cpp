// The print run over a real elaboration: the engine runs a layout of areas (with subtotals) and
// agents on a local data set, and the result is printed on a PDF printer and read back with
// poppler: pages and breaks with the header repeated, the page range, the break at each area,
// the filter table, columns fitted to the page, colours by row kind, and the failures.
#include "print/stampa_documento.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/pompa_righe.h"
#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "print/agganci_stampa.h"
#include "print/stampa_interno.h"
#include "print/stampanti.h"
#include "print/stato_stampa.h"
#include "tests/engine/ambiente_motore.h"
#include "tests/print/pdf.h"
#include "tests/support/disco_pieno.h"
#include "tests/support/importi_esatti.h"

namespace kyx::test {
namespace {

class Stampa : public Motore {
 protected:
  void SetUp() override {
    Motore::SetUp();
    stato_stampa::reset();
    stampanti::reset();
    agganci_stampa::reset();
    gdi::RemovePdfPrinters();
    gdi::ResetJournal();
    gdi::AddPdfPrinter("PDF prova", pdf);
    agganci_stampa::Titolo_Griglia = [] { return std::string("Vendite per area"); };
    Descrizione_Sistema = "Statistiche vendite   ";
    for (size_t i = 0; i < Colori.size(); ++i) Colori[i] = 0xFFFFFF;
    for (size_t i = 0; i < Colori_Livello.size(); ++i) Colori_Livello[i] = 0xFFFFFF;
    for (int i = 0; i < 12; ++i) Colori[static_cast<size_t>(2 * i)] = 0;  // black texts
    Colori[19] = 0x00FF00;                                                 // grand total: green
    Colori_Livello[35] = 0xFF0000;                                         // subtotal of level 1: blue
    Stampa_Stampante = "PDF prova";
    Stampa_Verticale = true;
    Stampa_Margini = {170, 170, 170, 170};
    Stampa_Margine_Cella = 30;
    Stampa_Copie = 1;
    Stampa_Adatta = Stampa_Adatta_Colonne = Stampa_Allinea_X = true;
    Stampa_Adatta_Font = false;
    Stampa_Font_Max = 15;
    Stampa_Filtro = false;

    Chiave(1, "K", 4);
    Chiave(2, "K", 3);
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Riga("LAYOUT", {"IDX", "DESC", "FONT", "DIM_F"}, {3, "Vendite", "Arial   ", 10});
    Liv_Riga_Chiave[0] = 1;
    Liv_Riga_Chiave[1] = 2;
    Dati_Scaricati();
    Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area", .sntot = "S"},
              {.col = 2, .calc = "#L2(002)", .inte = "Agente"},
              {.col = 3, .calc = "#+V001#", .inte = "Venduto|in euro", .tot = "T"}});
    Ini("[001]\n");
    Profilo_Corrente = 1;
  }
  void TearDown() override {
    gdi::RemovePdfPrinters();
    agganci_stampa::reset();
    stato_stampa::reset();
    Motore::TearDown();
  }

  // Agents 1 .. n: the first `sud` in area "SUD", the others in "NORD"; agent i sold i.
  void Dati(int n, int sud) {
    std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) VALUES ";
    for (int i = 1; i <= n; ++i) {
      sql += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",'" + (i <= sud ? "SUD" : "NORD") +
             "','" + Numero_Cifre(i, 3) + "'," + std::to_string(i) + ",0,0)";
    }
    ASSERT_TRUE(Sql(Mdb(2), sql).empty());
    ASSERT_TRUE(Esegui_Elaborazione());
    ASSERT_EQ(Modo_Griglia, 3);
  }

  const std::string pdf = dir.file("stampa.pdf");
};

// The text of page n with every run of blanks made one (the reader lays words out by place).
std::string Parole_Di(const std::string& pdf, int n) {
  std::string out;
  for (char c : Testo(pdf, n)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// A page shows what the grid shows: every digit of an exact decimal, not the 15 digits of the
// double nearest it (9,007,199,254,740.990 for .993, 100,000,000,000,000.000 for the largest).
TEST_F(Stampa, EachAmountIsPrintedWithEveryDigit) {
  Risultato_Importi();
  ASSERT_TRUE(Stampa_Documento());
  ASSERT_EQ(Pagine(pdf), 1);
  const std::string t = Parole_Di(pdf, 1);
  for (int i = 0; i < kNumero_Importi; ++i)
    EXPECT_NE(t.find(Nome_Importo(i) + " " + kImporti_Esatti[i].testo + "\n"), std::string::npos)
        << kImporti_Esatti[i].esatto << "\n" << t;
}

// The vertical borders of the cells that cross row y (in points) of a page rendered at `dpi`:
// the points where a black line crosses it.
std::vector<double> Bordi_Verticali(const Immagine& img, double y, int dpi) {
  std::vector<double> bordi;
  const double scala = dpi / 72.0;
  const int riga = static_cast<int>(y * scala);
  bool dentro = false;
  for (int x = 0; x < img.larghezza; ++x) {
    const auto c = img(x, riga);
    const bool nero = std::max({c[0], c[1], c[2]}) < 128;
    if (nero && !dentro) bordi.push_back(x / scala);
    dentro = nero;
  }
  return bordi;
}

// A printed number is never cut: whatever the column widths and the page fitting, each amount
// (17 digits, the 2^53 neighbours, a subtotal and a grand total in bold) is drawn whole inside its
// cell. Where the page leaves room, its column widens to it in the layout's font; only a page
// too narrow for it makes the font smaller. Read from the page itself: each amount's place in the
// text layer (pdftotext), which holds the whole text even where the picture cuts it, against the
// cell borders in the picture (pdftoppm): the text begins right of its cell's left border by the
// cell's inner margin (1.5 pt), where the drawing starts; a text that begins further left is cut
// there.
TEST_F(Stampa, APrintedAmountIsNeverCut) {
  struct Caso {
    const char* nome;
    const char* font;
    bool colonne, adatta, font_adatto;
    int32_t margine;    // left and right, twips
    bool font_intero;   // the layout's font size kept
  };
  const Caso casi[] = {
      {"the layout's print width, narrower than the amounts", "Arial", false, false, false, 170, true},
      {"the measured widths, the totals in bold", "DejaVu Sans", true, false, false, 170, true},
      {"a page narrower than the amounts", "Arial", true, true, false, 5100, false},
      {"the font fitted to a page narrower than the amounts", "DejaVu Sans", true, true, true, 5100, false},
  };
  const std::vector<std::pair<std::string, int64_t>> totali = {{"00000131", 18'014'398'509'481'992},
                                                               {"9999994", 20'000'000'000'000'004}};
  std::vector<std::string> importi;
  for (const Importo_Esatto& i : kImporti_Esatti) importi.push_back(i.testo);
  importi.push_back("18,014,398,509,481.992");
  importi.push_back("20,000,000,000,000.004");
  Colori_Livello[34] = 0;  // the subtotal's text black on white
  Colori_Livello[35] = 0xFFFFFF;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(0), std::string("UPDATE LAYOUT SET FONT='") + c.font + "'").empty());
    Risultato_Importi();
    for (const auto& [chiave, millesimi] : totali) {
      ASSERT_TRUE(Rs_Griglia->AddNew().ok());
      (void)Rs_Griglia->Set(0, data::Value(chiave));
      (void)Rs_Griglia->Set(2, data::Value::Decimal(millesimi));
      ASSERT_TRUE(Rs_Griglia->Update().ok());
    }
    Numero_Record = static_cast<int32_t>(Rs_Griglia->RecordCount());
    Col_Larghezza_Stampa[2] = 1500;
    Stampa_Adatta_Colonne = c.colonne;
    Stampa_Adatta = c.adatta;
    Stampa_Adatta_Font = c.font_adatto;
    Stampa_Margini[0] = Stampa_Margini[1] = c.margine;
    ASSERT_TRUE(Stampa_Documento());
    ASSERT_EQ(Pagine(pdf), 1);
    // The page header keeps the first fonts: two of their lines high.
    EXPECT_EQ(2 * Stampa_Altezza_Riga == Stampa_Altezza_Testata, c.font_intero) << Stampa_Altezza_Riga;
    constexpr int kDpi = 300;
    const Immagine img = Rendi(pdf, 1, kDpi, dir.file("pagina"));
    ASSERT_GT(img.larghezza, 0);
    std::vector<std::string> trovati;
    for (const Parola& w : Parole(pdf)) {
      if (std::find(importi.begin(), importi.end(), w.testo) == importi.end()) continue;
      trovati.push_back(w.testo);
      // Above the digits' tops, only the borders cross the text's line.
      const std::vector<double> bordi = Bordi_Verticali(img, w.y1 + 0.085 * (w.y2 - w.y1), kDpi);
      double sinistro = -1;  // the left border of the amount's cell: the last one left of its end
      for (double b : bordi)
        if (b < w.x2 - 1) sinistro = b;
      ASSERT_GE(sinistro, 0) << w.testo;
      EXPECT_GE(w.x1, sinistro + 1.0) << w.testo << " is cut: it begins at " << w.x1
                                      << " pt, its cell's left border is at " << sinistro << " pt";
    }
    EXPECT_EQ(trovati, importi) << "every amount on the page, whole in the text";
  }
}

// A result of one detail row in grid mode 3: c001 its name (a text column of print width
// `larghezza_nome`), then one numeric column per amount, of the format "###,###,###,##0.000"
// and a print width narrower than the amount, so that the amount's own width decides.
void Risultato_Colonne(const std::vector<int64_t>& millesimi, int32_t larghezza_nome) {
  auto rs = std::make_unique<data::StaticRecordset>();
  (void)rs->AppendField(data::TextField("c000", 12));
  (void)rs->AppendField(data::TextField("c001", 10));
  for (size_t i = 0; i < millesimi.size(); ++i) (void)rs->AppendField(data::NumericField("c" + Numero_Cifre(static_cast<int>(i) + 2, 3)));
  (void)rs->OpenFabricated();
  (void)rs->AddNew();
  (void)rs->Set(0, data::Value("0000012"));
  (void)rs->Set(1, data::Value("R1"));
  for (size_t i = 0; i < millesimi.size(); ++i) (void)rs->Set(static_cast<int>(i) + 2, data::Value::Decimal(millesimi[i]));
  (void)rs->Update();
  Numero_Record = 1;
  Rs_Griglia = std::move(rs);
  Modo_Griglia = 3;
  Numero_Colonne = static_cast<int16_t>(millesimi.size() + 1);
  Righe_Intestazione = 1;
  for (size_t c = 0; c <= millesimi.size() + 1; ++c) {
    Col_Visibile[c] = c == 0 ? 0 : 2;
    Col_Ordine[c] = 0;
    Col_Chiave[c] = -1;
    Col_Descrizione[c] = -1;
    Col_Attributo[c] = "";
    Col_Larghezza[c] = 1500;
    Col_Larghezza_Stampa[c] = c == 1 ? larghezza_nome : 100;
    Col_Tipo[c] = c == 0 ? 12 : c == 1 ? 10 : 0;
    Col_Allineamento[c] = c == 1 ? 1 : 7;
    Col_Formato[c] = c < 2 ? "" : "###,###,###,##0.000";
    Col_Totale[c] = 2;
    Col_Intestazione[c] = c == 1 ? "Riga" : "I" + std::to_string(c);
  }
}

// The left border of the cell of a right-aligned text that ends at x (points) on row y (points) of
// page 1: the centre, in dots of `dpi`, of the last vertical line that crosses the row left of x
// less half a point (the text may begin left of it, when it is cut), read from a strip of the
// rendered page; -1 when there is none.
double Bordo_Sinistro(const std::string& pdf, const std::string& base, double x, double y, int dpi) {
  const Immagine strip = Rendi(pdf, 1, dpi, base, static_cast<int>(y * dpi / 72.0));
  const double fine_cella = (x - 0.5) * dpi / 72.0;
  const auto nero = [&](int j) {
    const auto c = strip(j, 0);
    return std::max({c[0], c[1], c[2]}) < 128;
  };
  double bordo = -1;
  for (int i = 0; i < strip.larghezza && i < fine_cella;) {
    if (!nero(i)) {
      ++i;
      continue;
    }
    int fine = i;
    while (fine < strip.larghezza && nero(fine)) ++fine;
    if ((i + fine) / 2.0 < fine_cella) bordo = (i + fine) / 2.0;
    i = fine;
  }
  return bordo;
}

// An amount whose column is as wide as it needs, to the dot (the cell's inner width, inside a
// margin of 10 dots each side, within a dot of the amount), keeps the layout's font: the
// column's width is rounded to twips and its edges to dots, and a dot more than the amount
// keeps the rounding from leaving it a dot short (the font would then be made smaller for it).
// The text column before the amounts widens a twip at a time over twelve prints, so that each
// amount's cell begins at every position between two dots, and lands within a dot of its amount
// at some. Read from the page: each amount whole in the text layer, of the height it has in a
// column of room, beginning inside its cell's inner margin (the border, from the picture, plus
// the margin).
TEST_F(Stampa, AnAmountWithinADotOfItsColumnsWidthKeepsTheLayoutsFont) {
  const std::vector<int64_t> millesimi = {1'234'567, 98'765'432'109, 7'654'321'098'765};
  const std::vector<std::string> testi = {"1,234.567", "98,765,432.109", "7,654,321,098.765"};
  constexpr int kDpi = 600;  // the PDF printer's: a pixel a dot
  constexpr double kPunto = 72.0 / kDpi;
  Stampa_Margine_Cella = 24;  // 10 dots
  Stampa_Adatta = Stampa_Adatta_Colonne = Stampa_Allinea_X = Stampa_Adatta_Font = false;
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE LAYOUT SET FONT='Arial'").empty());
  // The amounts' heights in columns with room to spare.
  Risultato_Colonne(millesimi, 1500);
  for (int c = 2; c <= 4; ++c) Col_Larghezza_Stampa[static_cast<size_t>(c)] = 2500;
  ASSERT_TRUE(Stampa_Documento());
  std::map<std::string, double> altezza;
  for (const Parola& w : Parole(pdf)) altezza[w.testo] = w.y2 - w.y1;
  for (const std::string& t : testi) ASSERT_GT(altezza[t], 0) << t;

  double piu_stretta = 99;  // the least room, in dots, any amount had in its cell
  for (int32_t nome = 1500; nome < 1512; ++nome) {
    SCOPED_TRACE(nome);
    Risultato_Colonne(millesimi, nome);
    ASSERT_TRUE(Stampa_Documento());
    std::vector<std::string> trovati;
    for (const Parola& w : Parole(pdf)) {
      if (std::find(testi.begin(), testi.end(), w.testo) == testi.end()) continue;
      trovati.push_back(w.testo);
      EXPECT_NEAR(w.y2 - w.y1, altezza[w.testo], 0.01) << w.testo << " is printed in a smaller font";
      const double bordo = Bordo_Sinistro(pdf, dir.file("striscia"), w.x2, w.y1 + 0.085 * (w.y2 - w.y1), kDpi);
      ASSERT_GE(bordo, 0) << w.testo;
      const double spazio = w.x1 / kPunto - (bordo + 10);  // dots between the inner margin and the text
      EXPECT_GE(spazio, -0.6) << w.testo << " is cut: it begins at " << w.x1 << " pt, its cell's inner margin at "
                              << (bordo + 10) * kPunto << " pt";
      piu_stretta = std::min(piu_stretta, spazio);
    }
    EXPECT_EQ(trovati, testi) << "every amount on the page, whole in the text";
  }
  EXPECT_LT(piu_stretta, 0.5) << "no amount's cell came within a dot of it";
}

// Where the page leaves an amount's column narrower than the amount, the data fonts get smaller
// until the amount fits inside its cell's inner margins, not its borders: an amount of one digit
// (a font size less takes a few dots from it, fewer than the two margins of its cell) always
// reaches a size that fits between the borders and still overlaps the margins, and is drawn at
// the size after. Read from the page: the amount whole in the text layer, beginning inside its
// cell's inner margin (the border, from the picture, plus at least 12 dots of margin).
TEST_F(Stampa, AnAmountWithinTheMarginsOfItsCellsWidthMakesTheFontSmaller) {
  constexpr int kDpi = 600;
  constexpr double kPunto = 72.0 / kDpi;
  ASSERT_EQ(Stampa_Margine_Cella, 30);  // 12.5 dots
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE LAYOUT SET FONT='Arial'").empty());
  Risultato_Colonne({8000}, 3000);
  Col_Formato[2] = "#,##0";
  // Page margins that leave the two columns three fifths of their width.
  Stampa_Adatta = true;
  Stampa_Adatta_Colonne = Stampa_Allinea_X = Stampa_Adatta_Font = false;
  Stampa_Margini[0] = Stampa_Margini[1] = 5000;
  ASSERT_TRUE(Stampa_Documento());
  EXPECT_LT(2 * Stampa_Altezza_Riga, Stampa_Altezza_Testata) << "the font was kept";
  std::vector<Parola> otto;
  for (const Parola& w : Parole(pdf))
    if (w.testo == "8") otto.push_back(w);
  ASSERT_EQ(otto.size(), 1u) << "the amount, whole in the text";
  const Parola& w = otto[0];
  const double bordo = Bordo_Sinistro(pdf, dir.file("striscia"), w.x2, w.y1 + 0.085 * (w.y2 - w.y1), kDpi);
  ASSERT_GE(bordo, 0);
  EXPECT_GE(w.x1 / kPunto, bordo + 12 - 0.6) << "the amount is cut: it begins at " << w.x1
                                              << " pt, its cell's inner margin at " << (bordo + 12) * kPunto << " pt";
}

// A machine without printers still lists the PDF printer: it asks for its file as the document
// starts and prints there; no file chosen is no print and no error box.
TEST_F(Stampa, TheMachinesPdfPrinterAsksForItsFileAndPrintsThere) {
  const std::vector<std::string> stampanti = gdi::Printers();
  ASSERT_NE(std::find(stampanti.begin(), stampanti.end(), gdi::kPdfFilePrinter), stampanti.end());
  Dati(6, 2);
  Stampa_Stampante = gdi::kPdfFilePrinter;
  const std::string scelto = dir.file("scelto.pdf");
  int chieste = 0;
  bool risposta = false;
  gdi::AskPdfFile() = [&](std::string& file) {
    ++chieste;
    file = scelto;
    return risposta;
  };
  EXPECT_FALSE(Stampa_Documento());
  EXPECT_EQ(chieste, 1);
  EXPECT_LT(files::file_length(scelto), 0) << "a print given up wrote a file";
  EXPECT_TRUE(host.shown().empty());

  risposta = true;
  ASSERT_TRUE(Stampa_Documento());
  EXPECT_EQ(chieste, 2);
  gdi::AskPdfFile() = nullptr;
  EXPECT_EQ(Pagine(scelto), 1);
  const std::string testo = Parole_Di(scelto, 1);
  EXPECT_NE(testo.find("Vendite per area"), std::string::npos) << testo;
  EXPECT_NE(testo.find("NORD"), std::string::npos) << testo;
}

// "Stampa su file PDF" into a file on a full disk (here a limit on the size of a file, below the
// document's): the box names the file and the full disk and says that the file there was stays,
// which it does, byte for byte, with no temporary beside it. With the room back the same print
// replaces it.
TEST_F(Stampa, APdfFileOnAFullDiskIsToldAndTheEarlierFileStays) {
  Dati(6, 2);
  Stampa_Stampante = gdi::kPdfFilePrinter;
  const std::string scelto = dir.file("scelto.pdf");
  dir.write("scelto.pdf", "il documento di prima");
  gdi::AskPdfFile() = [&](std::string& file) {
    file = scelto;
    return true;
  };
  host.expect("Errore 020 112\r\nImpossibile salvare il documento nel file " + scelto +
              ": il disco \xE8 pieno.\r\nIl file salvato prima resta com'era.");
  bool stampato = true;
  ASSERT_TRUE(Con_Disco_Pieno(2048, [&] {
    stampato = Stampa_Documento();
    return std::string();
  }));
  EXPECT_FALSE(stampato);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(host.shown().size(), 1u);
  EXPECT_TRUE(dir.read("scelto.pdf") == "il documento di prima");
  EXPECT_TRUE(files::list_files(dir.path(), ".*").empty()) << "a temporary stayed";

  EXPECT_TRUE(Stampa_Documento());
  gdi::AskPdfFile() = nullptr;
  EXPECT_EQ(Pagine(scelto), 1);
}

TEST_F(Stampa, ALongResultBreaksPagesWithItsHeaderOnEachAndPrintsEveryRowOnce) {
  Dati(150, 50);
  ASSERT_EQ(Numero_Record, 153);
  ASSERT_TRUE(Stampa_Documento());
  const int n = Pagine(pdf);
  ASSERT_GE(n, 2);
  EXPECT_EQ(gdi::LastJournal().Documents_Started, 1);
  EXPECT_EQ(gdi::LastJournal().Documents_Ended, 1);
  EXPECT_EQ(gdi::LastJournal().Document_Name, "Q-KRE");
  std::vector<std::string> agenti;
  for (int p = 1; p <= n; ++p) {
    SCOPED_TRACE(p);
    const std::string t = Parole_Di(pdf, p);
    EXPECT_NE(t.find("Q-KRE - Statistiche vendite - Vendite per area"), std::string::npos) << t;
    EXPECT_NE(t.find("Pag. " + std::to_string(p)), std::string::npos);
    EXPECT_NE(t.find("Agente"), std::string::npos) << "the column header on every page";
    EXPECT_NE(t.find("in euro"), std::string::npos) << "the heading's second line";
    EXPECT_EQ(t.find("...") != std::string::npos, p < n) << "the mark at the foot of a continued page";
  }
  for (const Parola& w : Parole(pdf)) {
    if (w.testo.size() == 3 && std::all_of(w.testo.begin(), w.testo.end(), ::isdigit) && w.x1 < 300) {
      agenti.push_back(w.testo);
    }
  }
  // Every agent once, in the order of the result (NORD first, then SUD).
  ASSERT_EQ(agenti.size(), 150u);
  EXPECT_EQ(agenti.front(), "051");
  EXPECT_EQ(agenti[99], "150");
  EXPECT_EQ(agenti[100], "001");
  const std::string ultima = Testo(pdf, n);
  EXPECT_NE(ultima.find("11,325.000"), std::string::npos) << "the grand total (1 + ... + 150)";
}

// A run of many pages keeps the window's events: the pump runs through the measuring pass and the
// pages, the panel "Numero" counts the pages, the progress bar rises over both passes, and a
// repaint of the grid meanwhile (which moves the grid's current row) costs the document no row.
// The pump runs at every check here, so its count follows the rows.
TEST_F(Stampa, ManyPagesArePrintedWholeWhileTheWindowKeepsItsEventsWithThePagesCounted) {
  Dati(900, 300);
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  std::vector<float> barra;
  float massimo = 0;
  int nascosta = 0;
  agganci_motore::Imposta_Progresso = [&](float m, float v) {
    massimo = m;
    barra.push_back(v);
  };
  agganci_motore::Nascondi_Progresso = [&] { ++nascosta; };
  host.on_pump = [] { (void)Rs_Griglia->MoveFirst(); };
  const size_t pannelli = host.panels().size();
  const bool fatto = Stampa_Documento();
  host.on_pump = nullptr;
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(40));
  ASSERT_TRUE(fatto);
  const int n = Pagine(pdf);
  ASSERT_GE(n, 10);
  EXPECT_GE(host.pumps(), 903 / 128 + 903 / 32);
  std::vector<int> pagine;
  for (size_t i = pannelli; i < host.panels().size(); ++i) {
    const std::string& p = host.panels()[i];
    if (p.rfind("Numero=", 0) == 0 && p.size() > 7) pagine.push_back(std::atoi(p.c_str() + 7));
  }
  // The measuring pass counts rows; then the pages, rising to the last.
  const auto inizio = std::find_if(pagine.begin(), pagine.end(), [](int x) { return x < 128; });
  ASSERT_NE(inizio, pagine.end());
  EXPECT_TRUE(std::is_sorted(inizio, pagine.end()));
  EXPECT_EQ(*inizio, 1);
  EXPECT_GE(pagine.back(), n - 1);
  EXPECT_LE(pagine.back(), n);
  EXPECT_EQ(massimo, 2.0f * 903);
  EXPECT_TRUE(std::is_sorted(barra.begin(), barra.end()));
  EXPECT_GE(barra.back(), 2.0f * 903 - 32);
  EXPECT_EQ(nascosta, 1);
  std::vector<std::string> agenti;
  for (const Parola& w : Parole(pdf)) {
    if (w.testo.size() == 3 && std::all_of(w.testo.begin(), w.testo.end(), ::isdigit) && w.x1 < 300) {
      agenti.push_back(w.testo);
    }
  }
  ASSERT_EQ(agenti.size(), 900u) << "every agent once";
  EXPECT_EQ(agenti.front(), "301");
  EXPECT_EQ(agenti[599], "900");
  EXPECT_EQ(agenti[600], "001");
  EXPECT_EQ(agenti.back(), "300");
}

TEST_F(Stampa, ThePageRangeDrawsOnlyItsPagesWithTheirOwnNumbers) {
  Dati(150, 50);
  Stampa_Da_Pagina = 2;
  Stampa_A_Pagina = 2;
  ASSERT_TRUE(Stampa_Documento());
  ASSERT_EQ(Pagine(pdf), 1);
  const std::string t = Testo(pdf, 1);
  EXPECT_NE(t.find("Pag. 2"), std::string::npos);
  EXPECT_NE(t.find("..."), std::string::npos);
  EXPECT_EQ(t.find("051"), std::string::npos) << "the first page's rows are not drawn";

  // A range past the end, and a range whose last page is 0, draw nothing: the document is
  // started and ended all the same, and no file is left.
  for (auto [da, a] : {std::pair{5, 6}, std::pair{1, 0}, std::pair{3, 2}}) {
    gdi::ResetJournal();
    std::remove(pdf.c_str());
    Stampa_Da_Pagina = da;
    Stampa_A_Pagina = a;
    EXPECT_TRUE(Stampa_Documento());
    EXPECT_EQ(gdi::LastJournal().Documents_Started, 1);
    EXPECT_EQ(gdi::LastJournal().Documents_Ended, 1);
    EXPECT_EQ(gdi::LastJournal().Pages, 0);
    EXPECT_EQ(Pagine(pdf), -1) << da << ".." << a;
  }
}

TEST_F(Stampa, EachFirstLevelGroupBeginsAPageWithTheFirstLevelBreak) {
  Dati(4, 2);
  // The result of a layout whose levels are rows (head rows of kind "1"), laid over the same
  // column model: two groups of level 1 and the grand total.
  auto rs = std::make_unique<data::StaticRecordset>();
  for (int c = 0; c <= 2; ++c) rs->AppendField(data::TextField("c00" + std::to_string(c), 20));
  rs->AppendField(data::DoubleField("c003"));
  ASSERT_TRUE(rs->OpenFabricated().ok());
  int n = 0;
  const auto riga = [&](const std::string& tipo, const std::string& area, const std::string& agente, double v) {
    rs->AddNew();
    rs->SetText(0, Numero_Cifre(++n, 6) + tipo);
    rs->SetText(1, area);
    rs->SetText(2, agente);
    rs->Set(3, data::Value(v));
    ASSERT_TRUE(rs->Update().ok());
  };
  riga("11", "EST", "", 0);
  riga("22", "EST", "101", 1);
  riga("22", "EST", "102", 2);
  riga("39", "EST", "totale", 3);
  riga("11", "OVEST", "", 0);
  riga("22", "OVEST", "201", 4);
  riga("39", "OVEST", "totale", 4);
  riga("4", "", "totale", 7);
  Rs_Griglia = std::move(rs);
  Stampa_Livello_1 = true;
  Livelli_Visibili = 1;
  ASSERT_TRUE(Stampa_Documento());
  ASSERT_EQ(Pagine(pdf), 3);
  EXPECT_EQ(Testo(pdf, 1).find("OVEST"), std::string::npos);
  EXPECT_NE(Testo(pdf, 1).find("102"), std::string::npos);
  EXPECT_NE(Testo(pdf, 2).find("201"), std::string::npos);
  EXPECT_NE(Testo(pdf, 3).find("7.000"), std::string::npos);
  EXPECT_NE(Testo(pdf, 1).find("..."), std::string::npos);
  // Without visible levels the same rows break only at the foot of a page.
  Livelli_Visibili = 0;
  ASSERT_TRUE(Stampa_Documento());
  EXPECT_EQ(Pagine(pdf), 1);
}

TEST_F(Stampa, TheFilterTableOpensTheResult) {
  Dati(20, 10);
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {1, "=", "NORD", "", " "});
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {2, "D", "011", "015", " "});
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {2, "N", "013", "", " "});
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {2, "Z", "099", "", " "});
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {2, "=", "*", "", " "});
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {2, "=", "020", "", "X"});
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE CHIAVI SET VIS='V', ORDINA=IDX").empty());
  Stampa_Filtro = true;
  ASSERT_TRUE(Stampa_Documento());
  const std::string t = Parole_Di(pdf, 1);
  const auto dove = [&](const std::string& s) { return t.find(s); };
  ASSERT_NE(dove("Chiave"), std::string::npos) << t;
  EXPECT_NE(dove("Descrizione"), std::string::npos);
  EXPECT_NE(dove("= NORD"), std::string::npos);
  EXPECT_NE(dove("Da 011"), std::string::npos);
  EXPECT_NE(dove("A 015"), std::string::npos);
  EXPECT_NE(dove("<> 013"), std::string::npos);
  EXPECT_EQ(dove("099"), std::string::npos) << "an unknown operator prints nothing";
  EXPECT_EQ(dove("= 020"), std::string::npos) << "a condition that does not apply";
  EXPECT_LT(dove("= NORD"), dove("Da 011"));
  EXPECT_LT(dove("A 015"), dove("Agente")) << "the table comes before the grid";
  // The key's text on the first line of a new key; a range repeats it on its second line.
  size_t volte = 0;
  for (size_t p = t.find("Chiave 2"); p != std::string::npos; p = t.find("Chiave 2", p + 1)) ++volte;
  EXPECT_EQ(volte, 2u);
}

TEST_F(Stampa, ColumnsFillThePrintableWidthAndRowsTakeTheirColours) {
  Dati(20, 10);
  ASSERT_TRUE(Stampa_Documento());
  // The amounts are right-aligned in the last column, whose right edge is the right margin.
  double destra = 0;
  double y_totale = -1, y_subtotale = -1, x_importo = 0;
  for (const Parola& w : Parole(pdf)) {
    if (w.testo == "210.000") {
      destra = std::max(destra, w.x2);
      y_totale = (w.y1 + w.y2) / 2;
    }
    if (w.testo == "155.000") {  // NORD: 11 + ... + 20
      y_subtotale = (w.y1 + w.y2) / 2;
      x_importo = w.x1;
    }
  }
  const double margine_destro = (Stampanti_Larghezza - 170 - 30) / 20.0;
  EXPECT_NEAR(destra, margine_destro, 1.5);
  ASSERT_GT(y_totale, 0);
  ASSERT_GT(y_subtotale, 0);
  // At 72 dpi a pixel is a point: in the amount's cell, left of its right-aligned text.
  const Immagine img = Rendi(pdf, 1, 72, dir.file("pagina"));
  const int x = static_cast<int>(x_importo) - 10;
  EXPECT_EQ(img(x, static_cast<int>(y_totale)), (std::array<int, 3>{0, 255, 0})) << "grand total: pair 9";
  EXPECT_EQ(img(x, static_cast<int>(y_subtotale)), (std::array<int, 3>{0, 0, 255})) << "subtotal of level 1";
}

TEST_F(Stampa, HeadingsKeepTheirWordsWholeInsideTheirColumns) {
  Dati(3, 1);
  // Columns as wide as their data, all narrower than their headings: a left, a centred and a
  // right-aligned heading. The agent's column ("001") is narrower than "distribuzione" alone.
  Stampa_Adatta = false;
  struct Caso {
    int colonna;
    const char* intestazione;
    int16_t allineamento;
    std::vector<std::string> parole;  // in reading order
    std::string a_capo;               // the word after the "|": it starts a line of its own
  };
  const Caso casi[] = {
      {1, "Descrizione zona", 0, {"Descrizione", "zona"}, ""},
      {2, "Importo grande distribuzione", 4, {"Importo", "grande", "distribuzione"}, ""},
      {3, "% sul totale|anno", 7, {"%", "sul", "totale", "anno"}, "anno"},
  };
  for (const Caso& c : casi) {
    Col_Intestazione[static_cast<size_t>(c.colonna)] = c.intestazione;
    Col_Allineamento[static_cast<size_t>(c.colonna)] = c.allineamento;
  }
  ASSERT_TRUE(Stampa_Documento());
  std::map<std::string, Parola> p;
  for (const Parola& w : Parole(pdf))
    if (w.pagina == 1 && !p.count(w.testo)) p[w.testo] = w;
  ASSERT_TRUE(p.count("NORD"));
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.intestazione);
    const size_t k = static_cast<size_t>(c.colonna);
    const double sinistra = X_Colonna[k] / 20.0, destra = X_Colonna[k + 1] / 20.0;
    const Parola* prima = nullptr;
    for (const std::string& parola : c.parole) {
      SCOPED_TRACE(parola);
      ASSERT_TRUE(p.count(parola)) << "the word whole on the page";
      const Parola& w = p[parola];
      EXPECT_GE(w.x1, sinistra - 0.5) << "inside its column";
      EXPECT_LE(w.x2, destra + 0.5) << "inside its column";
      EXPECT_LT(w.y2, p["NORD"].y1) << "inside the header, above the first row";
      if (prima) {
        const bool stessa_riga = std::abs(w.y1 - prima->y1) < 1.0;
        EXPECT_TRUE(stessa_riga ? w.x1 > prima->x2 : w.y1 > prima->y2 - 1.0) << "after the word before it";
        if (parola == c.a_capo) {
          EXPECT_FALSE(stessa_riga) << "a piece after \"|\" starts a line";
        }
      }
      prima = &w;
    }
  }
  // The column too narrow for "Descrizione zona" on one line breaks it between its words.
  EXPECT_GT(p["zona"].y1, p["Descrizione"].y2 - 1.0);
}

TEST_F(Stampa, TheFontShrinksToTheColumnsButNotTheHeader) {
  Dati(20, 10);
  ASSERT_TRUE(Stampa_Documento());
  const int32_t riga = Stampa_Altezza_Riga;
  const int32_t testata = Stampa_Altezza_Testata;
  // The layout's size 10 fits the columns with room to spare: the fitted size would be larger,
  // and "Font Max" holds it.
  Stampa_Adatta_Font = true;
  for (const auto& [massimo, confronto] : {std::pair{6, -1}, std::pair{10, 0}, std::pair{15, 1}}) {
    SCOPED_TRACE(massimo);
    Stampa_Font_Max = massimo;
    ASSERT_TRUE(Stampa_Documento());
    EXPECT_EQ(Stampa_Altezza_Testata, testata) << "the page header keeps the first fonts";
    EXPECT_EQ((Stampa_Altezza_Riga > riga) - (Stampa_Altezza_Riga < riga), confronto) << Stampa_Altezza_Riga;
  }
}

TEST_F(Stampa, TheChartFollowsScaledToTheWidthOrOnTheNextPage) {
  Dati(20, 10);
  Grafico_Visibile = true;
  QImage grafico(400, 200, QImage::Format_RGB32);
  grafico.fill(QColor(255, 0, 0));
  std::vector<bool> preparato;
  agganci_stampa::Prepara_Grafico = [&](bool inizio) { preparato.push_back(inizio); };
  agganci_stampa::Immagine_Grafico = [&] { return grafico; };
  // Only the chart: it opens page 1 under the header and spans the width between the margins.
  Stampa_Dati = false;
  ASSERT_TRUE(Stampa_Documento());
  EXPECT_EQ(preparato, (std::vector<bool>{true, false}));
  ASSERT_EQ(Pagine(pdf), 1);
  EXPECT_EQ(Parole_Di(pdf, 1).find("NORD"), std::string::npos);
  Immagine img = Rendi(pdf, 1, 72, dir.file("grafico"));
  // The picture may reach the page through a lossy compression: red within a few steps.
  const auto rosso = [](std::array<int, 3> c) { return c[0] > 240 && c[1] < 15 && c[2] < 15; };
  const int alto = (170 + Stampa_Inizio_Corpo) / 20;
  const int larghezza = (Stampanti_Larghezza - 340) / 20;
  EXPECT_TRUE(rosso(img(170 / 20 + 2, alto + 3)));
  EXPECT_TRUE(rosso(img(170 / 20 + larghezza - 2, alto + larghezza / 2 - 3)));
  EXPECT_EQ(img(170 / 20 + 2, alto + larghezza / 2 + 3), (std::array<int, 3>{255, 255, 255})) << "proportions kept";
  // With the data: the grid fills most of page 1, so the chart goes to the top of page 2.
  Stampa_Dati = true;
  Dati(40, 20);
  Grafico_Visibile = true;
  ASSERT_TRUE(Stampa_Documento());
  ASSERT_EQ(Pagine(pdf), 2);
  EXPECT_NE(Parole_Di(pdf, 1).find("..."), std::string::npos);
  img = Rendi(pdf, 2, 72, dir.file("grafico2"));
  EXPECT_TRUE(rosso(img(170 / 20 + 2, alto + 3)));
}

TEST_F(Stampa, AListPrintsInArialWithoutFilterOrRowKinds) {
  Dati(5, 2);
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE LAYOUT SET FONT='DejaVu Sans'").empty());
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {1, "=", "NORD", "", " "});
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE CHIAVI SET VIS='V'").empty());
  Stampa_Filtro = true;
  ASSERT_TRUE(Stampa_Documento());
  EXPECT_NE(Esegui("pdffonts '" + pdf + "'").find("DejaVuSans"), std::string::npos) << "the layout's face";
  EXPECT_NE(Parole_Di(pdf, 1).find("= NORD"), std::string::npos);
  // The same rows as the list of a key: the layout's face and the filter table do not apply.
  Modo_Griglia = 1;
  Layout_Corrente = 77;
  ASSERT_TRUE(Stampa_Documento());
  const std::string font = Esegui("pdffonts '" + pdf + "'");
  EXPECT_EQ(font.find("DejaVu"), std::string::npos) << font;
  EXPECT_NE(font.find("Liberation"), std::string::npos) << font;
  const std::string t = Parole_Di(pdf, 1);
  EXPECT_EQ(t.find("= NORD"), std::string::npos);
  EXPECT_NE(t.find("003"), std::string::npos);
}

TEST_F(Stampa, FailuresAreReportedAndNothingIsLeftBehind) {
  Dati(5, 2);
  // A printer that is not installed.
  Stampa_Stampante = "Sparita";
  host.expect("Errore 020 1801\r\nStampante non trovata: Sparita");
  EXPECT_FALSE(Stampa_Documento());
  // A target that cannot be written.
  gdi::AddPdfPrinter("Chiusa", dir.file("manca/stampa.pdf"));
  Stampa_Stampante = "Chiusa";
  host.expect("Errore 020 5");
  EXPECT_FALSE(Stampa_Documento());
  EXPECT_EQ(host.pending(), 0u);
  // No printer at all.
  gdi::RemovePdfPrinters();
  if (gdi::Printers().empty()) {
    Stampa_Stampante = "";
    host.expect("Nessuna stampante installata.");
    EXPECT_FALSE(Stampa_Documento());
  }
  // A layout missing from its table ends silently; an empty grid prints nothing.
  gdi::AddPdfPrinter("PDF prova", pdf);
  Stampa_Stampante = "PDF prova";
  Layout_Corrente = 77;
  EXPECT_FALSE(Stampa_Documento());
  Layout_Corrente = 3;
  auto vuoto = std::make_unique<data::StaticRecordset>();
  vuoto->AppendField(data::TextField("c000", 12));
  ASSERT_TRUE(vuoto->OpenFabricated().ok());
  Rs_Griglia = std::move(vuoto);
  gdi::ResetJournal();
  EXPECT_TRUE(Stampa_Documento());
  EXPECT_EQ(gdi::LastJournal().Documents_Started, 0);
  EXPECT_EQ(host.pending(), 0u);
}

TEST(Colonne, EdgesFromWidthsFittedAndCentred) {
  // 4 columns on a printable width of 10000 twips with margins of 500: column 2 is not printed.
  stato_stampa::reset();
  Stampanti_Larghezza = 10000;
  Stampa_Margini = {500, 500, 0, 0};
  Numero_Colonne = 3;
  Col_Visibile = {};
  Col_Visibile[0] = Col_Visibile[1] = Col_Visibile[3] = 2;
  Col_Larghezza_Stampa[0] = 2000;
  Col_Larghezza_Stampa[1] = 4000;
  Col_Larghezza_Stampa[2] = 3000;
  Col_Larghezza_Stampa[3] = 12000;
  std::array<int32_t, 257> misurata{};
  misurata[0] = 1060;
  misurata[1] = 2000;
  misurata[3] = 1000;
  struct Caso {
    bool colonne, adatta, allinea;
    std::vector<int32_t> bordi;
  };
  const Caso casi[] = {
      // The print widths as stored.
      {false, false, false, {500, 2500, 6500, 6500, 18500}},
      // Twice the printable width: every edge halfway towards the left margin, the last on the right margin.
      {false, true, true, {500, 1500, 3500, 3500, 9500}},
      // The measured widths, centred in the slack of 9000 - 4060.
      {true, false, true, {2970, 4030, 6030, 6030, 7030}},
      {true, false, false, {500, 1560, 3560, 3560, 4560}},
  };
  for (const Caso& c : casi) {
    Stampa_Adatta_Colonne = c.colonne;
    Stampa_Adatta = c.adatta;
    Stampa_Allinea_X = c.allinea;
    stampa::Calcola_Bordi(misurata);
    EXPECT_EQ(std::vector<int32_t>(X_Colonna.begin(), X_Colonna.begin() + 5), c.bordi)
        << c.colonne << c.adatta << c.allinea;
  }
  stato_stampa::reset();
  stampanti::reset();
}

}  // namespace
}  // namespace kyx::test
