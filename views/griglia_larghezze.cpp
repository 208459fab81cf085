// Visualizza_Larghezza_Colonne: columns fitted to the widest text of every record and, on request,
// of their headings; the widths are remembered per view.
//
// Building and measuring the text of every cell of half a million records would take seconds, yet
// only the widest text counts, and a text's width depends on nothing but the text and the font.
// So every cell first gets a bound on its width that costs a few additions: the font's advances of
// its characters, plus what kerning adds between neighbours where it widens a pair (it mostly
// narrows). A cell is built and measured only when its bound could beat the widest text of its
// column so far, and each distinct text is measured once. The bound goes by the characters, not
// by their count: a shorter text can be the wider one ("WWWW" against "iiiiiiiii"). The widths
// are the same as measuring every cell.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/formatta_valore.h"
#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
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
// Whole digits a value may show for its bound to be kept by digit count; a larger one is measured.
constexpr int kCifre_Massime = 40;

double Twips_X() { return Twips_Pixel_X > 0 ? Twips_Pixel_X : 15.0; }
double Twips_Y() { return Twips_Pixel_Y > 0 ? Twips_Pixel_Y : 15.0; }

// The width a text of `px` pixels needs in twips: its pixels plus 6, rounded; at most what 16
// bits hold.
int16_t Twips_Di(int px) { return Larghezza_Valida(static_cast<int64_t>(vb::RoundHalfEven((px + 6) * Twips_X()))); }

// Texts measured in the grid font, each distinct text once, with what bounds a text's width
// before it is built and measured: the advance of every character and, for each pair of
// neighbours, how much kerning widens them (0 when it narrows them or leaves them be).
class Misura {
 public:
  Misura()
      : metro_(text::trim_blanks(Font_Nome), -static_cast<int>(vb::RoundHalfEven(Font_Dimensione * 20.0 / Twips_Y())),
               Font_Grassetto ? 700 : 400, Font_Corsivo),
        passo_(257 * 256, -1.0f) {
    for (int c = 0; c < 256; ++c) {
      avanzo_[static_cast<size_t>(c)] = metro_.Advance(std::string(1, static_cast<char>(c)));
      passo_[size_t{256} * 256 + static_cast<size_t>(c)] = static_cast<float>(avanzo_[static_cast<size_t>(c)]);
    }
  }

  // The width of a text in pixels, as the grid shows it.
  int Pixel(const std::string& testo) {
    if (auto it = visti_.find(testo); it != visti_.end()) return it->second;
    const int px = metro_.Width(testo);
    if (visti_.size() < 200000) visti_.emplace(testo, px);
    return px;
  }

  double Avanzo(unsigned char c) const { return avanzo_[c]; }

  // What kerning adds between a and b, at least 0.
  double Coppia(unsigned char a, unsigned char b) {
    float v = passo_[size_t{a} * 256 + b];
    if (v < 0) v = Impara(a, b);
    return v - avanzo_[b];
  }

  // At most the width of a text before it is rounded to whole pixels: its advances, and the kerning
  // of each pair of neighbours where it widens them. Advances and kerning are whole 64ths of a
  // pixel, so the sum is exact. A pair met for the first time is measured then.
  double Limite(std::string_view testo) {
    while (true) {
      double s = 0;
      size_t prima = 256;
      bool noti = true;
      for (const char x : testo) {
        const auto c = static_cast<unsigned char>(x);
        const float v = passo_[prima * 256 + c];
        if (v < 0) {
          noti = false;
          break;
        }
        s += v;
        prima = c;
      }
      if (noti) return s;
      for (size_t i = 1; i < testo.size(); ++i) {
        const auto a = static_cast<unsigned char>(testo[i - 1]), b = static_cast<unsigned char>(testo[i]);
        if (passo_[size_t{a} * 256 + b] < 0) Impara(a, b);
      }
    }
  }

 private:
  // The step from a to b: b's advance and what kerning adds between them.
  float Impara(unsigned char a, unsigned char b) {
    const char coppia[2] = {static_cast<char>(a), static_cast<char>(b)};
    const double k = std::max(0.0, metro_.Advance(std::string_view(coppia, 2)) - avanzo_[a] - avanzo_[b]);
    return passo_[size_t{a} * 256 + b] = static_cast<float>(avanzo_[b] + k);
  }

  ui::TextMeasure metro_;
  std::array<double, 256> avanzo_{};
  // passo_[a * 256 + b]: the step from character a to b (b's advance plus the kerning of a and b
  // where it widens them), -1 until measured; the row of a = 256 holds the first character's.
  std::vector<float> passo_;
  std::unordered_map<std::string, int> visti_;
};

