// The bounds a login's checks give a system's keys and values as a whole: the data-set record they
// make must travel in one reply. Read on work-file records, as the login through the master
// database checks them.
#include <gtest/gtest.h>

#include <string>

#include "server/immagini_master.h"
#include "server/verifica_definizioni.h"

namespace kyx {
namespace {

using immagini::Immagine;

// A keys work-file record: number, code length and kind; every text blank.
std::string Chiave(int Numero, int Lunghezza, char Tipo) {
  std::string r(immagini::Formato_Di(Immagine::kChiavi).Lunghezza_Locale, ' ');
  r[0] = static_cast<char>(Numero);
  r[1] = static_cast<char>(Lunghezza);
  r[291] = '\0';
  r[293] = Tipo;
  return r;
}

std::string Valore(int Numero, int Elementi) {
  std::string r(immagini::Formato_Di(Immagine::kValori).Lunghezza_Locale, '\0');
  r[0] = static_cast<char>(Numero & 0xFF);
  r[1] = static_cast<char>(Numero >> 8);
  r[2] = static_cast<char>(Elementi);
  return r;
}

TEST(VerificaDefinizioni, ADataSetRecordLongerThanOneReplyIsRefusedAtTheValueThatMakesIt) {
  verifica::Definizioni V;
  V.Sistema_In_Corso("VENDITE   ");
  // 100 data keys of 30 characters (3000 bytes), one of kind "I" and one of kind "a", which have
  // no column, then values of 255 elements (2295 bytes each).
  int n = 0;
  for (int k = 1; k <= 100; ++k) ASSERT_EQ(V.Motivo_Locale(Immagine::kChiavi, ++n, Chiave(k, 30, 'K')), "");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kChiavi, ++n, Chiave(101, 250, 'I')), "");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kChiavi, ++n, Chiave(102, 250, 'a')), "");
  // A key met again is kept once, by the loader: it adds nothing to the record.
  EXPECT_EQ(V.Motivo_Locale(Immagine::kChiavi, ++n, Chiave(1, 30, 'K')), "");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kValori, 1, Valore(1, 255)), "");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kValori, 2, Valore(2, 255)), "");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kValori, 3, Valore(2, 255)), "");  // value 2 again: kept once
  // 3000 + 3 x 2295 = 9885 bytes.
  const std::string Motivo = V.Motivo_Locale(Immagine::kValori, 4, Valore(3, 255));
  EXPECT_NE(Motivo.find("9885 byte"), std::string::npos) << Motivo;
  EXPECT_NE(Motivo.find("VENDITE"), std::string::npos) << Motivo;

  // The next system starts from nothing.
  V.Sistema_In_Corso("ORDINI");
  EXPECT_EQ(V.Motivo_Locale(Immagine::kValori, 1, Valore(3, 255)), "");
}

TEST(VerificaDefinizioni, ASystemHoldsAt127DataKeysAndCodesOf1To30Characters) {
  verifica::Definizioni V;
  V.Sistema_In_Corso("VENDITE");
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 1, Chiave(1, 31, 'K')).find("LUN"), std::string::npos);
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 1, Chiave(1, 0, 'D')).find("LUN"), std::string::npos);
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 1, Chiave(0, 2, 'K')).find("IDX"), std::string::npos);
  for (int k = 1; k <= 127; ++k) ASSERT_EQ(V.Motivo_Locale(Immagine::kChiavi, k, Chiave(k, 1, "KAD"[k % 3])), "");
  const std::string Motivo = V.Motivo_Locale(Immagine::kChiavi, 128, Chiave(128, 1, 'A'));
  EXPECT_NE(Motivo.find("127"), std::string::npos) << Motivo;
}

}  // namespace
}  // namespace kyx
