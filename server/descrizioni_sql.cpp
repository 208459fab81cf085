// The description update from the master database's table KYX_DS_00F.
#include <chrono>
#include <string>
#include <string_view>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "platform/data/forward_recordset.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"
#include "server/descrizioni_server.h"
#include "server/master_sql.h"
#include "server/risposta.h"

namespace kyx {

namespace {

constexpr const char* kMai = "00000000000000";

void Mostra_Conteggio(const std::string& Pannello, int64_t Righe) {
  host::host().SetPanel(Pannello, vb::Format(static_cast<double>(Righe), "\\ ###,###\\ "));
}

// A text field as the row's text: a text as it stands, any other value as its text.
std::string_view Testo(const data::Value& v, std::string& Appoggio) {
  if (v.kind() == data::Value::Kind::Text) return v.text();
  Appoggio = v.AsText();
  return Appoggio;
}

bool Errore_Descrizioni(const std::string& Motivo) {
  Messaggio_Critico("Errore nell'aggiornamento\rdelle Descrizioni\r" + Motivo);
  Chiudi_DB_SQL();
  return false;
}

}  // namespace

bool Aggiorna_Descrizioni_SQL(const std::string& Pannello) {
  host::host().SetPanel(Pannello, "");
  if (!Rs_Descrizioni) Apri_MDB1(false, false);
  if (!Rs_Descrizioni) return false;

  // Taken before the query runs: a row changed while the rows are read is asked for next time.
  const std::string Nuova_Data = vb::FormatDate(vb::Now(), "yyyymmddhhnnss");
  const std::string Sezione = Numero_Cifre(Profilo_Corrente, 3);
  std::string Ultima_Data = Leggi_Ini(Sezione, "Data", kMai);
  if (Ultima_Data.size() < 14) Ultima_Data = kMai;
  Ultima_Data.resize(14);
  // The profile value goes into the query text: its quotes are doubled.
  const std::string Da = vb::Replace(Ultima_Data, "'", "''");

  // The login sequence has closed the master database before this step: it is opened here and
  // closed at the end.
  if (!Apri_DB_SQL(DataBase_SQL)) return Errore_Descrizioni("del database " + DataBase_SQL + "\r" + Errore_DB_SQL);
  data::ForwardRecordset Rs;
  const data::Status s =
      Rs.Open(*Cn_SQL, "Select S_DS_STAT,S_DS_KEY,S_DS_CODI,S_DS_PROG,S_DS_DESC from KYX_DS_00F where S_DS_TIME >='" +
                           Da + "'");
  if (!s.ok()) return Errore_Descrizioni(s.description());

  // The rows go into a copy of the descriptions database, put in place only when every row is
  // in: an update that stops half-way leaves the stored descriptions as they were.
  if (!Inizia_MDB1_Copia()) {
    Rs.Close();
    Chiudi_DB_SQL();
    return false;
  }
  int64_t Righe = 0;
  bool Completo = true;
  Azzera_Codici_Troppo_Lunghi();
  if (Cn_MDB1 && !Cn_MDB1->InTransaction()) Cn_MDB1->BeginTransaction();
  // The rows take the path of the server's update: a code new to a table that started empty is
  // inserted without looking it up, and the rows of one code in a row make one insert.
  Inizia_Serie_Descrizioni();
  auto Ultimi_Eventi = std::chrono::steady_clock::now();
  std::string Stato, Codice, Descrizione;
  // The rows come from the database in blocks while they are read: a read cut off half-way (a
  // lost link) leaves the update incomplete, never taken for the end of the rows.
  data::Status Lettura;
  int64_t Confermate = 0;
  for (; !Rs.AfterLast(); Lettura = Rs.MoveNext()) {
    ++Righe;
    // Status, key, code, progressive, description, as the query names them.
    if (!Applica_Descrizione_In_Serie(Testo(Rs.Field(0), Stato), Rs.Field(1).AsInteger(), Rs.Field(3).AsInteger(),
                                      Testo(Rs.Field(2), Codice), Testo(Rs.Field(4), Descrizione))) {
      Completo = false;
      break;
    }
    // Committed as the server's update commits, the window's events running meanwhile.
    if (!Conferma_Ogni_Blocco(Righe, Confermate)) {
      Completo = false;
      break;
    }
    // The count and the window's events, at most every Intervallo_Eventi_Descrizioni: a million
    // rows come in seconds.
    if (Righe % 100 == 0) {
      const auto Ora = std::chrono::steady_clock::now();
      if (Ora - Ultimi_Eventi >= Intervallo_Eventi_Descrizioni) {
        Mostra_Conteggio(Pannello, Righe);
        host::DoEvents();
        Ultimi_Eventi = std::chrono::steady_clock::now();
      }
    }
  }
  if (!Lettura.ok()) Completo = false;
  Rs.Close();
  // The code still held goes in, the codes marked "A" go out; "Data" moves on only when every
  // row is on disk.
  bool Annullati_Tolti = false;
  if (Completo && !Termina_Serie_Descrizioni(&Annullati_Tolti)) Completo = false;
  if (!Conferma_Descrizioni()) Completo = false;
  Chiudi_Serie_Descrizioni();
  Chiudi_DB_SQL();
  Mostra_Conteggio(Pannello, Righe);
  if (!Completo) {
    Annulla_MDB1_Copia();
    return Lettura.ok() ? false : Errore_Descrizioni(Lettura.description());
  }
  if (!Conferma_MDB1_Copia(Annullati_Tolti)) return false;
  Avvisa_Codici_Troppo_Lunghi();
  Data_Descrizioni = Nuova_Data;
  Scrivi_Ini(Sezione, "Data", Nuova_Data);
  return true;
}

}  // namespace kyx
