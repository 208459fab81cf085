// Column auto-width with the widths it remembers, and the sort by a pressed column.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "common/impostazioni.h"
#include "platform/files/files.h"
#include "platform/host/long_work.h"
#include "platform/ui/flex_grid_misura.h"
#include "platform/vb/vb.h"
#include "tests/views/ambiente_griglia.h"
#include "tests/views/larghezza_attesa.h"

namespace kyx::test {
namespace {

class Larghezze : public AmbienteGriglia {
 protected:
  Larghezze() {
    Ini("[001]\n");
    Profilo_Corrente = 1;
    Layout_Corrente = 12;
    Spazi_Misura = "   ";
  }
  static std::string Dim(int c) { return Leggi_Ini("001", "Dim L012 " + Numero_Cifre(c, 3), "-"); }
  // A long result shown, whose longest text lies deep in it (record 750,000 of a million).
  void Risultato_Lungo() {
    Dettagli(1000000);
    auto* rs = static_cast<data::StaticRecordset*>(Rs_Griglia.get());
    ASSERT_TRUE(rs->SetAbsolutePosition(750000).ok());
    rs->SetText(1, "Adatta colonna alla descrizione pi\xF9 lunga di tutto il risultato");
    ASSERT_TRUE(rs->Update().ok());
    Visualizza_Griglia();
  }
};

// How many times the settings file is put in place (each write of it replaces it whole) while
// `f` runs: every write waits for the disk.
template <typename F>
int Scritture_Ini(F f) {
  const int fd = inotify_init1(IN_NONBLOCK);
  const std::string cartella = File_Ini.substr(0, File_Ini.rfind('/'));
  const std::string nome = File_Ini.substr(File_Ini.rfind('/') + 1);
  if (fd < 0 || inotify_add_watch(fd, cartella.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) return -1;
  f();
  int n = 0;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t letti; (letti = read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + letti;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len > 0 && nome == e->name) ++n;
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  return n;
}

TEST_F(Larghezze, AnEmptyResultChangesNoWidth) {
  Risultato({});
  Visualizza_Larghezza_Colonne(65535, -1, -1);
  EXPECT_EQ(Col_Larghezza[1], 1500);
  EXPECT_EQ(Dim(1), "-");
}

TEST_F(Larghezze, AllColumnsFitTheirCellsOrTheirHeadingsAndAreStored) {
  Col_Intestazione[1] = "A much longer heading than any code|x";
  Risultato({"0000012", "0000012"});
  Visualizza_Griglia();
  EXPECT_EQ(Scritture_Ini([] { Visualizza_Larghezza_Colonne(65535, 0, -1); }), 1) << "the widths in one write";
  const int16_t celle = Col_Larghezza[1];
  EXPECT_GT(celle, 180);
  EXPECT_LT(celle, 1500) << "without headings a long heading is cut";
  EXPECT_EQ(Col_Larghezza[3], 180) << "a hidden column measures as a blank";
  EXPECT_EQ(grid->ColWidth(1), celle) << "applied to the grid at once";
  EXPECT_EQ(grid->ColWidth(3), 0) << "a hidden column keeps no width in the grid";
  for (int c : {0, 1, 2, 3}) EXPECT_EQ(Dim(c), Numero_Cifre(Col_Larghezza[c], 6)) << c;

  Visualizza_Larghezza_Colonne(1, -1, 0);
  EXPECT_GT(Col_Larghezza[1], celle) << "with headings the heading sets the width";
  EXPECT_EQ(grid->ColWidth(1), celle) << "not applied: the grid keeps its width";
  EXPECT_EQ(Dim(1), Numero_Cifre(Col_Larghezza[1], 6));

  // A width equal to the stored one writes nothing.
  Scrivi_Ini("001", "Dim L012 001", "untouched");
  Visualizza_Larghezza_Colonne(1, -1, 0);
  EXPECT_EQ(Dim(1), "untouched");
}

TEST_F(Larghezze, AWidthBeyondSixteenBitsIsStoredAsTheWidestThatFits) {
  Risultato({"0000012"});
  auto* rs = static_cast<data::StaticRecordset*>(Rs_Griglia.get());
  rs->MoveFirst();
  rs->SetText(1, std::string(4000, 'W'));
  ASSERT_TRUE(rs->Update().ok());
  Visualizza_Griglia();
  Visualizza_Larghezza_Colonne(1, 0, -1);
  EXPECT_EQ(Col_Larghezza[1], 32767);
  EXPECT_EQ(Dim(1), "032767");
}

// Every record of a long result is measured, wherever its widest text lies: not only the first
// rows, the page on show or rows spread evenly.
TEST_F(Larghezze, EveryRecordOfALongResultIsMeasured) {
  Dettagli(10000);
  auto* rs = static_cast<data::StaticRecordset*>(Rs_Griglia.get());
  const auto testo = [&](int64_t riga, const std::string& t) {
    ASSERT_TRUE(rs->SetAbsolutePosition(riga).ok());
    rs->SetText(1, t);
    ASSERT_TRUE(rs->Update().ok());
  };
  Visualizza_Griglia();
  Visualizza_Larghezza_Colonne(1, 0, 0);
  const int16_t codici = Col_Larghezza[1];
  EXPECT_EQ(codici, Larghezza_Attesa(1));

  const std::string lungo = "Adatta colonna alla descrizione pi\xF9 lunga di tutto il risultato";
  for (int64_t riga : {2002, 1, 2001, 5555, 9999, 10000}) {
    SCOPED_TRACE(riga);
    testo(riga, lungo);
    Visualizza_Larghezza_Colonne(1, 0, 0);
    EXPECT_GT(Col_Larghezza[1], 3 * codici) << "the long text is not cut";
    EXPECT_EQ(Col_Larghezza[1], Larghezza_Attesa(1));
    EXPECT_TRUE(rs->AfterLast()) << "left past the last record, as after a walk over all";
    testo(riga, "C" + std::to_string(riga));
  }
  Visualizza_Larghezza_Colonne(1, 0, 0);
  EXPECT_EQ(Col_Larghezza[1], codici) << "the column narrows again without the long text";
}

// A fit the user asks for (the column menu, a heading's border), outside any other long work, on
// a long result (a fifth of a second here): the window's events run while every record is
// measured, and the width is that of every record. Before, the window stood still for the whole
// pass.
TEST_F(Larghezze, TheWindowsEventsRunWhileALongResultIsFitted) {
  ASSERT_NO_FATAL_FAILURE(Risultato_Lungo());
  int pompe = 0;
  host.on_pump = [&] { ++pompe; };
  Visualizza_Larghezza_Colonne(65535, 0, -1);
  host.on_pump = nullptr;
  EXPECT_GE(pompe, 1);
  EXPECT_EQ(Col_Larghezza[1], Larghezza_Attesa(1));
  EXPECT_FALSE(host::LongWork::Active()) << "the windows take input again";
}

// The user closes the program during a long fit (of a finishing, or asked for): the walk stops at
// its next record, and the widths it measured so far are neither applied nor remembered. Each
// pump here lasts past the fit's pace, so that the walk pumps again at its next 1,024 records
// when it goes on.
TEST_F(Larghezze, ACloseDuringALongFitStopsItAndKeepsTheWidthsAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(Risultato_Lungo());
  const int16_t prima = Col_Larghezza[1];
  int pompe = 0, alla_chiusura = -1;
  host.on_pump = [&] {
    ++pompe;
    if (alla_chiusura < 0) {
      alla_chiusura = pompe;
      host::LongWork::HoldClose([] {}, true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  EXPECT_EQ(Scritture_Ini([] { Visualizza_Larghezza_Colonne(65535, 0, -1); }), 0) << "the widths were remembered";
  host.on_pump = nullptr;
  ASSERT_EQ(alla_chiusura, 1) << "the fit never let the window's events run";
  EXPECT_EQ(pompe, 1) << "the fit went on after the close";
  EXPECT_EQ(Col_Larghezza[1], prima);
  EXPECT_EQ(Dim(1), "-");
  host.run_carried();
  EXPECT_FALSE(host::LongWork::Closing());
}

// A text with fewer characters can be the wider one: the widest text wins, not the longest.
TEST_F(Larghezze, AShorterTextThatIsWiderSetsTheWidth) {
  struct Caso {
    std::string font, largo, lungo;
    int64_t riga_largo;
  };
  const std::vector<Caso> casi = {
      {"DejaVu Sans", "WWWW", "iiiiiiiii", 7777},
      {"DejaVu Sans", "MMMMMM", "lllllllllllll", 2},
      {"Liberation Sans", "WWWW", "iiiiiiiii", 9500},
      {"Liberation Serif", "W@W", "!!!!!!!!", 4321},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(k.font + " " + k.largo);
    Font_Nome = k.font;
    Dettagli(10000);
    auto* rs = static_cast<data::StaticRecordset*>(Rs_Griglia.get());
    for (int64_t r = 1; r <= 10000; ++r) {
      ASSERT_TRUE(rs->SetAbsolutePosition(r).ok());
      rs->SetText(1, r == k.riga_largo ? k.largo : k.lungo);
      ASSERT_TRUE(rs->Update().ok());
    }
    ui::TextMeasure metro(Font_Nome, -11, 400, false);
    ASSERT_GT(metro.Width(k.largo), metro.Width(k.lungo)) << "the case needs the shorter text to be wider";
    Visualizza_Larghezza_Colonne(1, 0, 0);
    EXPECT_EQ(Col_Larghezza[1], Larghezza_Attesa(1));
    EXPECT_EQ(Col_Larghezza[1], vb::RoundHalfEven((metro.Width(k.largo) + 6) * 15.0));
  }
}

// Widths fitted on a long result of every kind of cell agree with every cell measured: texts
// with kerning pairs and trailing blanks, codes shown through their key attribute, amounts of
// every magnitude and sign under the masks layouts use (and others), row kinds that blank the
// value cells, Null, whole numbers and texts in a value column.
TEST_F(Larghezze, FittedWidthsAgreeWithEveryCellMeasured) {
  struct Caso {
    std::string font, formato, attributo;
    bool grassetto;
  };
  const std::vector<Caso> casi = {
      {"DejaVu Sans", "###,###,##0.00", "", false},
      {"Liberation Sans", "##0.0", "2", false},
      {"DejaVu Sans", "#,##0", "3", true},
      {"Liberation Serif", "0.##", "", false},
      {"DejaVu Sans", "", "", false},
      {"Liberation Sans", "0.00%", "", true},
      {"DejaVu Sans", "#,##0.00;(#,##0.00)", "", false},
  };
  const std::vector<std::string> parole = {"AVVENTO", "Tavola", "LTV", "Yacht", "ff", "fi", "W.", "r,", "To", "Ay",
                                           "ii", "Wolf", "  ", "\xE0\xE8", "P.A.", "Lav", "7/", "11", "1,1"};
  for (const Caso& k : casi) {
    SCOPED_TRACE(k.font + " [" + k.formato + "] " + k.attributo);
    Font_Nome = k.font;
    Font_Grassetto = k.grassetto;
    Col_Formato[1] = k.formato.empty() ? "#,##0" : k.formato;
    Col_Attributo[1] = k.attributo;
    Col_Formato[2] = k.formato;
    Col_Totale[2] = 1;
    uint64_t x = 0x9E3779B97F4A7C15ull;
    const auto caso = [&](uint64_t n) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      return x % n;
    };
    const std::string tipi = "12234";
    auto rs = std::make_unique<data::StaticRecordset>();
    rs->AppendField(data::TextField("c000", 20));
    rs->AppendField(data::TextField("c001", 200));
    rs->AppendField(data::FieldInfo{"c002", data::FieldType::Any, 0});
    rs->AppendField(data::DoubleField("c003"));
    ASSERT_TRUE(rs->OpenFabricated().ok());
    for (int r = 0; r < 20000; ++r) {
      rs->AddNew();
      rs->SetText(0, std::string("000001") + tipi[caso(tipi.size())] + static_cast<char>('0' + caso(10)));
      std::string t;
      if (k.attributo == "3") {
        t = std::to_string(caso(10) == 0 ? caso(100000000) : caso(1000));
      } else {
        for (uint64_t n = caso(4) + 1; n > 0; --n) t += parole[caso(parole.size())] + (caso(2) ? " " : "");
      }
      rs->SetText(1, t);
      switch (caso(12)) {
        case 0: break;  // Null
        case 1: rs->Set(2, data::Value(static_cast<int64_t>(caso(2000000)) - 1000000)); break;
        case 2: rs->Set(2, data::Value(std::to_string(caso(1000)) + ",5")); break;
        case 3: rs->Set(2, data::Value(9.995 * (caso(2) ? 1 : -1) * static_cast<double>(caso(3) + 1))); break;
        case 4:
          if (caso(50) == 0) rs->Set(2, data::Value(std::pow(10.0, static_cast<double>(caso(12) + 12)) * 0.999999));
          break;
        default: {
          const double m = static_cast<double>(caso(1000000000)) / 1000.0;
          rs->Set(2, data::Value((caso(3) == 0 ? -m : m) / static_cast<double>(1 + caso(1000))));
        }
      }
      rs->Set(3, data::Value(static_cast<double>(r)));
      ASSERT_TRUE(rs->Update().ok());
    }
    Numero_Record = static_cast<int32_t>(rs->RecordCount());
    Rs_Griglia = std::move(rs);
    Nuovo();
    Visualizza_Larghezza_Colonne(65535, 0, 0);
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(Col_Larghezza[c], Larghezza_Attesa(c)) << "column " << c;
  }
}

TEST_F(Larghezze, ListsKeepTheirWidthsInTheirOwnTables) {
  Risultato({"0000012"});
  for (int16_t modo : {1, 2}) {
    Modo_Griglia = modo;
    Larghezze_Codici.fill(1);
    Larghezze_Caricati.fill(1);
    Visualizza_Larghezza_Colonne(65535, 0, 0);
    const int16_t codici = Larghezze_Codici[1], caricati = Larghezze_Caricati[1];
    EXPECT_GT(modo == 1 ? codici : caricati, 180) << modo;
    EXPECT_EQ(modo == 1 ? caricati : codici, 1) << modo;
    EXPECT_EQ(Col_Larghezza[1], 1500) << "a list leaves the result's widths alone";
    EXPECT_EQ(Dim(1), "-") << "and writes no settings";
  }
}

class Ordina : public AmbienteGriglia {
 protected:
  Ordina() {
    Modo_Griglia = 1;  // a list: the engine only applies the order
    agganci_viste::Imposta_Puntatore = [this](int16_t f) { puntatori.push_back(f); };
    agganci_viste::Abilita_Base = [this](bool a) { puntatori.push_back(a ? 100 : -100); };
  }
  std::vector<int> puntatori;
};

// A million rows sorted by a text (a fifth of a second or more): the rows are sorted while the
// window's events keep running (the press's own first pump aside), and the grid then shows them in
// their new order.
TEST_F(Ordina, TheWindowsEventsRunWhileABigResultIsSorted) {
  Modo_Griglia = 3;
  Dettagli(1000000);
  Visualizza_Griglia();
  int pompe = 0;
  host.on_pump = [&] { ++pompe; };
  Colonna_Corrente = 1;
  Visualizza_Ordina();
  host.on_pump = nullptr;
  EXPECT_GE(pompe, 2) << "one pump before the sort, then none while it ran";
  EXPECT_EQ(Codici().front(), "C1");
  EXPECT_EQ(grid->TextMatrix(2, 1), "C10");
  EXPECT_EQ(grid->TextMatrix(3, 1), "C100");
}

TEST_F(Ordina, PressesToggleTheDirectionAndAnotherColumnStartsAscending) {
  Risultato({"0000012", "0000012", "0000012", "0000012"});
  Visualizza_Griglia();
  puntatori.clear();
  struct Passo {
    int16_t colonna;
    std::string verso, prima;
  };
  const std::vector<Passo> passi = {
      {2, " ASC", "C1"}, {2, " DESC", "C4"}, {2, " ASC", "C1"}, {2, " DESC", "C4"}, {3, " ASC", "C4"},
  };
  for (const Passo& p : passi) {
    Colonna_Corrente = p.colonna;
    Riga_Evidenziata = 2;
    Prima_Riga = 2;
    Visualizza_Ordina();
    EXPECT_EQ(Colonna_Ordinamento, p.colonna);
    EXPECT_EQ(Verso_Ordinamento, p.verso);
    EXPECT_EQ(grid->TextMatrix(1, 1), p.prima) << p.colonna << p.verso;
    EXPECT_EQ(Prima_Riga, 1) << "the page starts at the top";
    EXPECT_EQ(Riga_Evidenziata, -1) << "and no row is highlighted";
    EXPECT_EQ(KyHead_Stato.Colonna_Simbolo, p.colonna);
    EXPECT_EQ(KyHead_Stato.Verso_Simbolo, p.verso == " ASC" ? 1 : 2);
  }
  EXPECT_EQ(puntatori.front(), 11);
  EXPECT_EQ(puntatori.back(), 0);

  // A column that may not be sorted: nothing happens, not even the pointer.
  puntatori.clear();
  Col_Ordine[1] = 1;
  Colonna_Corrente = 1;
  Visualizza_Ordina();
  EXPECT_EQ(Colonna_Ordinamento, 3);
  EXPECT_TRUE(puntatori.empty());
}

}  // namespace
}  // namespace kyx::test

