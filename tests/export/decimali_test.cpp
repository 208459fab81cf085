// Every digit of an exact decimal reaches the text file and the web page: the largest amount of
// 17 digits, neighbours of 2^53 thousandths that one double stands for, a total of 18 digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/esporta_htm.h"
#include "export/esporta_txt.h"
#include "tests/export/ambiente_esporta.h"
#include "tests/support/importi_esatti.h"

namespace kyx::test {
namespace {

using Decimali = AmbienteEsporta;

// The words of a line, split at runs of blanks.
std::vector<std::string> Parole(const std::string& riga) {
  std::vector<std::string> out;
  size_t i = 0;
  while ((i = riga.find_first_not_of(' ', i)) != std::string::npos) {
    const size_t fine = std::min(riga.find(' ', i), riga.size());
    out.push_back(riga.substr(i, fine - i));
    i = fine;
  }
  return out;
}

TEST_F(Decimali, TheTextFileAndTheWebPageShowEveryDigit) {
  Risultato_Importi();
  std::string txt = dir.file("importi.txt"), htm = dir.file("importi.htm");
  Esporta_TXT(txt);
  Esporta_HTM(htm);
  std::vector<std::vector<std::string>> righe;
  for (const std::string& r : Righe_File(dir.read("importi.txt"))) righe.push_back(Parole(r));
  const std::vector<std::string> pagina = Leggi_Pagina(htm);
  for (int i = 0; i < kNumero_Importi; ++i) {
    const Importo_Esatto& k = kImporti_Esatti[i];
    SCOPED_TRACE(k.esatto);
    const std::vector<std::string> attesa = {Nome_Importo(i), k.testo};
    EXPECT_NE(std::find(righe.begin(), righe.end(), attesa), righe.end()) << "the text file's line";
    const std::string cella = "||" + Nome_Importo(i) + " ^ ";
    const auto riga = std::find_if(pagina.begin(), pagina.end(),
                                   [&](const std::string& r) { return r.find(cella) != std::string::npos; });
    ASSERT_NE(riga, pagina.end());
    EXPECT_EQ(riga->substr(riga->rfind("||") + 2), k.testo) << *riga;
  }
}

}  // namespace
}  // namespace kyx::test
