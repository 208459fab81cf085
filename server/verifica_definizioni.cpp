// The checks of the definition records of a login, field by field (local layouts in
// WORK_FILES.md).
#include "server/verifica_definizioni.h"

#include <string_view>
#include <utility>

#include "common/stato.h"
#include "platform/text/cp1252.h"

namespace kyx::verifica {

namespace {

using blocchi::Record_Locale;
using immagini::Immagine;

// The keys of the system logged in to run from 1 to 128: its key map has 128 places, one per key,
// and CHIAVI_EXT maps each of them to the key of a listed system. A listed system's keys are
// what the key map's bytes name: 1 to 255.
constexpr int64_t kMassima_Chiave_In_Uso = 128;
constexpr int64_t kMassima_Chiave_Elencata = 255;
// The layout list holds 256 layouts; the last number tells how many per-layout files to fetch.
constexpr int64_t kMassimo_Layout = 256;
// A key that gets a column of the data set (kind "K", "A" or "D") has codes of 1 to 255
// characters: its column is text(LUN) and the download's record takes LUN bytes for it. Only the
// descriptions hold a code in 30, and their update leaves longer codes out with its own message.
constexpr int64_t kMassima_Lunghezza_Codice = 255;
// A data-set record travels whole in one reply: the download asks for 8186 \ R records of R
// bytes (the codes, then 9 bytes per value element), so a record longer than 8186 bytes could
// never be fetched; its layout table holds at most 127 key lengths and the closing 0.
constexpr int64_t kMassimo_Record_Dati = 8186;
constexpr int kMassime_Chiavi_Dati = 127;

// A byte no definition text holds: the control codes and the five bytes Windows-1252 leaves
// undefined (the control characters of the wire code decode to one or the other).
bool Di_Controllo(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// A TAB is text in the titles and descriptions the user reads, as it is in the descriptions of
// the codes; every other control code is not, nor a TAB in a code, an order, a format or a formula.
bool Di_Controllo_In_Titolo(unsigned char c) { return c != '\t' && Di_Controllo(c); }

std::string Mostra(char c) {
  const auto b = static_cast<unsigned char>(c);
  return Di_Controllo(b) ? "il byte " + std::to_string(b) : "\"" + std::string(1, c) + "\"";
}

std::string Trimmed(std::string_view t) { return std::string(text::rtrim_blanks(t)); }

// The kinds of key that get a column of the data set (compared exactly: "a" gets none).
bool Chiave_Dei_Dati(char Tipo) { return Tipo == 'K' || Tipo == 'A' || Tipo == 'D'; }

// The operators that make filter rows ("=" and "N" a list, "R" a range); a filter part with any
// other operator, a blank or unfilled one among them, makes no row and is not read further.
bool Operatore_Con_Righe(char Operatore) { return Operatore == '=' || Operatore == 'N' || Operatore == 'R'; }

}  // namespace

Nome::Nome(const char* Testo, int Numero, int Filtro) : Testo_(Testo), Numero_(Numero), Filtro_(Filtro) {}

std::string Nome::Testo() const {
  std::string t = Testo_;
  if (Numero_ > 0) t += std::to_string(Numero_);
  if (Filtro_ > 0) t += " del filtro " + std::to_string(Filtro_);
  return t;
}

namespace {

// The first failed check of a record, field by field; the later checks do nothing once one failed.
// Messages are built only for the check that fails: a login checks hundreds of thousands of
// fields.
class Esito {
 public:
  explicit Esito(const Record_Locale& R) : R_(R) {}

