// Visualizza_Larghezza_Colonne: columns fitted to the widest text of their records and, on
// request, of their headings; the widths are remembered per view. A list or result of up to
// kRighe_Misurate records is measured whole; a longer one by a bounded sample (the first pages,
// the page on show and rows spread evenly down to the last), so that fitting the columns of
// half a million rows costs what fitting a few thousand does.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/text/cp1252.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/flex_grid_misura.h"
#include "platform/vb/vb.h"
#include "views/agganci_viste.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"

namespace kyx {
namespace {

constexpr int16_t kLarghezza_Minima = 180;  // twips, the width of a column with nothing to show
// Records measured at most: every one up to this count; above it the first kRighe_Iniziali (the
// pages a list opens on), the page on show and the rest spread evenly over the remainder, the
// last record included.
constexpr int64_t kRighe_Misurate = 4000;
constexpr int64_t kRighe_Iniziali = 2000;

double Twips_X() { return Twips_Pixel_X > 0 ? Twips_Pixel_X : 15.0; }
double Twips_Y() { return Twips_Pixel_Y > 0 ? Twips_Pixel_Y : 15.0; }

// Measures texts in the grid font, remembering the widths of the texts already seen: a result
// repeats its codes and descriptions on many rows.
class Misura {
 public:
  Misura()
      : metro_(text::trim_blanks(Font_Nome), -static_cast<int>(vb::RoundHalfEven(Font_Dimensione * 20.0 / Twips_Y())),
               Font_Grassetto ? 700 : 400, Font_Corsivo) {}
  // The width a text needs in twips: its pixels plus 6, rounded; at most what 16 bits hold.
  int16_t Twips(const std::string& testo) {
    int px;
    if (auto it = visti_.find(testo); it != visti_.end()) {
      px = it->second;
    } else {
      px = metro_.Width(testo);
      if (visti_.size() < 200000) visti_.emplace(testo, px);
    }
    return Larghezza_Valida(static_cast<int64_t>(vb::RoundHalfEven((px + 6) * Twips_X())));
  }

 private:
  ui::TextMeasure metro_;
  std::unordered_map<std::string, int> visti_;
};

// The 1-based positions to measure in a recordset of n records (n > kRighe_Misurate), in
// ascending order without repeats.
std::vector<int64_t> Campione(int64_t n) {
  std::vector<int64_t> p;
  p.reserve(static_cast<size_t>(kRighe_Misurate + Righe_Visibili + 2));
  for (int64_t i = 1; i <= kRighe_Iniziali; ++i) p.push_back(i);
  const int64_t sparse = kRighe_Misurate - kRighe_Iniziali;
  for (int64_t k = 1; k <= sparse; ++k) p.push_back(kRighe_Iniziali + (n - kRighe_Iniziali) * k / sparse);
  if (Prima_Riga >= 1) {
    for (int64_t i = Prima_Riga; i <= std::min<int64_t>(n, int64_t{Prima_Riga} + Righe_Visibili); ++i) p.push_back(i);
  }
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

}  // namespace

void Visualizza_Larghezza_Colonne(int32_t Colonna, int16_t Intestazioni, int16_t Applica) {
  data::Recordset* rs = Rs_Griglia.get();
  if (!rs || !rs->IsOpen() || (rs->BeforeFirst() && rs->AfterLast())) return;
  const int ultima = Numero_Colonne;
  int da = Colonna, a = Colonna;
  if (static_cast<uint16_t>(Colonna) == 65535) {
    da = 0;
    a = ultima;
  }
  if (da < 0 || a > 255 || da > a) return;

  ui::FlexGrid* griglia = agganci_viste::Controlli_Griglia().Grid1;
  if (griglia) griglia->SetRedraw(false);

  Misura misura;
  std::vector<int16_t> larghezze(static_cast<size_t>(a - da + 1), kLarghezza_Minima);
  const auto allarga = [&](int i, int16_t w) {
    int16_t& l = larghezze[static_cast<size_t>(i - da)];
    l = std::max(l, w);
  };

  const auto misura_riga = [&] {
    for (int i = da; i <= a; ++i) allarga(i, misura.Twips(Testo_Cella(*rs, i, true)));
  };
  // A recordset that positions on any record (a client-side copy, or a list read a page at a
  // time) is sampled; any other is walked.
  const bool posizioni = rs->Positions();
  const int64_t n = posizioni ? rs->RecordCount() : -1;
  if (posizioni && n > kRighe_Misurate) {
    for (int64_t p : Campione(n)) {
      if (Posiziona_Record(*rs, p)) misura_riga();
    }
    // Left past the last record, as after a walk over all of them.
    (void)rs->MoveLast();
    (void)rs->MoveNext();
  } else {
    for (rs->MoveFirst(); !rs->AfterLast(); rs->MoveNext()) misura_riga();
  }
  if (Intestazioni != 0) {
    for (int i = da; i <= a; ++i) {
      const std::string& testata = Col_Intestazione[static_cast<size_t>(i)];
      if (testata.empty()) continue;
      size_t inizio = 0;
      while (true) {
        const size_t fine = testata.find('|', inizio);
        const std::string parte = testata.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
        allarga(i, misura.Twips(vb::RTrim(parte) + Spazi_Misura));
        if (fine == std::string::npos) break;
        inizio = fine + 1;
      }
    }
  }

  // The widths a result remembers go into the settings file in one write: each write of it is
  // made safe on the disk, which a busy disk makes last a tenth of a second or more.
  std::vector<ini::IniEntry> ricordate;
  for (int i = da; i <= a; ++i) {
    const auto k = static_cast<size_t>(i);
    const int16_t w = larghezze[static_cast<size_t>(i - da)];
    if (Applica != 0 && griglia && Col_Visibile[k] == 2 && i < griglia->Cols() && griglia->ColWidth(i) > 0) {
      griglia->SetColWidth(i, w);
    }
    if (Modo_Griglia == 1) {
      if (k < Larghezze_Codici.size()) Larghezze_Codici[k] = w;
    } else if (Modo_Griglia == 2) {
      if (k < Larghezze_Caricati.size()) Larghezze_Caricati[k] = w;
    } else if (Modo_Griglia == 3 && Col_Larghezza[k] != w) {
      Col_Larghezza[k] = w;
      ricordate.push_back({Numero_Cifre(Profilo_Corrente, 3),
                           "Dim L" + Numero_Cifre(Layout_Corrente, 3) + " " + Numero_Cifre(i, 3),
                           vb::Format(int64_t{w}, "000000")});
    }
  }
  if (!ricordate.empty()) Scrivi_Ini_Tutte(ricordate);

  if (griglia) griglia->SetRedraw(true);
  if (agganci_viste::KyHead_Aggiorna) agganci_viste::KyHead_Aggiorna();
}

}  // namespace kyx
