// The column header of the printed grid: each heading in its column with its words whole. Every
// "|" of a heading starts a new line, and a piece wider than its column is broken between words
// over further lines; the header is as many lines high as the longest heading needs (never less
// than the headings' own lines). A word wider than its column on its own is printed in a smaller
// size of the data font, so that it is never cut nor pushed off the cell's left edge.
#include <algorithm>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"
#include "print/stampa_documento.h"
#include "print/stampa_interno.h"
#include "print/stampanti.h"
#include "print/stato_stampa.h"

namespace kyx {

namespace {

// A heading laid out for its column: its lines, and the font it takes (0 = the data font).
struct Titolo {
  std::vector<std::string> Righe;
  int32_t Font = 0;
};

std::vector<std::string> Parole(const std::string& Pezzo) {
  std::vector<std::string> out;
  std::string p;
  for (char c : Pezzo) {
    if (c == ' ') {
      if (!p.empty()) out.push_back(p);
      p.clear();
    } else {
      p += c;
    }
  }
  if (!p.empty()) out.push_back(p);
  return out;
}

int32_t Larghezza(const std::string& Testo) { return Stampanti_Larghezza_Testo(Stampa_DC, Testo); }

// The lines of a heading in a column Spazio dots wide, with the font selected now: each "|" piece
// from a new line, its words put on a line while they fit. The widest single word goes to
// Parola_Max.
std::vector<std::string> Dividi(const std::string& Intestazione, int32_t Spazio, int32_t& Parola_Max) {
  std::vector<std::string> Righe;
  Parola_Max = 0;
  size_t Inizio = 0;
  while (true) {
    const size_t Fine = Intestazione.find('|', Inizio);
    const std::string Pezzo =
        Intestazione.substr(Inizio, Fine == std::string::npos ? std::string::npos : Fine - Inizio);
    std::string Riga;
    for (const std::string& p : Parole(Pezzo)) {
      Parola_Max = std::max(Parola_Max, Larghezza(p));
      if (Riga.empty()) {
        Riga = p;
      } else if (Larghezza(Riga + " " + p) <= Spazio) {
        Riga += " " + p;
      } else {
        Righe.push_back(Riga);
        Riga = p;
      }
    }
    Righe.push_back(Riga);
    if (Fine == std::string::npos) break;
    Inizio = Fine + 1;
  }
  return Righe;
}

// The room for text inside a column's cell, in dots, less a little for the rounding between the
// measure and the drawing.
int32_t Spazio_Colonna(size_t k) {
  const int32_t Dentro = Stampanti_Punto_X(X_Colonna[k + 1] - Stampa_Margine_Cella) -
                         Stampanti_Punto_X(X_Colonna[k] + Stampa_Margine_Cella);
  return Dentro - std::max(1, Dentro / 100);
}

Titolo Componi(size_t k) {
  const std::string Testo = vb::Trim(Col_Intestazione[k]);
  const int32_t Spazio = Spazio_Colonna(k);
  Titolo t;
  int32_t Parola_Max = 0;
  t.Righe = Dividi(Testo, Spazio, Parola_Max);
  // A word that does not fit its column alone: a smaller size, tried until the word fits.
  double Scala = 1.0;
  for (int Prova = 0; Parola_Max > Spazio && Spazio > 0 && Prova < 8; ++Prova) {
    Scala *= std::max(0.05, static_cast<double>(Spazio) / Parola_Max) * 0.98;
    if (t.Font) Stampanti_Elimina_Oggetto(t.Font);
    t.Font = stampa::Crea_Font_Dati_Ridotto(Scala);
    Stampanti_Seleziona(Stampa_DC, t.Font);
    t.Righe = Dividi(Testo, Spazio, Parola_Max);
    Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
  }
  return t;
}

}  // namespace

bool Stampa_Intestazione() {
  Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
  std::vector<Titolo> Titoli(static_cast<size_t>(std::max(0, Numero_Colonne + 1)));
  int Righe = Righe_Intestazione;
  for (int i = 0; i <= Numero_Colonne; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (Col_Visibile[k] != 2) continue;
    Titoli[k] = Componi(k);
    Righe = std::max(Righe, static_cast<int>(Titoli[k].Righe.size()));
  }
  const int32_t Altezza = Stampa_Altezza_Riga * Righe;
  for (int i = 0; i <= Numero_Colonne; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (Col_Visibile[k] != 2) continue;
    const Titolo& t = Titoli[k];
    if (Stampa_Pagina_Attiva) {
      if (i == Colonna_Ordinamento) Stampanti_Freccia(Stampa_DC, X_Colonna[k], Stampa_Y, Verso_Ordinamento);
      std::string Testo;
      for (size_t r = 0; r < t.Righe.size(); ++r) Testo += (r > 0 ? "\r\n" : "") + t.Righe[r];
      const int32_t Formato = Col_Allineamento[k] == 7 ? 18 : Col_Allineamento[k] == 4 ? 17 : 16;
      if (t.Font) Stampanti_Seleziona(Stampa_DC, t.Font);
      Stampanti_Cella(Stampa_DC, Testo, X_Colonna[k], Stampa_Y, X_Colonna[k + 1], Stampa_Y + Altezza, Formato,
                      Stampa_Margine_Cella, true, true, true, true, Colori[16], Colori[17], true);
      if (t.Font) Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
    }
    if (t.Font) Stampanti_Elimina_Oggetto(t.Font);
  }
  Stampa_Y += Altezza;
  return true;
}

}  // namespace kyx