  // A check made elsewhere: `Perche` is "" when it passed.
  Esito& Anche(std::string Perche) {
    if (Motivo.empty()) Motivo = std::move(Perche);
    return *this;
  }
  // A text the loaders store: no control code.
  Esito& Testo(std::size_t At, std::size_t n, const Nome& N) { return Testo_Se(At, n, N, Di_Controllo); }
  // A title or description: no control code but TAB.
  Esito& Titolo(std::size_t At, std::size_t n, const Nome& N) { return Testo_Se(At, n, N, Di_Controllo_In_Titolo); }
  // A one-letter flag, kind or operator: the loaders store it as it is and its readers give every
  // letter they do not know a meaning of their own, so any letter is taken; a NUL byte is a field
  // the server left unfilled. Only a control code is refused, as in a text.
  Esito& Lettera(std::size_t At, const Nome& N) {
    const char c = R_.Dati()[At];
    if (!Motivo.empty() || c == '\0' || !Di_Controllo(static_cast<unsigned char>(c))) return *this;
    return Anche("il campo " + N.Testo() + " contiene " + Mostra(c));
  }
  Esito& Intervallo(int64_t Valore, int64_t Minimo, int64_t Massimo, const Nome& N) {
    if (!Motivo.empty() || (Valore >= Minimo && Valore <= Massimo)) return *this;
    return Anche("il campo " + N.Testo() + " vale " + std::to_string(Valore) + ", fuori da " + std::to_string(Minimo) +
                 "-" + std::to_string(Massimo));
  }
  // Every number of the record fitted its field.
  Esito& Numeri() {
    if (Motivo.empty() && R_.Fuori_Misura()) Motivo = "un numero non sta nel suo campo";
    return *this;
  }

  uint8_t Byte(std::size_t At) const { return R_.Byte_A(At); }
  int64_t Intero(std::size_t At) const { return static_cast<int16_t>(Byte(At) | (Byte(At + 1) << 8)); }
  char Carattere(std::size_t At) const { return R_.Dati()[At]; }
  std::string_view Campo(std::size_t At, std::size_t n) const { return std::string_view(R_.Dati()).substr(At, n); }

  std::string Motivo;

 private:
  Esito& Testo_Se(std::size_t At, std::size_t n, const Nome& N, bool (*Rifiutato)(unsigned char)) {
    if (!Motivo.empty()) return *this;
    for (char c : Campo(At, n)) {
      if (Rifiutato(static_cast<unsigned char>(c))) return Anche("il testo " + N.Testo() + " contiene " + Mostra(c));
    }
    return *this;
  }