// A number mask of digit placeholders alone ("###,###,##0.00", "##0.0", "#,##0"): the text of a
// number is an optional "-", its whole digits (at least as many as the "0" before the point),
// grouped by threes when the mask groups, and the decimal separator with at most the mask's
// decimals. Other masks (literals, sections, percent, exponents, dates, the general form) are
// not bounded: their texts are built and measured, each distinct value once.
struct Maschera_Cifre {
  bool valida = false;
  int zeri_interi = 0;  // "0" placeholders before the point
  bool gruppi = false;
  bool punto = false;
  int decimali = 0;
};

Maschera_Cifre Leggi_Maschera(const std::string& formato) {
  Maschera_Cifre m;
  const size_t punto = formato.find('.');
  const std::string_view interi = std::string_view(formato).substr(0, punto);
  const std::string_view decimali =
      punto == std::string::npos ? std::string_view() : std::string_view(formato).substr(punto + 1);
  if (interi.empty()) return m;
  const auto cifra = [](char c) { return c == '#' || c == '0'; };
  for (size_t i = 0; i < interi.size(); ++i) {
    const char c = interi[i];
    if (c == ',') {
      // Grouping only between two placeholders; a "," before the point divides by 1000.
      if (i == 0 || i + 1 >= interi.size() || !cifra(interi[i - 1]) || !cifra(interi[i + 1])) return m;
      m.gruppi = true;
    } else if (!cifra(c)) {
      return m;
    } else if (c == '0') {
      ++m.zeri_interi;
    }
  }
  for (char c : decimali)
    if (!cifra(c)) return m;
  m.punto = punto != std::string::npos;
  m.decimali = static_cast<int>(decimali.size());
  m.valida = true;
  return m;
}

// How a column's cell texts are found and bounded (the cell rules of Testo_Cella).
enum class Genere {
  kSpazio,     // a column not shown: " "
  kTesto,      // the text without trailing blanks
  kAttributo,  // the code shown through its key's attribute (Formatta_Valore)
  kValore,     // a value by its mask, " " on the rows whose values are blanked
};

struct Colonna {
  Genere genere = Genere::kSpazio;
  Maschera_Cifre maschera;
  // Per sign and whole-digit count: the bound of the longest text a number can have under the
  // mask.
  std::array<std::array<double, kCifre_Massime + 1>, 2> limite_cifre{};
  int px = -1;  // the widest text measured, in pixels (-1: none)
  // Texts built from the cell's own inputs, measured: by value (kValore) or by code and row kind
  // and level (kAttributo).
  std::unordered_map<std::string, int> esatti;
  // kAttributo: how its codes show, by the row kind and level digit (kind * 256 + digit).
  std::unordered_map<int, Taglio_Codice> tagli;
};

// A cell's bound before its text is built; `esatta` when the cell has no such bound and is
// measured by its inputs.
struct Limite {
  double limite = 0;
  bool esatta = false;
};

// Whole digits a number can show: at least the mask's "0", and one more when it lies within 1 of
// the next power of ten (rounding to the mask's decimals can carry into it). -1 beyond
// kCifre_Massime or not finite.
int Cifre_Intere(double a, int zeri) {
  if (!std::isfinite(a)) return -1;
  int k = 1;
  double p = 10;
  while (a + 1 >= p) {
    if (++k > kCifre_Massime) return -1;
    p *= 10;
  }
  return std::max(k, zeri);
}

// One walk over the records: each cell bounded, and built and measured only when its bound could
// beat the widest text of its column so far (or, without a bound, once per distinct input).
class Adattamento {
 public:
  Adattamento(data::Recordset& rs, int da, int a) : rs_(rs), da_(da), a_(a), colonne_(static_cast<size_t>(a - da + 1)) {
    for (int i = da; i <= a; ++i) {
      const auto k = static_cast<size_t>(i);
      Colonna& col = Col(i);
      if (i > 0 && Col_Visibile[k] != 2) {
        col.genere = Genere::kSpazio;
      } else if (Col_Tipo[k] != 0) {
        col.genere = Col_Attributo[k].empty() ? Genere::kTesto : Genere::kAttributo;
      } else {
        col.genere = Genere::kValore;
        col.maschera = Leggi_Maschera(Col_Formato[k]);
        if (col.maschera.valida) Prepara_Cifre(col);
      }
    }
  }

