// The checks of the definition records of a login, field by field (local layouts in
// WORK_FILES.md).
#include "server/verifica_definizioni.h"

#include <string_view>
#include <utility>

#include "platform/text/cp1252.h"

namespace kyx::verifica {

namespace {

using blocchi::Record_Locale;
using immagini::Immagine;

// The letters each flag, kind and operator may hold.
constexpr std::string_view kSi_No = "SN ";           // TOT_1..4, XLSSTD, SNINT, SNTOT
constexpr std::string_view kVisibile = "VSN ";       // VIS of a key and of an element
constexpr std::string_view kTipo_Chiave = "KADIG ";  // KINDB
constexpr std::string_view kTotale = "TSN ";         // TOT of an element
constexpr std::string_view kOperatore_Elemento = "=NR ";  // a blank filter part carries no condition
constexpr std::string_view kOperatore_Filtro = "=NR";     // the user filter, after its letters are read
constexpr std::string_view kBlocco = " BND";
constexpr std::string_view kRelazione = " EO";

constexpr int64_t kMassima_Chiave = 128;
constexpr int64_t kMassimo_Valore = 256;
constexpr int64_t kMassimo_Layout = 256;

// A byte no definition text holds: the control codes and the five bytes Windows-1252 leaves
// undefined (the control characters of the wire code decode to one or the other).
bool Di_Controllo(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

std::string Mostra(char c) {
  const auto b = static_cast<unsigned char>(c);
  return Di_Controllo(b) ? "il byte " + std::to_string(b) : "\"" + std::string(1, c) + "\"";
}

std::string Mostra(std::string_view Campo) { return Campo.empty() ? "\"\"" : Mostra(Campo.front()); }

std::string Trimmed(std::string_view t) { return std::string(text::rtrim_blanks(t)); }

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

  Esito& Se(bool Ok, const char* Perche) {
    if (Motivo.empty() && !Ok) Motivo = Perche;
    return *this;
  }
  // A check made elsewhere: `Perche` is "" when it passed.
  Esito& Anche(std::string Perche) {
    if (Motivo.empty()) Motivo = std::move(Perche);
    return *this;
  }
  Esito& Testo(std::size_t At, std::size_t n, const Nome& N) {
    if (!Motivo.empty()) return *this;
    for (char c : Campo(At, n)) {
      if (Di_Controllo(static_cast<unsigned char>(c))) return Anche("il testo " + N.Testo() + " contiene " + Mostra(c));
    }
    return *this;
  }
  Esito& Uno_Di(std::size_t At, std::string_view Ammessi, const Nome& N) {
    const char c = R_.Dati()[At];
    if (!Motivo.empty() || Ammessi.find(c) != std::string_view::npos) return *this;
    return Anche("il campo " + N.Testo() + " vale " + Mostra(c) + ", che non \xE8 tra i valori ammessi");
  }
  // A code letter of a closed set the server defines: capital letters, digits, blank.
  Esito& Codice(std::size_t At, const Nome& N) {
    const char c = R_.Dati()[At];
    if (!Motivo.empty() || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return *this;
    return Anche("il campo " + N.Testo() + " vale " + Mostra(c) + ", che non \xE8 una lettera di codice");
  }
  // An order: digits, or blanks.
  Esito& Cifre(std::size_t At, std::size_t n, const Nome& N) {
    if (!Motivo.empty()) return *this;
    for (char c : Campo(At, n)) {
      if ((c < '0' || c > '9') && c != ' ') return Anche("l'ordine " + N.Testo() + " contiene " + Mostra(c));
    }
    return *this;
  }
  Esito& Intervallo(int64_t Valore, int64_t Minimo, int64_t Massimo, const Nome& N) {
    if (!Motivo.empty() || (Valore >= Minimo && Valore <= Massimo)) return *this;
    return Anche("il campo " + N.Testo() + " vale " + std::to_string(Valore) + ", fuori da " + std::to_string(Minimo) +
                 "-" + std::to_string(Massimo));
  }
  // Every number of the record fitted its field.
  Esito& Numeri() { return Se(!R_.Fuori_Misura(), "un numero non sta nel suo campo"); }

  uint8_t Byte(std::size_t At) const { return R_.Byte_A(At); }
  int64_t Intero(std::size_t At) const { return static_cast<int16_t>(Byte(At) | (Byte(At + 1) << 8)); }
  std::string_view Campo(std::size_t At, std::size_t n) const { return std::string_view(R_.Dati()).substr(At, n); }

  std::string Motivo;

 private:
  const Record_Locale& R_;
};

}  // namespace

Definizioni::Definizioni(const std::string& Corrente) : Corrente_(Trimmed(Corrente)) { Sistemi_.insert(Corrente_); }

void Definizioni::Sistema_In_Corso(const std::string& Sistema) {
  In_Corso_ = Trimmed(Sistema);
  Valori_In_Corso_.reset();
}

std::string Definizioni::Chiave_Di(const std::string& Sistema, int64_t Chiave, const Nome& N) const {
  const auto s = Chiavi_.find(Sistema);
  const bool Nota = Chiave >= 1 && Chiave <= kMassima_Chiave && s != Chiavi_.end() &&
                    s->second.test(static_cast<std::size_t>(Chiave));
  if (Nota) return {};
  return "il campo " + N.Testo() + " nomina la chiave " + std::to_string(Chiave) + ", che il sistema " + Sistema +
         " non ha";
}

std::string Definizioni::Motivo(Immagine I, int32_t Base, int32_t Numero, const Record_Locale& Rec, bool Tenuto) {
  // The byte that would end the download holds no field of these records: a record that goes on
  // carries a blank there.
  const int32_t Fine = immagini::Formato_Di(I).Fine;
  const bool Fine_Vuota = I == Immagine::kDrill || I == Immagine::kFiltro_Utente || Fine == 0 ||
                          blocchi::Vista_Wire(Base, Fine, 1) == " ";
  if (Tenuto && !Fine_Vuota) {
    return "il byte di fine record vale " + Mostra(blocchi::Vista_Wire(Base, Fine, 1)) +
           ", n\xE9 uno spazio n\xE9 \"A\"";
  }
  if (I == Immagine::kSistemi && !Tenuto) return Posto_Libero(Base);
  if (I == Immagine::kStruttura_Utente) {
    if (Numero == 1) return Rilascio(Base);
    if (!Rilascio_Struttura_) return {};  // a structure of another release: nothing is kept
    int64_t Flag = 0;
    for (int k = 1; k <= 32; ++k) Flag += blocchi::Binario_Wire(Base, 37 - k, 1);
    return Struttura(blocchi::Binario_Wire(Base, 1), blocchi::Binario_Wire(Base, 3), Flag);
  }
  return Record(I, I == Immagine::kLayout ? immagini::Numero_Layout_Wire(Base) : 0, Rec);
}

std::string Definizioni::Motivo_Locale(Immagine I, int32_t Numero, const std::string& Dati) {
  Record_Locale Rec(immagini::Formato_Di(I).Lunghezza_Locale);
  Rec.Poni(Dati);
  if (I == Immagine::kStruttura_Utente) {
    int64_t Flag = 0;
    for (std::size_t k = 2; k < 34; ++k) Flag += Rec.Byte_A(k);
    return Struttura(Rec.Byte_A(0), Rec.Byte_A(1), Flag);
  }
  return Record(I, Numero, Rec);
}

std::string Definizioni::Record(Immagine I, int64_t Numero_Layout, const Record_Locale& Rec) {
  switch (I) {
    case Immagine::kSistemi: return Sistemi(Rec);
    case Immagine::kChiavi: return Chiavi(Rec);
    case Immagine::kValori: return Valori(Rec);
    case Immagine::kAree: return Aree(Rec);
    case Immagine::kLayout: return Layout(Numero_Layout, Rec);
    case Immagine::kLayout_Elementi: return Elementi(Rec);
    case Immagine::kDrill: return Drill(Rec);
    case Immagine::kFiltro_Utente: return Filtro(Rec);
    case Immagine::kStruttura_Utente: break;
  }
  return {};
}

std::string Definizioni::Posto_Libero(int32_t Base) const {
  // A slot of the list the decoder drops is free ("A", as our server marks the slots it does not
  // use), never written (a NUL byte) or in use without a code or key map (a blank). Anything else
  // is a used slot gone wrong: dropping it would drop a system.
  const std::string_view Segno = blocchi::Vista_Wire(Base, 384, 1);
  if (Segno == " " || Segno == "A" || blocchi::Binario_Wire(Base, 384, 1) == 0) return {};
  return "il segno del posto vale " + Mostra(Segno) + ", n\xE9 uno spazio (in uso) n\xE9 \"A\" (libero)";
}

std::string Definizioni::Sistemi(const Record_Locale& Rec) {
  Esito E(Rec);
  E.Numeri().Intervallo(E.Byte(0), 1, 255, "IDX").Testo(1, 10, "SINF").Testo(11, 10, "LIBS1").Testo(21, 50, "DBSQL");
  for (int k = 1; k <= 128; ++k) {
    E.Intervallo(E.Byte(70 + static_cast<std::size_t>(k)), 0, kMassima_Chiave, {"KEY_E della chiave ", k});
  }
  if (E.Motivo.empty()) Sistemi_.insert(Trimmed(E.Campo(1, 10)));
  return E.Motivo;
}

std::string Definizioni::Chiavi(const Record_Locale& Rec) {
  Esito E(Rec);
  const int64_t Chiave = E.Byte(0);
  auto& Note = Chiavi_[In_Corso_];
  E.Numeri().Intervallo(Chiave, 1, kMassima_Chiave, "IDX");
  if (E.Motivo.empty() && Note.test(static_cast<std::size_t>(Chiave))) {
    E.Anche("la chiave " + std::to_string(Chiave) + " viene due volte");
  }
  E.Testo(2, 40, "TESTO");
  for (int k = 0; k < 4; ++k) E.Uno_Di(42 + static_cast<std::size_t>(k), kSi_No, {"TOT_", k + 1});
  for (int k = 0; k < 12; ++k) E.Testo(46 + 20 * static_cast<std::size_t>(k), 20, {"TI_", k + 1});
  E.Cifre(286, 5, "ORDINA").Intervallo(E.Byte(291), 0, kMassima_Chiave, "KEY_D");
  E.Uno_Di(292, kVisibile, "VIS").Uno_Di(293, kTipo_Chiave, "KINDB");
  for (int k = 0; k < 5; ++k) E.Testo(294 + 3 * static_cast<std::size_t>(k), 3, {"AREA_", k + 1});
  E.Codice(309, "ATTR").Testo(310, 20, "FORMATO");
  if (E.Motivo.empty()) Note.set(static_cast<std::size_t>(Chiave));
  return E.Motivo;
}

std::string Definizioni::Valori(const Record_Locale& Rec) {
  Esito E(Rec);
  const int64_t Valore = E.Intero(0);
  E.Numeri().Intervallo(Valore, 1, kMassimo_Valore, "IDX");
  if (E.Motivo.empty() && Valori_In_Corso_.test(static_cast<std::size_t>(Valore))) {
    E.Anche("il valore " + std::to_string(Valore) + " viene due volte");
  }
  if (E.Motivo.empty()) Valori_In_Corso_.set(static_cast<std::size_t>(Valore));
  return E.Motivo;
}

std::string Definizioni::Aree(const Record_Locale& Rec) {
  Esito E(Rec);
  E.Testo(0, 3, "AREA").Testo(3, 40, "DESC").Cifre(43, 5, "ORDINA");
  if (E.Motivo.empty()) ++Aree_;
  return E.Motivo;
}

std::string Definizioni::Layout(int64_t Numero, const Record_Locale& Rec) {
  Esito E(Rec);
  // The layout numbers go up: the last one tells how many per-layout files there are.
  E.Numeri().Intervallo(Numero, Ultimo_Layout_ + 1, kMassimo_Layout, "numero del layout");
  E.Testo(2, 40, "DESC").Testo(42, 40, "FONT").Cifre(82, 5, "ORDINA").Codice(88, "COL_OT");
  E.Testo(89, 60, "XLSRUN").Uno_Di(149, kSi_No, "XLSSTD");
  for (int k = 0; k < 9; ++k) {
    E.Testo(150 + 40 * static_cast<std::size_t>(k), 40, {"PARM_", k + 1});
    const int64_t Chiave = E.Byte(510 + static_cast<std::size_t>(k));
    if (Chiave != 0) E.Anche(Chiave_Di(Corrente_, Chiave, {"PKEY_", k + 1}));
  }
  E.Codice(519, "MODEST");
  if (E.Motivo.empty()) {
    ++Layout_;
    Ultimo_Layout_ = Numero;
  }
  return E.Motivo;
}

std::string Definizioni::Elementi(const Record_Locale& Rec) {
  Esito E(Rec);
  E.Numeri().Uno_Di(4, kVisibile, "VIS").Uno_Di(5, kTotale, "TOT").Testo(6, 40, "INTE").Testo(46, 40, "FORMATO");
  E.Testo(86, 60, "CALC").Testo(146, 10, "SINF").Uno_Di(156, kSi_No, "SNINT").Uno_Di(157, kSi_No, "SNTOT");
  E.Testo(158, 60, "VIS2");
  // A blank system is the layout's own.
  std::string Sistema = Trimmed(E.Campo(146, 10));
  if (Sistema.empty()) Sistema = Corrente_;
  if (E.Motivo.empty() && Sistemi_.count(Sistema) == 0) {
    E.Anche("il campo SINF nomina il sistema " + Sistema + ", che non \xE8 nell'elenco dei sistemi");
  }
  for (int f = 0; f < 25 && E.Motivo.empty(); ++f) {
    const std::size_t At = 316 + 64 * static_cast<std::size_t>(f);
    E.Uno_Di(At + 2, kOperatore_Elemento, {"OPER", 0, f + 1});
    if (E.Campo(At + 2, 1) == " ") continue;
    E.Anche(Chiave_Di(Sistema, E.Byte(At), {"KEY", 0, f + 1}));
    E.Uno_Di(At + 1, kBlocco, {"BLOCCO", 0, f + 1}).Testo(At + 3, 60, {"VALO", 0, f + 1});
    E.Uno_Di(At + 63, kRelazione, {"RELAZ", 0, f + 1});
  }
  return E.Motivo;
}

std::string Definizioni::Drill(const Record_Locale& Rec) {
  Esito E(Rec);
  E.Numeri().Anche(Chiave_Di(Corrente_, E.Byte(0), "K_KEY"));
  if (E.Motivo.empty() && (E.Byte(5) < 1 || E.Byte(5) > Layout_)) {
    E.Anche("il campo LAY nomina il layout " + std::to_string(E.Byte(5)) + ", che non esiste (i layout sono " +
            std::to_string(Layout_) + ")");
  }
  for (int k = 0; k < 9; ++k) {
    for (const auto& [At, Radice] : {std::pair{6, "KEYV"}, std::pair{15, "KEYO"}}) {
      const int64_t Chiave = E.Byte(static_cast<std::size_t>(At + k));
      if (Chiave != 0) E.Anche(Chiave_Di(Corrente_, Chiave, {Radice, k + 1}));
    }
  }
  E.Testo(24, 40, "DESC");
  for (int k = 0; k < 9; ++k) E.Testo(64 + 24 * static_cast<std::size_t>(k), 24, {"PRM", k + 1});
  E.Codice(280, "ANNULL");
  return E.Motivo;
}

std::string Definizioni::Filtro(const Record_Locale& Rec) {
  Esito E(Rec);
  E.Numeri().Anche(Chiave_Di(Corrente_, E.Byte(0), "KEY"));
  E.Uno_Di(1, kOperatore_Filtro, "OPER").Testo(2, 60, "VALO").Uno_Di(1026, kBlocco, "BLOCCO");
  return E.Motivo;
}

std::string Definizioni::Rilascio(int32_t Base) {
  // The first record of the structure carries the release; a structure of another release is not
  // stored at all, so the text must be a release ("{Rel.6.0.18}"), blank or never written (NUL
  // bytes): garbage there would drop the whole structure.
  const std::string_view Testo = text::trim_blanks(blocchi::Vista_Wire(Base, 5, 32));
  bool Mai_Scritto = true;
  for (int32_t k = 5; k <= 36; ++k) Mai_Scritto = Mai_Scritto && blocchi::Binario_Wire(Base, k, 1) == 0;
  const bool Forma = Testo.size() > 6 && Testo.substr(0, 5) == "{Rel." && Testo.back() == '}' &&
                     Testo.substr(5, Testo.size() - 6).find_first_not_of("0123456789.") == std::string_view::npos;
  if (!Mai_Scritto && !Testo.empty() && !Forma) return "il testo del rilascio della struttura non \xE8 un rilascio";
  Rilascio_Struttura_ = Testo == immagini::kRilascio_Struttura;
  return {};
}

std::string Definizioni::Struttura(int64_t Area, int64_t Chiave, int64_t Flag) const {
  // A free slot is all zero; a used one names an area and a key.
  if (Area == 0 && Chiave == 0) return Flag == 0 ? std::string() : "un posto senza area n\xE9 chiave ha layout";
  if (Area < 1 || Area > Aree_) {
    return "il campo AREA nomina l'area " + std::to_string(Area) + ", che non esiste (le aree sono " +
           std::to_string(Aree_) + ")";
  }
  return Chiave_Di(Corrente_, Chiave, "KEY");
}

}  // namespace kyx::verifica
