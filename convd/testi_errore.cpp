#include "convd/testi_errore.h"

namespace kyx::convd {

std::string Descrizione_Errore(int Numero) {
  switch (Numero) {
    case data::kNotOpen: return "Operazione non consentita su una connessione o una tabella chiusa";
    case data::kNoCurrentRecord: return "Nessuna riga corrente";
    case data::kItemNotFound: return "Tabella, colonna o indice non trovato";
    case data::kFieldTooSmall: return "Il campo \xE8 troppo piccolo per il valore";
    case data::kNumericOverflow: return "Valore numerico fuori dai limiti del campo";
    case data::kTypeMismatch: return "Tipo di dato non corrispondente";
    case data::kBadCriteria: return "Richiesta non valida";
    case data::kNotADatabase: return "Il file non \xE8 un database in un formato riconosciuto";
    case data::kFileNotFound: return "File del database non trovato";
    case data::kFileError: return "Il file non pu\xF2 essere creato, letto, scritto o rinominato";
    case data::kNotRecordsetFile: return "Il file non \xE8 un insieme di righe salvato";
    case data::kNotSupported: return "Operazione non consentita";
    case data::kAlreadyExists: return "La tabella o l'indice esiste gi\xE0";
    case data::kRowNotFound: return "La riga non \xE8 pi\xF9 nella tabella";
    case kUso_Null: return "Uso non valido di Null";
    default: break;
  }
  // The SQLite engine reports an extended result code: its low byte is the primary code.
  switch (Numero & 0xFF) {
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

data::Status In_Italiano(const data::Status& s, std::string_view Dove) {
  std::string Testo = Descrizione_Errore(s.number());
  if (!Dove.empty()) Testo += ": " + std::string(Dove);
  return data::Status::Error(s.number(), Testo);
}

}  // namespace kyx::convd