  // The widest cell text of every column in pixels (-1 where there is no record). The records
  // are read in one pass in any order; under long work the window's events run every 40 ms.
  std::vector<int> Pixel() {
    bool righe = false;
    int64_t n = 0;
    host::LongWork::Pace passo;
    (void)rs_.ForEachRow([&](const data::Row& r) {
      riga_ = &r;
      righe = true;
      Misura_Riga();
      if ((++n & 1023) == 0 && host::LongWork::Active() && passo.Due()) host::DoEvents();
      // The user closed the program meanwhile: the fit stops at its next record.
      return !host::LongWork::Closing();
    });
    riga_ = nullptr;
    std::vector<int> px;
    for (const Colonna& col : colonne_) px.push_back(col.genere == Genere::kSpazio && righe ? misura_.Pixel(" ") : col.px);
    return px;
  }

  // The measure of the grid font the records were fitted with.
  Misura& Metro() { return misura_; }

 private:
  Colonna& Col(int i) { return colonne_[static_cast<size_t>(i - da_)]; }

  // Every column's cell of the record riga_.
  void Misura_Riga() {
    char tipo = '\0', cifra = '\0';
    bool chiave_letta = false;
    for (int i = da_; i <= a_; ++i) {
      Colonna& col = Col(i);
      if (col.genere == Genere::kSpazio) continue;
      if (!chiave_letta) {
        Chiave_Riga(tipo, cifra);
        chiave_letta = true;
      }
      const Limite l = Limite_Cella(i, col, tipo, cifra);
      if (l.esatta) {
        Misura_Esatta(i, col);
      } else if (l.limite >= col.px + 0.5) {
        // The width rounds to the nearest pixel: below px + 0.5 it cannot show wider than px.
        col.px = std::max(col.px, misura_.Pixel(Testo_Cella(*riga_, i, true)));
      }
    }
  }

  // The bound of the longest text of each sign and digit count under a digit mask: "-", the
  // digits, the group separators and the decimal separator with every decimal, each pair of
  // neighbours kerned by the most any two of these characters are.
  void Prepara_Cifre(Colonna& col) {
    const vb::Locale& loc = vb::locale();
    const auto uc = [](char c) { return static_cast<unsigned char>(c); };
    std::string segni = "0123456789-";
    segni += loc.decimal;
    segni += loc.thousands;
    double cifra = 0, crenatura = 0;
    for (char d = '0'; d <= '9'; ++d) cifra = std::max(cifra, misura_.Avanzo(uc(d)));
    for (char x : segni)
      for (char y : segni) crenatura = std::max(crenatura, misura_.Coppia(uc(x), uc(y)));
    for (int segno = 0; segno < 2; ++segno) {
      for (int n = 1; n <= kCifre_Massime; ++n) {
        const int gruppi = col.maschera.gruppi ? (n - 1) / 3 : 0;
        double s = (n + col.maschera.decimali) * cifra + gruppi * misura_.Avanzo(uc(loc.thousands));
        int l = n + col.maschera.decimali + gruppi;
        if (col.maschera.punto) s += misura_.Avanzo(uc(loc.decimal)), ++l;
        if (segno) s += misura_.Avanzo('-'), ++l;
        col.limite_cifre[static_cast<size_t>(segno)][static_cast<size_t>(n)] = s + (l - 1) * crenatura;
      }
    }
  }

  // The text of a cell as a view, valid until the field is read again.
  std::string_view Vista(const data::Value& v) {
    if (v.kind() == data::Value::Kind::Text) return v.text();
    testo_ = v.AsText();
    return testo_;
  }

