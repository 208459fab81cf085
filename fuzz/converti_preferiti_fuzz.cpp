// Fuzz target: the upgrade of layout files of the old positional form (Converti_Preferiti) on a
// folder holding the input as its one layout file, KYX_E_000001_2.DAT.
//
// Besides the sanitizers' findings, an input fails when the folder afterwards holds anything but
// that file (a work file left behind), or the file is neither the input as it was nor a whole
// file of the keyed form: "[Q-KRE]" first, every line a ten-character key ending in "=" and its
// value, the last one the closing parameter key, which the layout reader reads back with the
// title and date of the old file; a value the reader refuses must be one the old file held (the
// upgrade passes values on as they stand, and never makes one of its own unreadable).
//
// With KYX_FUZZ_SEMI set to a folder, the harness writes its seeds there instead (fuzz/semi.sh):
// old files of every part the upgrade reads (columns with old conditions, filters of each
// operator, levels), cut, and with counts and ranges bent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch.h"
#include "layouts/file_layout.h"
#include "layouts/manutenzione.h"
#include "platform/files/files.h"

namespace {

[[noreturn]] void Guasto(const std::string& Testo) { kyx::fuzz::Fail_Input("converti_preferiti_fuzz", Testo); }

std::vector<std::string> Righe(std::string_view byte) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < byte.size()) {
    std::size_t f = byte.find('\n', i);
    if (f == std::string_view::npos) f = byte.size();
    std::string x(byte.substr(i, f - i));
    if (!x.empty() && x.back() == '\r') x.pop_back();
    r.push_back(std::move(x));
    i = f + 1;
  }
  return r;
}

const std::string& Cartella() {
  static const std::string c = kyx::fuzz::Scratch_Folder() + "PREFERITI/";
  return c;
}

// ---- Seeds ------------------------------------------------------------------------------------

// An old positional file: ten header lines, one unused, the levels and the visible levels; per
// column thirteen fields, two unused, the total, the old condition and one unused; the filter count
// and a key, an operator and a list per filter; four lines for each of the nine levels.
struct Vecchio {
  std::vector<std::string> Testa = {"Vendite per zona", "[Link]", "Vendite per zona ", "01/02/2014 10:00:00", "A001K002L003",
                                    "2014", "3", "1", "2", "ASC", "?", "2", "1"};
  std::vector<std::vector<std::string>> Colonne;
  std::vector<std::string> Filtri;  // three lines each
  std::string Testo() const {
    std::vector<std::string> r = Testa;
    for (const auto& c : Colonne) r.insert(r.end(), c.begin(), c.end());
    r.push_back(std::to_string(Filtri.size() / 3));
    r.insert(r.end(), Filtri.begin(), Filtri.end());
    for (int i = 1; i <= 9; ++i)
      r.insert(r.end(), {i <= 2 ? "00" + std::to_string(i) : "-001", i <= 2 ? "Livello " + std::to_string(i) : "",
                         i == 1 ? "003" : "-001", i == 1 ? "Mese" : ""});
    std::string t;
    for (const std::string& x : r) t += x + "\r\n";
    return t;
  }
};

std::vector<std::string> Colonna(int c, const std::string& condizione) {
  return {"Colonna " + std::to_string(c), "1", "1500", "1500", "1", std::to_string(c), std::to_string(c), "-1",
          c == 3 ? "C_001+C_002" : "", std::to_string(c == 3 ? 3 : 7), "0", "", "#,##0", "x", "y", "1", condizione, "z"};
}

