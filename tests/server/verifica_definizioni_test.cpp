// The bounds a login's checks give a system's keys and values as a whole: the data-set record they
// make must travel in one reply. Read on work-file records, as the login through the master
// database checks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stato.h"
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

// A work-file record of image I, all blanks, with `Testo` written at `At`.
std::string Record(Immagine I, std::size_t At, const std::string& Testo) {
  std::string r(immagini::Formato_Di(I).Lunghezza_Locale, ' ');
  r.replace(At, Testo.size(), Testo);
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

TEST(VerificaDefinizioni, ASystemHoldsAt127DataKeysAndCodesOf1To255Characters) {
  verifica::Definizioni V;
  V.Sistema_In_Corso("VENDITE");
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 1, Chiave(1, 0, 'D')).find("LUN"), std::string::npos);
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 1, Chiave(0, 2, 'K')).find("IDX"), std::string::npos);
  for (int k = 1; k <= 127; ++k) ASSERT_EQ(V.Motivo_Locale(Immagine::kChiavi, k, Chiave(k, 1, "KAD"[k % 3])), "");
  const std::string Motivo = V.Motivo_Locale(Immagine::kChiavi, 128, Chiave(128, 1, 'A'));
  EXPECT_NE(Motivo.find("127"), std::string::npos) << Motivo;
}

// The ranges of a key's number and code length, and the control codes its texts may hold, for the
// system logged in to (VENDITE) and for another listed system (LIMITI): the 128 places of the key
// map bound only the keys of the system logged in to; a code length is a byte, a data key's
// length 0 alone has no column to make; a TAB is text in a title, not in a code or a format.
struct Caso_Chiave {
  const char* nome;
  const char* sistema;
  int numero;
  int lunghezza;
  char tipo;
  std::size_t at;      // where `testo` is written over the record
  std::string testo;
  std::string motivo;  // "" when the record is taken, else the part of the reason it gives
};

TEST(VerificaDefinizioni, KeyNumbersLengthsAndTextsFollowTheirFields) {
  const std::string Prima = Sistema_Informativo;
  Sistema_Informativo = "VENDITE   ";
  const Caso_Chiave Casi[] = {
      {"key 1 of the current system", "VENDITE", 1, 4, 'K', 2, "Anno", ""},
      {"key 128 of the current system", "VENDITE", 128, 4, 'K', 2, "", ""},
      {"key 129 of the current system", "VENDITE", 129, 4, 'K', 2, "", "il campo IDX vale 129, fuori da 1-128"},
      {"key 0 of the current system", "VENDITE", 0, 4, 'K', 2, "", "il campo IDX vale 0"},
      {"key 129 of a listed system", "LIMITI", 129, 4, 'K', 2, "", ""},
      {"key 255 of a listed system", "LIMITI", 255, 4, 'A', 2, "", ""},
      {"key 255 of a listed system, no column", "LIMITI", 255, 0, 'G', 2, "", ""},
      {"key 0 of a listed system", "LIMITI", 0, 4, 'K', 2, "", "il campo IDX vale 0, fuori da 1-255"},
      {"code of 31 (K)", "VENDITE", 1, 31, 'K', 2, "", ""},
      {"code of 71 (K)", "VENDITE", 1, 71, 'K', 2, "", ""},
      {"code of 255 (A)", "VENDITE", 1, 255, 'A', 2, "", ""},
      {"code of 255 (D)", "LIMITI", 1, 255, 'D', 2, "", ""},
      {"code of 0 (K)", "VENDITE", 1, 0, 'K', 2, "", "il campo LUN vale 0, fuori da 1-255"},
      {"code of 0 (A)", "LIMITI", 1, 0, 'A', 2, "", "il campo LUN vale 0"},
      {"TAB in the title", "VENDITE", 1, 4, 'K', 2, "Anno\tfiscale", ""},
      {"TAB in a column title", "VENDITE", 1, 4, 'K', 46 + 20, "Anno\t2", ""},
      {"byte 1 in the title", "VENDITE", 1, 4, 'K', 2, "Anno\x01", "il testo TESTO contiene il byte 1"},
      {"CR in the title", "VENDITE", 1, 4, 'K', 2, "Anno\r", "il testo TESTO contiene il byte 13"},
      {"TAB in the order", "VENDITE", 1, 4, 'K', 286, "0\t010", "il testo ORDINA contiene il byte 9"},
      {"TAB in the format", "VENDITE", 1, 4, 'K', 310, "0\t00", "il testo FORMATO contiene il byte 9"},
      {"TAB in an area code", "VENDITE", 1, 4, 'K', 294, "T\tM", "il testo AREA_1 contiene il byte 9"},
  };
  for (const Caso_Chiave& c : Casi) {
    verifica::Definizioni V;
    V.Sistema_In_Corso(c.sistema);
    std::string r = Chiave(c.numero, c.lunghezza, c.tipo);
    r.replace(c.at, c.testo.size(), c.testo);
    const std::string Motivo = V.Motivo_Locale(Immagine::kChiavi, 1, r);
    if (c.motivo.empty()) {
      EXPECT_EQ(Motivo, "") << c.nome;
    } else {
      EXPECT_NE(Motivo.find(c.motivo), std::string::npos) << c.nome << ": " << Motivo;
    }
  }
  // The listed system's keys 128 to 255 all count once: key 255 met again adds nothing to its
  // data-set record (127 data keys of 1, then 255 again, stay within one reply).
  verifica::Definizioni V;
  V.Sistema_In_Corso("LIMITI");
  for (int k = 129; k <= 255; ++k) ASSERT_EQ(V.Motivo_Locale(Immagine::kChiavi, k, Chiave(k, 1, 'K')), "") << k;
  EXPECT_EQ(V.Motivo_Locale(Immagine::kChiavi, 128, Chiave(255, 1, 'K')), "");
  EXPECT_NE(V.Motivo_Locale(Immagine::kChiavi, 129, Chiave(128, 1, 'K')).find("127"), std::string::npos);
  Sistema_Informativo = Prima;
}