  // The bound of column i's cell on the current record; `tipo` and `cifra` are the row key's
  // 7th and 8th characters.
  Limite Limite_Cella(int i, Colonna& col, char tipo, char cifra) {
    const auto k = static_cast<size_t>(i);
    Limite l;
    const data::Value& v = riga_->Field(i);
    switch (col.genere) {
      case Genere::kSpazio: break;
      case Genere::kTesto: {
        std::string_view t = Vista(v);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        l.limite = misura_.Limite(t);
        break;
      }
      case Genere::kAttributo: {
        const char riga_tipo = Modo_Griglia == 3 ? tipo : '\0', riga_cifra = Modo_Griglia == 3 ? cifra : '\0';
        const std::string_view t = Vista(v);
        const Taglio_Codice taglio = Taglio(col, i, riga_tipo, riga_cifra);
        if (taglio.modo != Taglio_Codice::Modo::kAltro) {
          // The code as it stands or the part of it the column's format shows.
          l.limite = misura_.Limite(Parte_Codice(taglio, t));
        } else {
          chiave_.assign(1, riga_tipo);
          chiave_.push_back(riga_cifra);
          chiave_.append(t);
          l.esatta = true;
        }
        break;
      }
      case Genere::kValore: {
        if (Modo_Griglia == 3 && (tipo == '1' || (tipo != '2' && Col_Totale[k] == 1))) {
          l.limite = misura_.Avanzo(' ');
          break;
        }
        if (v.is_null()) break;
        if (col.maschera.valida && v.is_number()) {
          const double d = v.AsDouble();
          const int n = Cifre_Intere(std::fabs(d), col.maschera.zeri_interi);
          if (n > 0) {
            l.limite = col.limite_cifre[std::signbit(d) ? 1 : 0][static_cast<size_t>(n)];
            break;
          }
        }
        // By its kind and its exact value.
        chiave_.assign(1, static_cast<char>(v.kind()));
        if (v.kind() == data::Value::Kind::Integer || v.kind() == data::Value::Kind::Double) {
          const uint64_t bits = v.kind() == data::Value::Kind::Integer ? static_cast<uint64_t>(v.integer())
                                                                       : std::bit_cast<uint64_t>(v.real());
          chiave_.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        } else {
          chiave_ += v.AsText();
        }
        l.esatta = true;
        break;
      }
    }
    return l;
  }

  // How column i shows its codes on rows of kind `tipo` and level digit `cifra`, asked once.
  static Taglio_Codice Taglio(Colonna& col, int i, char tipo, char cifra) {
    const int chiave = static_cast<unsigned char>(tipo) * 256 + static_cast<unsigned char>(cifra);
    auto it = col.tagli.find(chiave);
    if (it == col.tagli.end()) it = col.tagli.emplace(chiave, Taglio_Colonna(static_cast<int16_t>(i), tipo, cifra)).first;
    return it->second;
  }

  // Measures the cell of column i on the current record once per distinct input (chiave_).
  void Misura_Esatta(int i, Colonna& col) {
    int px;
    if (auto it = col.esatti.find(chiave_); it != col.esatti.end()) {
      px = it->second;
    } else {
      px = misura_.Pixel(Testo_Cella(*riga_, i, true));
      if (col.esatti.size() < 200000) col.esatti.emplace(chiave_, px);
    }
    col.px = std::max(col.px, px);
  }

  void Chiave_Riga(char& tipo, char& cifra) {
    const std::string_view chiave = Vista(riga_->Field(0));
    tipo = chiave.size() > 6 ? chiave[6] : '\0';
    cifra = chiave.size() > 7 ? chiave[7] : '\0';
  }

  data::Recordset& rs_;
  const data::Row* riga_ = nullptr;  // the record being measured
  int da_, a_;
  Misura misura_;
  std::vector<Colonna> colonne_;
  std::string testo_, chiave_;
};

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

  // A fit asked from the column menu or a heading walks every record too: long work, so that the
  // window's events run on its pace (the windows take no input meanwhile) instead of the window
  // standing still for the tenths of a second a result of a million rows takes.
  host::LongWork lavoro;
  ui::FlexGrid* griglia = agganci_viste::Controlli_Griglia().Grid1;
  if (griglia) griglia->SetRedraw(false);

  std::vector<int16_t> larghezze(static_cast<size_t>(a - da + 1), kLarghezza_Minima);
  const auto allarga = [&](int i, int16_t w) {
    int16_t& l = larghezze[static_cast<size_t>(i - da)];
    l = std::max(l, w);
  };
  Adattamento adatta(*rs, da, a);
  const std::vector<int> px = adatta.Pixel();
  // A fit the close stopped part-way is neither applied nor remembered.
  if (host::LongWork::Closing()) {
    if (griglia) griglia->SetRedraw(true);
    return;
  }
  for (int i = da; i <= a; ++i)
    if (px[static_cast<size_t>(i - da)] >= 0) allarga(i, Twips_Di(px[static_cast<size_t>(i - da)]));
  if (Intestazioni != 0) {
    // The headings in the same font, through the texts already measured.
    Misura& misura = adatta.Metro();
    for (int i = da; i <= a; ++i) {
      const std::string& testata = Col_Intestazione[static_cast<size_t>(i)];
      if (testata.empty()) continue;
      size_t inizio = 0;
      while (true) {
        const size_t fine = testata.find('|', inizio);
        const std::string parte = testata.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
        allarga(i, Twips_Di(misura.Pixel(vb::RTrim(parte) + Spazi_Misura)));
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
