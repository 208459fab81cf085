/*
 * Small helpers shared across the program: a file name proposed from a title, cell texts that are
 * never empty, colour distance and HTML form, the grid's header row count, and a write test for
 * folders with its messages. Verifica_Permessi_Cartella reports a full disk through Disco_Pieno,
 * which Testo_Cartella_Non_Scrivibile takes to choose its message. Conta_Righe_Intestazione reads
 * the model's Col_Intestazione and Numero_Colonne and stores its result in Righe_Intestazione.
 */
#include "common/utilita.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/modello.h"
#include "common/stato.h"
#include "platform/files/files.h"
#include "platform/host/system_colours.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"

namespace kyx {

std::string Nome_File_Proposto(std::string_view Titolo) {
  std::string Nome = vb::Trim(std::string(Titolo));
  for (char& c : Nome) {
    if (std::string_view("\\/:*?<>|").find(c) != std::string_view::npos) c = '-';
  }
  return Nome;
}

std::string Testo_Non_Vuoto(std::string_view Valore) {
  std::string t(text::rtrim_blanks(Valore));
  // A value that is empty or only blanks gives a single blank: "AB  " gives "AB", "   " gives " ".
  return t.empty() ? std::string(" ") : t;
}

// A number turns into text as BASIC's CStr does it: up to 15 significant digits, the exponent
// form for very large and very small values, the locale's decimal separator.
std::string Testo_Non_Vuoto(double Valore) {
  char buffer[40];
  // %.15G keeps 15 significant digits and writes an upper-case exponent: 0.1 + 0.2 gives "0.3",
  // 1e20 gives "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.15G", Valore);
  std::string t(buffer);
  for (char& c : t) {
    if (c == '.') c = vb::locale().decimal;
  }
  return Testo_Non_Vuoto(std::string_view(t));
}

std::string Testo_Non_Vuoto(int64_t Valore) { return Testo_Non_Vuoto(std::to_string(Valore)); }

int16_t Minimo(int16_t A, int16_t B) { return A < B ? A : B; }

// The distance is the largest difference among the three low bytes: 0x102030 against 0x102A30
// gives 10. Bits above the third byte are ignored.
int32_t Distanza_Colore(int32_t Colore1, int32_t Colore2) {
  int32_t massimo = 0;
  for (int spostamento : {0, 8, 16}) {
    const int32_t a = (Colore1 >> spostamento) & 0xFF;
    const int32_t b = (Colore2 >> spostamento) & 0xFF;
    massimo = std::max(massimo, std::abs(a - b));
  }
  return massimo;
}

int32_t Colore_Reale(int32_t Colore) {
  // A negative colour names a system colour by its low five bits: 0x8000000F gives index 15.
  if (Colore < 0) return static_cast<int32_t>(host::system_colour(Colore & 31));
  return Colore;
}

// The low byte is written first, so a colour stored as 0x0000FF gives "FF0000". No "#" is added.
std::string Colore_Html(int32_t Colore) {
  const uint32_t c = static_cast<uint32_t>(Colore_Reale(Colore));
  // Each byte is masked: a value with bits above the blue byte would otherwise give a blue part
  // of three or more digits and a malformed HTML colour.
  const unsigned parti[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
  static const char cifre[] = "0123456789ABCDEF";
  std::string html;
  for (unsigned parte : parti) {
    html += cifre[parte >> 4];
    html += cifre[parte & 0xF];
  }
  return html;
}

void Conta_Righe_Intestazione() {
  int32_t righe = 1;
  // The loop runs from 0 through Numero_Colonne inclusive, so Col_Intestazione needs
  // Numero_Colonne + 1 entries. Each "|" adds a header row: "Anno|Mese" needs 2.
  for (int i = 0; i <= Numero_Colonne; ++i) {
    const auto& t = Col_Intestazione[static_cast<size_t>(i)];
    righe = std::max<int32_t>(righe, 1 + static_cast<int32_t>(std::count(t.begin(), t.end(), '|')));
  }
  Righe_Intestazione = righe;
}

// Cartella is trimmed and the test file name is appended directly, so the folder must end with its
// separator. The result is true only when the line reads back unchanged and the file is then
// deleted.
bool Verifica_Permessi_Cartella(const std::string& Cartella, bool* Disco_Pieno) {
  if (Disco_Pieno) *Disco_Pieno = false;
  const std::string prova =
      files::native_path(std::string(text::trim_blanks(Cartella)) + "KYX_PERMESSO_.TXT");
  // The write is flushed at once, so that a full disk shows in errno here.
  const auto pieno = [&] {
    if (Disco_Pieno) *Disco_Pieno = files::disk_full(errno);
  };
  {
    // errno is cleared so that a value left over from earlier work is not taken for a full disk.
    errno = 0;
    std::ofstream out(prova, std::ios::binary | std::ios::trunc);
    if (!out) {
      pieno();
      return false;
    }
    out << "{prova}\r\n";
    out.flush();
    if (!out) pieno();
    out.close();
    if (!out) {
      // The close's errno is consulted only when the flush did not already find a full disk.
      if (Disco_Pieno && !*Disco_Pieno) pieno();
      files::remove_file(prova);
      return false;
    }
  }
  std::string riga;
  {
    std::ifstream in(prova, std::ios::binary);
    if (!in || !std::getline(in, riga)) {
      files::remove_file(prova);
      return false;
    }
  }
  // The file holds "\r\n"; getline stops at "\n" and leaves the "\r".
  if (!riga.empty() && riga.back() == '\r') riga.pop_back();
  const bool cancellato = files::remove_file(prova);
  return riga == "{prova}" && cancellato;
}

std::string Testo_Cartella_Non_Scrivibile(const std::string& Cartella, bool Disco_Pieno) {
  if (Disco_Pieno) return "La cartella " + Cartella + "\r" + "non pu\xF2 ricevere file: il disco \xE8 pieno. ";
  return "La cartella " + Cartella + "\r" + "non ha i permessi di lettura e scrittura. ";
}

std::string Motivo_Scrittura(int Errore) {
  return files::disk_full(Errore) ? "il disco \xE8 pieno" : "errore durante la scrittura del file";
}

std::string Testo_File_Conservato(const std::string& File) {
  // Gives "" when no file exists at File, so the sentence appears only when an earlier file is
  // still there.
  return files::file_exists(files::native_path(File)) ? "Il file salvato prima resta com'era." : "";
}

}  // namespace kyx
