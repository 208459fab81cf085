// The column geometry of the print run: the measuring pass over all rows, the edges from the
// print widths or the measured ones, and the fitting options "Adatta", "Allinea X" and
// "Adatta Font".
#include <algorithm>
#include <cmath>

#include "common/modello.h"
#include "common/stato.h"
#include "common/testo_valore.h"
#include "engine/pompa_righe.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"
#include "print/stampa_interno.h"
#include "print/stampanti.h"
#include "print/stato_stampa.h"

namespace kyx::stampa {

namespace {

int32_t Twips_Interi(double v) {
  const double r = vb::RoundHalfEven(v);
  return std::isfinite(r) && std::fabs(r) < 2e9 ? static_cast<int32_t>(r) : 0;
}

}  // namespace

std::string Testo_Cella(int Colonna, const data::Value& Valore) {
  const size_t c = static_cast<size_t>(Colonna);
  if (Valore.is_null()) return "";
  if (Col_Tipo[c] != 0) return vb::RTrim(Valore.AsText());
  // The text the grid shows: an exact decimal keeps every digit.
  return vb::Trim(Testo_Valore(Valore, Col_Formato[c]));
}

bool Valore_In_Bianco(int Colonna, char Tipo) {
  const size_t k = static_cast<size_t>(Colonna);
  return Col_Tipo[k] == 0 && Modo_Griglia == 3 && (Tipo == '1' || (Col_Totale[k] == 1 && Tipo != '2'));
}

bool Riga_Grassetto(char Tipo) { return Modo_Griglia == 3 && (Tipo == '1' || Tipo == '3' || Tipo == '4'); }

std::array<int32_t, 257> Misura_Colonne(Pompa_Righe& Pompa, Numeri_Larghi* Larghi) {
  std::array<int32_t, 257> Larghezza{};
  // The widths in dots of the widest numbers kept, in the data font and in bold.
  std::array<int32_t, 257> Dati{}, Grassetto{};
  const int Ultima = Numero_Colonne;
  if (Rs_Griglia->MoveFirst().ok()) {
    int64_t Fatte = 0;
    while (!Rs_Griglia->AfterLast()) {
      if ((++Fatte & 127) == 0) Pompa.Righe(Fatte);
      const data::Value& v0 = Rs_Griglia->Field(0);
      const std::string Chiave = v0.is_null() ? std::string() : v0.AsText();
      const char Tipo = Modo_Griglia == 3 && Chiave.size() > 6 ? Chiave[6] : ' ';
      const bool In_Grassetto = Larghi && Riga_Grassetto(Tipo);
      for (int i = 0; i <= Ultima; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (Col_Visibile[k] != 2) continue;
        const std::string Testo = Testo_Cella(i, Rs_Griglia->Field(i));
        const int32_t Punti = Stampanti_Larghezza_Testo(Stampa_DC, Testo);
        const int32_t w = Twips_Interi(Punti * static_cast<double>(Stampanti_Twip_Punto_X) + 2.0 * Stampa_Margine_Cella);
        if (w > Larghezza[k]) Larghezza[k] = w;
        // The numbers as the rows print them: a row printed bold is measured in bold.
        if (!Larghi || Col_Tipo[k] != 0 || Valore_In_Bianco(i, Tipo)) continue;
        int32_t g = Punti;
        if (In_Grassetto) {
          Stampanti_Seleziona(Stampa_DC, Stampa_Font_Grassetto);
          g = Stampanti_Larghezza_Testo(Stampa_DC, Testo);
          Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
        }
        int32_t& Finora = In_Grassetto ? Grassetto[k] : Dati[k];
        if (g > Finora) {
          Finora = g;
          (In_Grassetto ? Larghi->Grassetto : Larghi->Dati)[k] = Testo;
        }
      }
      if (!Rs_Griglia->MoveNext().ok()) break;
    }
  }
  return Larghezza;
}

namespace {

// The width in dots of the wider of column k's numbers, each in its font.
int32_t Punti_Numeri(const Numeri_Larghi& Larghi, size_t k) {
  int32_t w = 0;
  if (!Larghi.Dati[k].empty()) {
    Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
    w = std::max(w, Stampanti_Larghezza_Testo(Stampa_DC, Larghi.Dati[k]));
  }
  if (!Larghi.Grassetto[k].empty()) {
    Stampanti_Seleziona(Stampa_DC, Stampa_Font_Grassetto);
    w = std::max(w, Stampanti_Larghezza_Testo(Stampa_DC, Larghi.Grassetto[k]));
  }
  Stampanti_Seleziona(Stampa_DC, Stampa_Font_Dati);
  return w;
}

}  // namespace

std::array<int32_t, 257> Larghezze_Numeri(const Numeri_Larghi& Larghi) {
  std::array<int32_t, 257> Minima{};
  for (int i = 0; i <= Numero_Colonne; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (Col_Visibile[k] != 2 || Col_Tipo[k] != 0) continue;
    const int32_t w = Punti_Numeri(Larghi, k);
    // A dot more than the text: its width in twips is rounded, and so are the cell's edges.
    if (w > 0) Minima[k] = Twips_Interi((w + 1) * static_cast<double>(Stampanti_Twip_Punto_X) + 2.0 * Stampa_Margine_Cella);
  }
  return Minima;
}

void Numeri_Interi(const Numeri_Larghi& Larghi, const std::string& Font) {
  const auto Tagliato = [&] {
    for (int i = 0; i <= Numero_Colonne; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (Col_Visibile[k] != 2 || Col_Tipo[k] != 0) continue;
      // The text is drawn inside the cell's inner margins, and cut at them.
      const int32_t Spazio = Stampanti_Punto_X(X_Colonna[k + 1] - Stampa_Margine_Cella) -
                             Stampanti_Punto_X(X_Colonna[k] + Stampa_Margine_Cella);
      if (Punti_Numeri(Larghi, k) > Spazio) return true;
    }
    return false;
  };
  for (double Dimensione = Dimensione_Font_Dati(); Dimensione > 1 && Tagliato();) {
    Dimensione = std::max(1.0, Dimensione - 1);
    Stampanti_Elimina_Oggetto(Stampa_Font_Dati);
    Stampanti_Elimina_Oggetto(Stampa_Font_Grassetto);
    Crea_Font_Dati(Font, Dimensione, true);
    Calcola_Altezza_Riga();
  }
}

void Calcola_Bordi(const std::array<int32_t, 257>& Larghezza_Misurata, const std::array<int32_t, 257>& Minima) {
  const int N = Numero_Colonne;
  const int32_t Sinistro = Stampa_Margini[0];
  const int32_t Destro = Stampa_Margini[1];
  X_Colonna = {};
  X_Colonna[0] = Sinistro;
  for (int i = 0; i <= N; ++i) {
    const size_t k = static_cast<size_t>(i);
    const bool Stampata = Col_Visibile[k] == 2;
    const int32_t w =
        !Stampata ? 0 : std::max(Stampa_Adatta_Colonne ? Larghezza_Misurata[k] : int32_t{Col_Larghezza_Stampa[k]}, Minima[k]);
    X_Colonna[k + 1] = X_Colonna[k] + w;
  }

  if (Stampa_Adatta) {
    const double W = static_cast<double>(Stampanti_Larghezza) - Sinistro - Destro;
    const int32_t Tabella = X_Colonna[static_cast<size_t>(N + 1)] - X_Colonna[0];
    // A table without width (no printed column) has nothing to scale; its right edge still
    // goes to the right margin.
    if (Tabella != 0) {
      const double Rapporto = W / Tabella;
      for (int i = 1; i <= N; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (X_Colonna[k] > Sinistro) X_Colonna[k] = Twips_Interi((X_Colonna[k] - X_Colonna[0]) * Rapporto + Sinistro);
      }
    }
    X_Colonna[0] = Sinistro;
    X_Colonna[static_cast<size_t>(N + 1)] = Stampanti_Larghezza - Destro;
  }

  if (Stampa_Allinea_X) {
    const int32_t Avanzo = Stampanti_Larghezza - Destro - X_Colonna[static_cast<size_t>(N + 1)];
    if (Avanzo > 0) {
      const int32_t Meta = Twips_Interi(Avanzo / 2.0);
      for (int i = 0; i <= N + 1; ++i) X_Colonna[static_cast<size_t>(i)] += Meta;
    }
  }
}

void Adatta_Font(const std::array<int32_t, 257>& Larghezza_Misurata, const std::string& Font, double Dimensione) {
  double r = 99999;
  for (int i = 0; i <= Numero_Colonne; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (Col_Visibile[k] != 2 || Larghezza_Misurata[k] == 0) continue;
    const double q = static_cast<double>(X_Colonna[k + 1] - X_Colonna[k]) / Larghezza_Misurata[k];
    if (q < r) r = q;
  }
  // A size outside 0 .. 255 (no printed column leaves the ratio at 99999) keeps the fonts as
  // they are.
  const double Nuova = vb::RoundHalfEven(Dimensione * r);
  if (!std::isfinite(Nuova) || Nuova < 0 || Nuova > 255) return;
  double Dimensione_Nuova = Nuova;
  if (Dimensione_Nuova > Stampa_Font_Max) Dimensione_Nuova = Stampa_Font_Max;
  Stampanti_Elimina_Oggetto(Stampa_Font_Dati);
  Stampanti_Elimina_Oggetto(Stampa_Font_Grassetto);
  Crea_Font_Dati(Font, Dimensione_Nuova, true);
  Calcola_Altezza_Riga();
}

}  // namespace kyx::stampa
