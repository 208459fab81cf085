// Fuzz target: the delimited text a sheet is read from (Testo_Delimitato, Per_Campi, Leggi_Numero)
// and the sheet opened on it (Libro::Apri_Testo and its cells).
//
// Input: byte 0 picks the separator (% 5: ";", ",", tab, "|", blank), byte 1 the decimal
// separator (bit 0: "," else "."), byte 2 which of the first eight columns are fixed text (one bit
// each); the rest is the file.
//
// Besides the sanitizers' findings, an input fails when
// - the lines or the fields of a line are not those the rules give (worked out here apart: lines
//   end at LF, a CR before it is dropped; a field that starts with a double quote runs to the next
//   one and what follows it up to the separator is dropped);
// - a number is taken that the C library reads as another value, or digits alone are not taken;
// - the sheet opens but a cell shows another text than its field (a text field), or the sheet
//   refuses the file without saying why.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/xls/libro.h"
#include "platform/xls/testo_delimitato.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("delimited_text_fuzz", testo); }

struct Campo {
  std::string_view testo;
  bool citato = false;
};

std::vector<std::string_view> Linee(std::string_view file) {
  std::vector<std::string_view> out;
  while (!file.empty()) {
    const size_t nl = file.find('\n');
    std::string_view l = file.substr(0, nl);
    file.remove_prefix(nl == std::string_view::npos ? file.size() : nl + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
  }
  return out;
}

std::vector<Campo> Campi(std::string_view l, char sep) {
  std::vector<Campo> out;
  for (size_t p = 0;;) {
    size_t dopo;
    if (p < l.size() && l[p] == '"') {
      const size_t chiude = l.find('"', p + 1);
      out.push_back({l.substr(p + 1, chiude == std::string_view::npos ? std::string_view::npos : chiude - p - 1), true});
      dopo = chiude == std::string_view::npos ? l.size() : chiude + 1;
    } else {
      const size_t s = l.find(sep, p);
      out.push_back({l.substr(p, s == std::string_view::npos ? std::string_view::npos : s - p), false});
      dopo = s == std::string_view::npos ? l.size() : s;
    }
    const size_t s = l.find(sep, dopo);
    if (s == std::string_view::npos) return out;
    p = s + 1;
  }
}

void Numero(std::string_view t, char decimale) {
  double v = 0;
  const bool preso = kyx::xls::Leggi_Numero(t, decimale, v);
  const bool cifre = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (cifre && !preso) Guasto("digits alone are not taken as a number");
  if (!preso) return;
  std::string c;
  for (const char ch : t) {
    if (ch == decimale) c += '.';
    else if (ch != (decimale == ',' ? '.' : ',')) c += ch;
  }
  if (std::strtod(c.c_str(), nullptr) != v) Guasto("a number taken as another value than the C library reads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  static const char kSeparatori[] = {';', ',', '\t', '|', ' '};
  const char sep = kSeparatori[data[0] % 5];
  const char decimale = (data[1] & 1) != 0 ? ',' : '.';
  std::vector<int> tipi(8, 1);
  for (int k = 0; k < 8; ++k)
    if ((data[2] >> k) & 1) tipi[static_cast<size_t>(k)] = 2;
  const std::string_view file(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string path = kyx::fuzz::Put_File("foglio.txt", file);

  const std::vector<std::string_view> linee = Linee(file);
  kyx::xls::Testo_Delimitato t;
  std::string errore;
  if (!t.Apri(path, errore, [](size_t, std::string_view) { return true; })) Guasto("the text file does not open");
  if (t.Linee() != linee.size()) Guasto("another count of lines than the rules give");
  for (size_t i = 0; i < linee.size(); ++i) {
    if (t.Linea(i) != linee[i]) Guasto("a line other than the rules give");
    const std::vector<Campo> attesi = Campi(linee[i], sep);
    size_t k = 0;
    kyx::xls::Per_Campi(t.Linea(i), sep, [&](int n, std::string_view testo, bool citato) {
      if (static_cast<size_t>(n) != k || k >= attesi.size() || testo != attesi[k].testo || citato != attesi[k].citato)
        Guasto("a field other than the rules give");
      Numero(testo, decimale);
      ++k;
      return true;
    });
    if (k != attesi.size()) Guasto("another count of fields than the rules give");
  }
  t.Chiudi();

  kyx::xls::Libro libro;
  if (!libro.Apri_Testo(path, sep, decimale, tipi, errore)) {
    if (errore.empty()) Guasto("the sheet refuses the file without saying why");
    return 0;
  }
  for (size_t i = 0; i < std::min<size_t>(linee.size(), 32); ++i) {
    const std::vector<Campo> campi = Campi(linee[i], sep);
    for (size_t k = 0; k < std::min<size_t>(campi.size(), 16); ++k) {
      const Campo& c = campi[k];
      const std::string mostrato = libro.Testo(static_cast<int>(i + 1), static_cast<int>(k + 1));
      double v;
      const bool numero = !c.citato && !(k < tipi.size() && tipi[k] == 2) && kyx::xls::Leggi_Numero(c.testo, decimale, v);
      if (!numero && mostrato != c.testo.substr(0, 0xFFFF)) Guasto("a cell shows another text than its field");
    }
  }
  return 0;
}
