// The look of the exported sheet, by region and by the row code of each data row: the profile's
// colours matched onto the workbook's palette, then fonts, fills, alignments, number formats,
// merges and a two-tone border.
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/utilita.h"
#include "export/esporta_xls_foglio.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

using xls::Formato;
using xls::Zona;

// The slot of a data row by its code "D-" kind "-" level "-" extra.
int Slot_Riga(const std::string& Codice) {
  // The row code is read by position: the kind at index 2, the level at 4 and the extra at 6. A
  // short code leaves the missing pieces empty, and a level that is not a digit counts 0.
  const std::string tipo = Codice.size() >= 3 ? Codice.substr(2, 1) : "";
  const std::string livello = Codice.size() >= 5 ? Codice.substr(4, 1) : "";
  const std::string extra = Codice.size() >= 7 ? Codice.substr(6, 1) : "";
  const int l = !livello.empty() && livello[0] >= '0' && livello[0] <= '9' ? livello[0] - '0' : 0;
  const bool con_extra = !extra.empty() && extra != " ";
  const int e = con_extra ? static_cast<int>(vb::Val(extra)) : 0;
  // The slot is the index of the font colour in the table returned by Abbina_Tavolozza, and the
  // next index is the background. For example, kind "1" with level 3 and no extra gives 3*2+8 =
  // 14, so the row uses M[14] and M[15]. Plain rows read the shared Riga_Alternata flag, so they
  // take slot 0 or slot 2.
  if (tipo == "2" || tipo == "-") return con_extra ? e * 2 + 8 : (Riga_Alternata ? 0 : 2);
  if (tipo == "4") return 6;
  if (tipo == "1") return con_extra ? e * 2 + 8 : l * 2 + 8;
  return con_extra ? e * 2 + 26 : (10 - l) * 2 + 26;
}

}  // namespace

// Index 0 of pal is unused, because the workbook's palette runs from 1 to 56.
std::vector<int> Abbina_Tavolozza(xls::Libro& Libro, const std::vector<int32_t>& Voluti) {
  std::vector<int32_t> pal(57);
  for (int i = 1; i <= 56; ++i) pal[static_cast<size_t>(i)] = Libro.Colore(i);
  const size_t n = Voluti.size();
  std::vector<int> match(n, 0);
  std::vector<int32_t> dist(n, Precisione_Colore);
  int libero = 57;
  for (size_t j = 0; j < n; ++j) {
    // Each pass compares every wanted colour with the whole palette again. A colour placed into
    // the palette for an earlier j can therefore serve a later colour. A slot is only kept while
    // the distance stays below Precisione_Colore.
    for (int i = 1; i <= 56; ++i) {
      for (size_t k = 0; k < n; ++k) {
        const int32_t d = Distanza_Colore(Voluti[k], pal[static_cast<size_t>(i)]);
        if (d < dist[k]) {
          match[k] = i;
          dist[k] = d;
        }
      }
    }
    // A colour with no near match overwrites the palette from slot 56 downward. If no slot is
    // left, its index stays 0.
    if (match[j] == 0 && libero > 1) {
      --libero;
      pal[static_cast<size_t>(libero)] = Voluti[j];
      Libro.Imposta_Colore(libero, Voluti[j]);
      match[j] = libero;
    }
  }
  return match;
}