  const Record_Locale& R_;
};

}  // namespace

void Definizioni::Sistema_In_Corso(const std::string& Sistema) {
  In_Corso_ = Trimmed(Sistema);
  Massima_Chiave_ = text::trim_blanks(Sistema) == text::trim_blanks(Sistema_Informativo) ? kMassima_Chiave_In_Uso
                                                                                         : kMassima_Chiave_Elencata;
  Chiavi_In_Corso_.reset();
  Valori_In_Corso_.clear();
  Chiavi_Dati_ = 0;
  Record_Dati_ = 0;
}

std::string Definizioni::Motivo(Immagine I, int32_t Base, int32_t Numero, const Record_Locale& Rec, bool Tenuto) {
  if (I == Immagine::kStruttura_Utente && Numero == 1) {
    if (std::string Perche = Rilascio(Base); !Perche.empty()) return Perche;
  }
  // The letters the download itself reads, as every one-letter field: the mark of a systems-list
  // slot (a blank: in use; any other letter: free) and the byte that would end the download ("A";
  // any other letter goes on).
  const int32_t Segno = I == Immagine::kSistemi ? 384 : immagini::Formato_Di(I).Fine;
  if (Segno > 0 && (Tenuto || I == Immagine::kSistemi)) {
    const std::string_view c = blocchi::Vista_Wire(Base, Segno, 1);
    if (!c.empty() && c.front() != '\0' && Di_Controllo(static_cast<unsigned char>(c.front()))) {
      return (I == Immagine::kSistemi ? "il segno del posto contiene " : "il byte di fine record contiene ") +
             Mostra(c.front());
    }
  }
  // A record the decoder drops (a free slot of the systems list, a structure slot without area
  // and key) stores nothing.
  if (!Tenuto) return {};
  if (I == Immagine::kLayout) return Layout(immagini::Numero_Layout_Wire(Base), Rec);
  return Record(I, Rec);
}

std::string Definizioni::Motivo_Locale(Immagine I, int32_t Numero, const std::string& Dati) {
  Record_Locale Rec(immagini::Formato_Di(I).Lunghezza_Locale);
  Rec.Poni(Dati);
  if (I == Immagine::kLayout) return Layout(Numero, Rec);
  return Record(I, Rec);
}

std::string Definizioni::Record(Immagine I, const Record_Locale& Rec) {
  switch (I) {
    case Immagine::kSistemi: return Sistemi(Rec);
    case Immagine::kChiavi: return Chiavi(Rec);
    case Immagine::kValori: return Valori(Rec);
    case Immagine::kAree: return Aree(Rec);
    case Immagine::kLayout_Elementi: return Elementi(Rec);
    case Immagine::kDrill: return Drill(Rec);
    case Immagine::kFiltro_Utente: return Filtro(Rec);
    // Area and key bytes and 32 flag bytes: every byte is a value.
    case Immagine::kStruttura_Utente: return Esito(Rec).Numeri().Motivo;
    case Immagine::kLayout: break;
  }
  return {};
}

std::string Definizioni::Sistemi(const Record_Locale& Rec) {
  // The key map bytes are key numbers of the listed system (0: no counterpart): any byte.
  Esito E(Rec);
  return E.Numeri().Testo(1, 10, "SINF").Testo(11, 10, "LIBS1").Testo(21, 50, "DBSQL").Motivo;
}

std::string Definizioni::Chiavi(const Record_Locale& Rec) {
  Esito E(Rec);
  const int64_t Chiave = E.Byte(0);
  const int64_t Lunghezza = E.Byte(1);
  const char Tipo = E.Carattere(293);
  E.Numeri().Intervallo(Chiave, 1, Massima_Chiave_, "IDX");
  if (Chiave_Dei_Dati(Tipo)) E.Intervallo(Lunghezza, 1, kMassima_Lunghezza_Codice, "LUN");
  E.Titolo(2, 40, "TESTO");
  for (int k = 0; k < 4; ++k) E.Lettera(42 + static_cast<std::size_t>(k), {"TOT_", k + 1});
  for (int k = 0; k < 12; ++k) E.Titolo(46 + 20 * static_cast<std::size_t>(k), 20, {"TI_", k + 1});
  E.Testo(286, 5, "ORDINA").Lettera(292, "VIS").Lettera(293, "KINDB");
  for (int k = 0; k < 5; ++k) E.Testo(294 + 3 * static_cast<std::size_t>(k), 3, {"AREA_", k + 1});
  E.Lettera(309, "ATTR").Testo(310, 20, "FORMATO");
  if (!E.Motivo.empty()) return E.Motivo;
  // A key number met again adds nothing (the loader keeps the first); the first one of a data
  // kind takes its place in the system's data-set record.
  if (Chiavi_In_Corso_.test(static_cast<std::size_t>(Chiave)) || !Chiave_Dei_Dati(Tipo)) {
    Chiavi_In_Corso_.set(static_cast<std::size_t>(Chiave));
    return {};
  }
  Chiavi_In_Corso_.set(static_cast<std::size_t>(Chiave));
  Record_Dati_ += Lunghezza;
  if (++Chiavi_Dati_ > kMassime_Chiavi_Dati) {
    return "la chiave " + std::to_string(Chiave) + " \xE8 la " + std::to_string(Chiavi_Dati_) +
           "a chiave dei dati del sistema " + In_Corso_ + ", che ne pu\xF2 avere " +
           std::to_string(kMassime_Chiavi_Dati);
  }
  return Record_Dati();
}

std::string Definizioni::Valori(const Record_Locale& Rec) {
  Esito E(Rec);
  const int64_t Valore = E.Intero(0);
  if (!E.Numeri().Motivo.empty()) return E.Motivo;
  // A value number met again adds nothing (the loader keeps the first).
  if (!Valori_In_Corso_.insert(Valore).second) return {};
  Record_Dati_ += 9 * int64_t{E.Byte(2)};
  return Record_Dati();
}

std::string Definizioni::Record_Dati() const {
  if (Record_Dati_ <= kMassimo_Record_Dati) return {};
  return "il record dei dati del sistema " + In_Corso_ + " sarebbe di " + std::to_string(Record_Dati_) +
         " byte, pi\xF9 dei " + std::to_string(kMassimo_Record_Dati) + " che una risposta porta";
}

std::string Definizioni::Aree(const Record_Locale& Rec) {
  Esito E(Rec);
  return E.Testo(0, 3, "AREA").Titolo(3, 40, "DESC").Testo(43, 5, "ORDINA").Motivo;
}

std::string Definizioni::Layout(int64_t Numero, const Record_Locale& Rec) {
  // The parameter keys name keys of the system, 0 none: a key the system lacks only leaves its
  // placeholders without a code.
  Esito E(Rec);
  E.Numeri().Intervallo(Numero, 0, kMassimo_Layout, "numero del layout");
  E.Titolo(2, 40, "DESC").Testo(42, 40, "FONT").Testo(82, 5, "ORDINA").Lettera(88, "COL_OT");
  E.Testo(89, 60, "XLSRUN").Lettera(149, "XLSSTD");
  for (int k = 0; k < 9; ++k) E.Testo(150 + 40 * static_cast<std::size_t>(k), 40, {"PARM_", k + 1});
  return E.Lettera(519, "MODEST").Motivo;
}

std::string Definizioni::Elementi(const Record_Locale& Rec) {
  // The element's system and its filters' keys are looked up where they are used: a system that
  // is not listed counts the current system's keys, a key that is not there matches nothing.
  Esito E(Rec);
  E.Numeri().Lettera(4, "VIS").Lettera(5, "TOT").Titolo(6, 40, "INTE").Testo(46, 40, "FORMATO");
  E.Testo(86, 60, "CALC").Testo(146, 10, "SINF").Lettera(156, "SNINT").Lettera(157, "SNTOT");
  E.Testo(158, 60, "VIS2");
  for (int f = 0; f < 25 && E.Motivo.empty(); ++f) {
    const std::size_t At = 316 + 64 * static_cast<std::size_t>(f);
    if (!Operatore_Con_Righe(E.Carattere(At + 2))) continue;
    E.Lettera(At + 1, {"BLOCCO", 0, f + 1}).Testo(At + 3, 60, {"VALO", 0, f + 1});
    E.Lettera(At + 63, {"RELAZ", 0, f + 1});
  }
  return E.Motivo;
}

std::string Definizioni::Drill(const Record_Locale& Rec) {
  // The key and the layout a drill row names are looked for when it is used: one that is not
  // there gives the drill's own message then.
  Esito E(Rec);
  // K_IDX travels as a two-byte number into a Long, but its column is a 16-bit integer: a number
  // above 32767 would lose the whole row.
  const int64_t Indice = static_cast<int32_t>(static_cast<uint32_t>(E.Byte(1)) | (static_cast<uint32_t>(E.Byte(2)) << 8) |
                                              (static_cast<uint32_t>(E.Byte(3)) << 16) |
                                              (static_cast<uint32_t>(E.Byte(4)) << 24));
  E.Numeri().Intervallo(Indice, 0, 32767, "K_IDX").Titolo(24, 40, "DESC");
  for (int k = 0; k < 9; ++k) E.Testo(64 + 24 * static_cast<std::size_t>(k), 24, {"PRM", k + 1});
  return E.Lettera(280, "ANNULL").Motivo;
}

std::string Definizioni::Filtro(const Record_Locale& Rec) {
  // A filter on a key the system no longer has is kept, as the server keeps it.
  Esito E(Rec);
  E.Numeri();
  if (!Operatore_Con_Righe(E.Carattere(1))) return E.Motivo;
  return E.Testo(2, 1024, "VALO").Lettera(1026, "BLOCCO").Motivo;
}

std::string Definizioni::Rilascio(int32_t Base) {
  // The first record of the structure carries the release; a structure of another release is not
  // stored at all, as a release the program does not know.
  for (char c : blocchi::Vista_Wire(Base, 5, 32)) {
    if (Di_Controllo(static_cast<unsigned char>(c))) return "il testo del rilascio della struttura contiene " + Mostra(c);
  }
  return {};
}

}  // namespace kyx::verifica
