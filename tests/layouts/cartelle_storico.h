#pragma once
// The history folder and the favourites folder of a test's program, under `sotto` of its
// temporary folder ("" for the folder itself), made on disk and named as the program names them:
// the folder in the system's form, the file templates of the history's pairs, and a history long
// enough that no test trims it by chance.
#include <string>

#include "common/stato.h"
#include "platform/files/files.h"
#include "tests/support/temp_dir.h"

namespace kyx::test {

inline void Cartelle_Storico(const TempDir& dir, const std::string& sotto) {
  const std::string su_disco = sotto.empty() ? "" : sotto + "/";
  const std::string nel_programma = dir.path() + "/" + (sotto.empty() ? "" : sotto + "\\");
  files::make_folder(dir.file(su_disco + "STORICO"));
  files::make_folder(dir.file(su_disco + "PREFERITI/Vendite"));
  Cartella_Storico = nel_programma + "STORICO\\";
  Cartella_Preferiti = nel_programma + "PREFERITI\\";
  File_Storico_1 = Cartella_Storico + "KYX_E_######_1.DAT";
  File_Storico_2 = Cartella_Storico + "KYX_E_######_2.DAT";
  Elementi_Storico = 9999;
}

}  // namespace kyx::test
