// Fuzz target: the scrambled connection block of a profile as a settings file holds it
// (Decodifica_Parametri), and the way back (Codifica_Testo, Codifica_Parametri,
// Valore_Ini_Protetto).
//
// Input: any bytes, taken both as a stored scrambled value and as a text to scramble.
//
// Besides the sanitizers' findings, an input fails when
// - unscrambling gives other than one character per stored one, "¿" exactly for the stored
//   characters outside 32 .. 123, or a text that scrambles back to another value or check;
// - a scrambled text, written into a settings file as the program writes it and read back, is
//   not the same value, or does not unscramble to the text (with its check, when every
//   character had a scrambled form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/codifica_parametri.h"
#include "fuzz/scratch.h"
#include "platform/ini/ini_file.h"
#include "platform/text/cp1252.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("parametri_fuzz", testo); }

bool Codificabile(char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 123; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  bool tutti = true;
  for (const char c : input) tutti = tutti && Codificabile(c);

  // As a stored value.
  std::string testo, check;
  kyx::Decodifica_Parametri(testo, input, check);
  if (testo.size() != input.size()) Guasto("unscrambling gives other than one character per stored one");
  size_t fillers = 0, stranieri = 0;
  for (size_t i = 0; i < testo.size(); ++i) {
    if (!Codificabile(testo[i]) && testo[i] != kyx::text::kFiller)
      Guasto("unscrambling gives a character without a scrambled form");
    fillers += testo[i] == kyx::text::kFiller;
    stranieri += !Codificabile(input[i]);
  }
  if (fillers != stranieri) Guasto("the filler stands for other than the stored characters outside 32 .. 123");
  if (tutti) {
    std::string codificato, check2;
    if (!kyx::Codifica_Parametri(testo, codificato, check2) || codificato != input || check2 != check)
      Guasto("an unscrambled text scrambles back to another value or check");
  }

  // As a text to scramble and store.
  std::string codificato, check3;
  kyx::Codifica_Testo(input, codificato, check3);
  if (tutti) {
    std::string codificato2, check4;
    if (!kyx::Codifica_Parametri(input, codificato2, check4) || codificato2 != codificato || check4 != check3)
      Guasto("the two ways of scrambling a text differ");
  } else {
    std::string codificato2 = "x", check4 = "y";
    if (kyx::Codifica_Parametri(input, codificato2, check4) || !codificato2.empty() || !check4.empty())
      Guasto("a text with characters outside 32 .. 123 is scrambled");
  }
  // A settings read gives at most 254 characters: the program's blocks are 75 and 151.
  if (codificato.size() <= 252) {
    kyx::ini::IniFile ini(kyx::fuzz::Put_File("KYX.INI", ""));
    if (!ini.Write("Profilo", "Parametri", kyx::Valore_Ini_Protetto(codificato)))
      Guasto("the scrambled value cannot be written to a settings file");
    if (ini.Read("Profilo", "Parametri", "\x01") != codificato)
      Guasto("the scrambled value reads back otherwise from a settings file");
  }
  std::string indietro, check5;
  kyx::Decodifica_Parametri(indietro, codificato, check5);
  for (size_t i = 0; i < input.size(); ++i)
    if (indietro[i] != (Codificabile(input[i]) ? input[i] : kyx::text::kFiller))
      Guasto("a scrambled text unscrambles to another text");
  if (tutti && check5 != check3) Guasto("a scrambled text unscrambles with another check");
  return 0;
}