void Semi(const std::string& cartella) {
  Vecchio v;
  v.Colonne = {Colonna(1, "k_001 = 'A','B' and k_002 in ('C')"), Colonna(2, "k_003 not in ('X') and k_001 <> 'Q'"),
               Colonna(3, "")};
  v.Filtri = {"1", "=", "A,B,C", "2", "N", "Z", "3", "R", "10,20", "4", "=", ""};
  const std::string intero = v.Testo();
  kyx::fuzz::Put_Seed(cartella, "vecchio", intero);
  // Cut at a line of each part and inside a line.
  const std::vector<std::string> r = Righe(intero);
  for (const std::size_t n : {std::size_t{5}, std::size_t{13}, std::size_t{40}, std::size_t{68}, r.size() - 1}) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += r[i] + "\r\n";
    kyx::fuzz::Put_Seed(cartella, "tagliato_" + std::to_string(n), t);
  }
  kyx::fuzz::Put_Seed(cartella, "tagliato_riga", intero.substr(0, intero.size() / 2));
  // Counts bent: more columns than lines, a count no Double holds, a fraction, a negative count,
  // the most columns; a range of one value; lines ended by LF alone.
  for (const auto& [nome, conta] : {std::pair{"colonne_troppe", "9"}, std::pair{"colonne_1E999", "1E999"},
                                    std::pair{"colonne_frazione", "2.7"}, std::pair{"colonne_negative", "-1"},
                                    std::pair{"colonne_255", "255"}}) {
    Vecchio b = v;
    b.Testa[6] = conta;
    kyx::fuzz::Put_Seed(cartella, nome, b.Testo());
  }
  Vecchio intervallo = v;
  intervallo.Filtri = {"3", "R", "10"};
  kyx::fuzz::Put_Seed(cartella, "intervallo_corto", intervallo.Testo());
  Vecchio numeri = v;
  numeri.Testa[5] = "99999999999";
  numeri.Colonne[0][1] = "garbage";
  kyx::fuzz::Put_Seed(cartella, "numeri_illeggibili", numeri.Testo());
  std::string lf = intero;
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  kyx::fuzz::Put_Seed(cartella, "solo_lf", lf);
  kyx::fuzz::Put_Seed(cartella, "a_chiavi", "[Q-KRE]\r\n_CMax____=000\r\nPA_9____V=\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return kyx::fuzz::Seeds_On_Request(Semi); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronta = kyx::files::make_folder(Cartella());
  (void)pronta;
  const std::string vecchio(reinterpret_cast<const char*>(data), size);
  const std::string file = Cartella() + "KYX_E_000001_2.DAT";
  for (const std::string& f : kyx::files::list_files(Cartella(), "*")) kyx::files::remove_file(Cartella() + f);
  if (!kyx::files::write_file_atomic(file, vecchio)) Guasto("the input cannot be written");

  kyx::Converti_Preferiti(kyx::fuzz::Scratch_Folder() + "PREFERITI\\");

  const std::vector<std::string> nomi = kyx::files::list_files(Cartella(), "*");
  if (nomi != std::vector<std::string>{"KYX_E_000001_2.DAT"}) {
    std::string t;
    for (const auto& n : nomi) t += " " + n;
    Guasto("the folder holds" + t);
  }
  std::string nuovo;
  if (!kyx::files::read_file(file, nuovo)) Guasto("the file cannot be read back");
  if (nuovo == vecchio) return 0;

  // A whole keyed file.
  const std::vector<std::string> r = Righe(nuovo);
  if (nuovo.rfind("[Q-KRE]\r\n", 0) != 0 || nuovo.size() < 12 || nuovo.compare(nuovo.size() - 12, 12, "PA_9____V=\r\n") != 0)
    Guasto("the upgraded file is not whole");
  for (std::size_t i = 1; i < r.size(); ++i)
    if (r[i].size() < 10 || r[i][9] != '=')
      Guasto("line " + std::to_string(i + 1) + " of the upgraded file has no key");

  // Read back: the old title and date; a value refused only when the old file held it.
  static kyx::Contenuto_Layout contenuto;
  std::string motivo;
  const std::vector<std::string> v = Righe(vecchio);
  if (kyx::Leggi_Contenuto_Layout(nuovo, contenuto, motivo)) {
    if (v.size() < 4 || contenuto.Titolo != v[0] + "  " + v[3]) Guasto("the upgraded file reads back another title");
    return 0;
  }
  if (motivo == "il file contiene dati non di testo" && vecchio.find('\0') != std::string::npos) return 0;
  const std::string prefisso = "il valore di ";
  if (motivo.rfind(prefisso, 0) == 0) {
    const std::string chiave = motivo.substr(prefisso.size(), motivo.find(' ', prefisso.size()) - prefisso.size()) + "=";
    for (const std::string& x : r)
      if (x.rfind(chiave, 0) == 0)
        for (const std::string& y : v)
          if (y == x.substr(10)) return 0;
  }
  Guasto("the layout reader refuses the upgraded file: " + motivo);
}
