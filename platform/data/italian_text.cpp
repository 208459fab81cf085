#include "platform/data/italian_text.h"

#include "platform/data/columnar_query.h"

namespace kyx::data {

std::string ItalianText(int number) {
  switch (number) {
    case kNotOpen: return "Operazione non consentita su una connessione o una tabella chiusa";
    case kNoCurrentRecord: return "Nessuna riga corrente";
    case kItemNotFound: return "Tabella, colonna o indice non trovato";
    case kFieldTooSmall: return "Il campo \xE8 troppo piccolo per il valore";
    case kNumericOverflow: return "Valore numerico fuori dai limiti del campo";
    case kTypeMismatch: return "Tipo di dato non corrispondente";
    case kBadCriteria: return "Richiesta non valida";
    case kNotADatabase: return "Il file non \xE8 un database in un formato riconosciuto";
    case kFileNotFound: return "File del database non trovato";
    case kFileError: return "Il file non pu\xF2 essere creato, letto, scritto o rinominato";
    case kNotRecordsetFile: return "Il file non \xE8 un insieme di righe salvato";
    case kNotSupported: return "Operazione non consentita";
    case kAlreadyExists: return "La tabella o l'indice esiste gi\xE0";
    case kRowNotFound: return "La riga non \xE8 pi\xF9 nella tabella";
    case kInvalidUseOfNull: return "Uso non valido di Null";
    default: break;
  }
  // The SQLite engine reports an extended result code: its low byte is the primary code.
  switch (number & 0xFF) {
    case 3: return "Accesso al database negato";
    case 4: return "Operazione sul database interrotta";
    case 5: return "Il database \xE8 in uso da un altro programma";
    case 6: return "Una tabella del database \xE8 bloccata";
    case 7: return "Memoria insufficiente";
    case 8: return "Il database \xE8 di sola lettura";
    case 9: return "Operazione sul database interrotta";
    case 10: return "Errore di lettura o di scrittura del file del database";
    case 11: return "Il file del database \xE8 danneggiato";
    case 13: return "Il disco \xE8 pieno";
    case 14: return "Impossibile aprire il file del database";
    case 17: return "La struttura del database \xE8 cambiata durante l'operazione";
    case 18: return "Valore troppo grande";
    case 19: return "Valore non ammesso dai vincoli della tabella";
    case 20: return "Tipo di dato non corrispondente";
    case 23: return "Accesso al database non autorizzato";
    case 26: return "Il file non \xE8 un database in un formato riconosciuto";
    default: return "Errore del database";
  }
}

std::string SqlState(const Status& s) {
  // The ODBC connection writes a driver's diagnostic as its five-character SQLSTATE (digits and
  // capital letters, at least one digit: "08001", "HY000", "42S02"), a blank and the driver's
  // text. A message of the SQLite engine never opens so ("CHECK constraint failed" has no digit).
  const std::string& d = s.description();
  if (s.ok() || d.size() < 6 || d[5] != ' ') return "";
  bool digit = false;
  for (std::size_t i = 0; i < 5; ++i) {
    const char c = d[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return "";
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit ? d.substr(0, 5) : "";
}

std::string UserText(const Status& s, std::string_view where) {
  if (s.ok()) return "";
  std::string text;
  if (!SqlState(s).empty()) {
    text = s.description();
  } else if (IsSumOverflow(s)) {
    // The engine's generic error says what went wrong only in its text: a sum beyond 64 bits.
    text = "Somma fuori dai limiti di un intero di 64 bit";
  } else {
    text = ItalianText(s.number());
    if (!s.subject().empty()) text += " (" + s.subject() + ")";
  }
  if (!where.empty()) text += ": " + std::string(where);
  return text;
}

std::string NumberAndText(const Status& s) { return std::to_string(s.number()) + " - " + UserText(s); }

Status InItalian(const Status& s, std::string_view where) {
  if (s.ok()) return s;
  return Status::Error(s.number(), UserText(s, where));
}

}  // namespace kyx::data