void Formatta_XLS(xls::Libro& Libro, const Foglio_Esportato& F) {
  std::vector<int32_t> voluti(46);
  for (size_t j = 0; j < 8; ++j) voluti[j] = Colori[j];
  // Indices 8 and 9 hold the two border colours. Indices 10 to 45 hold the level pairs taken from
  // Colori_Livello[36..71].
  voluti[8] = Colore_Reale(static_cast<int32_t>(0x80000014));
  voluti[9] = Colore_Reale(static_cast<int32_t>(0x80000010));
  for (size_t j = 10; j < 46; ++j) voluti[j] = Colori_Livello[j + 26];
  const std::vector<int> M = Abbina_Tavolozza(Libro, voluti);

  const int n = F.n, base = F.Base, H = F.H, R = F.R;
  Libro.Font_Nome = Font_Nome;
  Libro.Font_Dimensione = Font_Dimensione;
  auto titolo = [&](int riga, int allineamento) {
    Libro.Unisci({riga, 2, riga, n + 1});
    Libro.Formatta({riga, 2, riga, n + 1}, [&](Formato& f) {
      f.Colore_Font = M[0];
      f.Grassetto = true;
      f.Allineamento = allineamento;
      f.Formato_Numero = "@";
    });
  };
  auto pieno = [&](const Zona& z, int fore, int back, int allineamento) {
    Libro.Formatta(z, [&](Formato& f) {
      f.Colore_Font = fore;
      f.Colore_Sfondo = back;
      f.Pieno = true;
      if (allineamento) {
        f.Allineamento = allineamento;
        f.Formato_Numero = "@";
      }
    });
  };
  // Bottom and right edges take M[9], and every other edge drawn takes M[8].
  auto bordi = [&](const Zona& z, int ultimo) {
    for (int b = xls::xlEdgeLeft; b <= ultimo; ++b)
      Libro.Bordo(z, b, b == xls::xlEdgeBottom || b == xls::xlEdgeRight ? M[9] : M[8]);
  };

  titolo(2, xls::xlLeft);
  if (F.r > 0) {
    titolo(4, xls::xlCenter);
    Libro.Unisci({5, 3, 5, n + 1});
    pieno({5, 2, 5, n + 1}, M[4], M[5], xls::xlLeft);
    Riga_Alternata = true;
    // Filter rows alternate between the pairs 0/1 and 2/3. With F.r = 3, rows 6, 7 and 8 take 0/1,
    // 2/3 and 0/1.
    for (int f = 6; f <= F.r + 5; ++f) {
      Libro.Unisci({f, 3, f, n + 1});
      pieno({f, 2, f, n + 1}, Riga_Alternata ? M[0] : M[2], Riga_Alternata ? M[1] : M[3], xls::xlLeft);
      Riga_Alternata = !Riga_Alternata;
    }
    bordi({6, 2, F.r + 5, n + 1}, xls::xlInsideHorizontal);
    bordi({5, 2, 5, n + 1}, xls::xlInsideVertical);
  }
  titolo(base, xls::xlCenter);
  if (H > 0) pieno({base + 1, 2, base + H, n + 1}, M[4], M[5], xls::xlLeft);
  if (R > 0) {
    for (int i = 1; i <= n; ++i) {
      const auto c = static_cast<size_t>(F.Colonne[static_cast<size_t>(i - 1)]);
      Libro.Formatta({base + H + 1, i + 1, base + H + R, i + 1}, [&](Formato& f) {
        f.Allineamento = Col_Tipo[c] == 0 ? xls::xlRight : xls::xlLeft;
        f.Formato_Numero = Col_Tipo[c] == 0 ? Col_Formato[c] : "@";
      });
    }
  }
  // The flag is reset because the filter loop left it changed, and Slot_Riga reads it for each
  // plain row.
  Riga_Alternata = true;
  for (int g = base + H + 1; g <= base + H + R; ++g) {
    if (Libro.Ogni_Riga) Libro.Ogni_Riga();
    // Column 1 still holds the staging row code at this point.
    const int s = Slot_Riga(Libro.Testo(g, 1));
    Libro.Formatta({g, 2, g, n + 1}, [&](Formato& f) {
      f.Pieno = true;
      // A slot past the table (a level digit 0 on a subtotal) leaves the colours unset.
      if (s >= 0 && s + 1 < static_cast<int>(M.size())) {
        f.Colore_Font = M[static_cast<size_t>(s)];
        f.Colore_Sfondo = M[static_cast<size_t>(s + 1)];
      }
    });
    Riga_Alternata = !Riga_Alternata;
  }
  if (R > 0) bordi({base + 1, 2, base + H + R, n + 1}, xls::xlInsideHorizontal);
  else if (H > 0) bordi({base + 1, 2, base + H, n + 1}, xls::xlInsideVertical);

  // Every row and column above is addressed before these deletions. Row 1 is the staging file's
  // column-format line. Widths are fitted while the code column still exists, and that column is
  // removed last.
  Libro.Elimina_Riga_1();
  Libro.Adatta_Colonne();
  Libro.Elimina_Colonna_A();
}

}  // namespace kyx