// A TAB is text in the titles and descriptions the user reads (as in a description of a code),
// and a control code in every code, order, format and formula.
TEST(VerificaDefinizioni, ATabIsTakenInTitlesAndDescriptionsOnly) {
  struct Caso {
    const char* nome;
    Immagine immagine;
    std::size_t at;
    std::string testo;
    std::string motivo;
  };
  const Caso Casi[] = {
      {"area description", Immagine::kAree, 3, "Tempo\tanno", ""},
      {"area code", Immagine::kAree, 0, "T\t", "il testo AREA contiene il byte 9"},
      {"area order", Immagine::kAree, 43, "0\t", "il testo ORDINA contiene il byte 9"},
      {"layout description", Immagine::kLayout, 2, "Vendite\tper zona", ""},
      {"layout font", Immagine::kLayout, 42, "Arial\t", "il testo FONT contiene il byte 9"},
      {"layout description, byte 31", Immagine::kLayout, 2, "Vendite\x1F", "il testo DESC contiene il byte 31"},
      {"element heading", Immagine::kLayout_Elementi, 6, "Importo\t2024", ""},
      {"element formula", Immagine::kLayout_Elementi, 86, "#+V001\t#", "il testo CALC contiene il byte 9"},
      {"drill description", Immagine::kDrill, 24, "Clienti\tdella zona", ""},
      {"system code", Immagine::kSistemi, 1, "VEN\t", "il testo SINF contiene il byte 9"},
  };
  for (const Caso& c : Casi) {
    verifica::Definizioni V;
    std::string r = Record(c.immagine, c.at, c.testo);
    // Numbers as they may be: the first byte of a layout and of a systems-list slot 1, a
    // drill of index 0, an element's numbers 0.
    if (c.immagine == Immagine::kLayout || c.immagine == Immagine::kSistemi) r[0] = 1;
    if (c.immagine == Immagine::kDrill) r.replace(1, 4, std::string(4, '\0'));
    if (c.immagine == Immagine::kLayout_Elementi) r.replace(0, 4, std::string(4, '\0'));
    const std::string Motivo = V.Motivo_Locale(c.immagine, 1, r);
    if (c.motivo.empty()) {
      EXPECT_EQ(Motivo, "") << c.nome;
    } else {
      EXPECT_NE(Motivo.find(c.motivo), std::string::npos) << c.nome << ": " << Motivo;
    }
  }
}

}  // namespace
}  // namespace kyx
