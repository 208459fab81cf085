#pragma once
// Small shared operations used all over the program: text of a database value, a minimum, colour
// conversions, the count of header lines of the result columns and the write test of a folder.
#include <cstdint>
#include <string>
#include <string_view>

namespace kyx {

// The name a save dialog proposes for a result titled `Titolo`: the title without its blanks at
// either end, each character a Windows file name cannot hold (\ / : * ? < > |) turned into "-".
std::string Nome_File_Proposto(std::string_view Titolo);

// A database value as text without trailing blanks; an empty result becomes one blank " ", so
// that a grid cell or a tree node never gets an empty text. Numbers are written as BASIC turns
// them into text (the locale's decimal separator). A Null value counts as empty text.
std::string Testo_Non_Vuoto(std::string_view Valore);
std::string Testo_Non_Vuoto(double Valore);
std::string Testo_Non_Vuoto(int64_t Valore);
inline std::string Testo_Non_Vuoto(int32_t Valore) { return Testo_Non_Vuoto(int64_t{Valore}); }
inline std::string Testo_Non_Vuoto(const char* Valore) {
  return Testo_Non_Vuoto(std::string_view(Valore ? Valore : ""));
}
inline std::string Testo_Non_Vuoto(std::nullptr_t) { return " "; }

int16_t Minimo(int16_t A, int16_t B);

// The largest of the differences of the red, green and blue bytes of two RGB colours (0 .. 255).
int32_t Distanza_Colore(int32_t Colore1, int32_t Colore2);

// An OLE colour as RGB: a system colour (top bit set) is replaced by the current value of system
// colour (Colore And 31); any other value comes back unchanged.
int32_t Colore_Reale(int32_t Colore);

// The colour as six upper-case hexadecimal digits, red, green, blue ("FF0000" for pure red).
std::string Colore_Html(int32_t Colore);

// Righe_Intestazione := the largest number of lines ("|"-separated parts) among the headings
// Col_Intestazione(0 .. Numero_Colonne); at least 1.
void Conta_Righe_Intestazione();

// True when a probe file can be created, written, read back and deleted in the folder (a folder
// text ending with "\", in the system's form). The probe file is removed also when a step after
// its creation fails. `Disco_Pieno`, when given, tells a failure because the disk is full.
bool Verifica_Permessi_Cartella(const std::string& Cartella, bool* Disco_Pieno = nullptr);

// The message of a folder that takes no files: a full disk is told as such, since no change of
// permissions would help it.
std::string Testo_Cartella_Non_Scrivibile(const std::string& Cartella, bool Disco_Pieno);

// Why a file could not be written (the system's error number of the failed step), as a message
// says it after a colon: "il disco è pieno" for a full disk (files::disk_full), else "errore
// durante la scrittura del file".
std::string Motivo_Scrittura(int Errore);

// The sentence that closes the box of a file that could not be replaced, "Il file salvato prima
// resta com'era.", when a file of that name (a system text) is there, which the failed write left
// as it was; "" when there is none.
std::string Testo_File_Conservato(const std::string& File);

}  // namespace kyx
