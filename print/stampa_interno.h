#pragma once
// Steps of the print run shared by its files: the column geometry, the filter table and the rows.
#include <array>
#include <cstdint>
#include <string>

#include "platform/data/value.h"

namespace kyx {
class Pompa_Righe;
}

namespace kyx::stampa {

// The widest number of each printed value column as the rows print it: in the data font, and in
// the bold font on the rows printed bold (the heads, subtotals and grand total of a result).
struct Numeri_Larghi {
  std::array<std::string, 257> Dati, Grassetto;
};

// The widest cell of every printed column measured in the data font, in twips (0 = not
// measured); walks Rs_Griglia from its first row to its end, counting its rows on `Pompa` (the
// first of the run's two passes over the rows). With `Larghi`, the widest numbers too.
std::array<int32_t, 257> Misura_Colonne(Pompa_Righe& Pompa, Numeri_Larghi* Larghi = nullptr);
// The width in twips that each printed value column needs for its widest numbers in the fonts
// selected now, with the cell's two inner margins (0 for the other columns).
std::array<int32_t, 257> Larghezze_Numeri(const Numeri_Larghi& Larghi);
// X_Colonna from the print widths or the measured ones, each value column at least as wide as
// `Minima` (its numbers: a number is never cut), then fitted to the page width ("Adatta") and
// centred ("Allinea X").
void Calcola_Bordi(const std::array<int32_t, 257>& Larghezza_Misurata, const std::array<int32_t, 257>& Minima = {});
// Once the columns are fitted to the page (result mode): while some number is wider than its
// column, the data fonts one size smaller (then the line heights again), down to size 1.
void Numeri_Interi(const Numeri_Larghi& Larghi, const std::string& Font);
// Shrinks or grows the data fonts so that the widest measured cell fits its column (result mode,
// "Adatta Font"), then the line heights again. Dimensione is the layout's font size.
void Adatta_Font(const std::array<int32_t, 257>& Larghezza_Misurata, const std::string& Font, double Dimensione);
// Creates the cell fonts of the given face and size (and the bold one when Grassetto).
void Crea_Font_Dati(const std::string& Font, double Dimensione, bool Grassetto);
// The size Crea_Font_Dati created the cell fonts in last.
double Dimensione_Font_Dati();
// A font of the data font's face at Scala times its height (at least one dot), for a heading
// whose longest word is wider than its column. The caller deletes it.
int32_t Crea_Font_Dati_Ridotto(double Scala);
// Selects the data font and computes the three line heights from its metrics.
void Calcola_Altezza_Riga();

// The table of the active filters (result mode).
void Stampa_Filtro();
// The column header and the rows of the grid; `Pompa` counts the pages (the rows of the second
// pass move its progress bar).
void Stampa_Righe(Pompa_Righe& Pompa);

// The text of a cell: a text column's value without trailing blanks, a value column's value
// through its format mask, trimmed.
std::string Testo_Cella(int Colonna, const data::Value& Valore);
// Whether a value column's cell is printed blank on a row of kind Tipo (the 7th character of its
// key in result mode, else " "): on head rows, and on any row but a detail where the column's
// total kind shows nothing.
bool Valore_In_Bianco(int Colonna, char Tipo);
// Whether a row of kind Tipo is printed in the bold font (the heads, subtotals and grand total of
// a result).
bool Riga_Grassetto(char Tipo);
// Bottom limit of a page in twips.
int32_t Limite_Basso();

}  // namespace kyx::stampa
