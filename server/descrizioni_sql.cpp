// The description update from the master database's table KYX_DS_00F.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "platform/data/forward_recordset.h"
#include "platform/data/italian_text.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/host/read_ahead.h"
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
void Testo(const data::Value& v, std::string& Testo_Riga) {
  if (v.kind() == data::Value::Kind::Text) Testo_Riga.assign(v.text());
  else Testo_Riga = v.AsText();
}

// Rows read from the database and not yet stored, as the update applies them.
struct Riga_Letta {
  std::string Stato, Codice, Descrizione;
  int64_t Chiave = 0, Progressivo = 0;
};
struct Blocco_Letto {
  std::vector<Riga_Letta> Righe;  // the first Numero are this block's; the others keep their room
  size_t Numero = 0;
};
constexpr size_t kRighe_Blocco = 2000;

bool Errore_Descrizioni(const std::string& Motivo) {
  Messaggio_Critico("Errore nell'aggiornamento\rdelle Descrizioni\r" + Motivo);
  Chiudi_DB_SQL();
  return false;
}

// The master database's link dropped under an open connection.
bool Collegamento_Perso() { return Cn_SQL && !Cn_SQL->IsOpen(); }

}  // namespace

bool Descrizioni_SQL_Database_Perso = false;

bool Aggiorna_Descrizioni_SQL(const std::string& Pannello) {
  Descrizioni_SQL_Database_Perso = false;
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
  if (!Apri_DB_SQL(DataBase_SQL)) {
    Descrizioni_SQL_Database_Perso = true;
    return Errore_Descrizioni("del database " + DataBase_SQL + "\r" + Errore_DB_SQL);
  }
  data::ForwardRecordset Rs;
  const data::Status s =
      Rs.Open(*Cn_SQL, "Select S_DS_STAT,S_DS_KEY,S_DS_CODI,S_DS_PROG,S_DS_DESC from KYX_DS_00F where S_DS_TIME >='" +
                           Da + "'");
  if (!s.ok()) {
    Descrizioni_SQL_Database_Perso = Collegamento_Perso();
    return Errore_Descrizioni(data::UserText(s));
  }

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
  // The rows come from the database in blocks while they are read: a read cut off half-way (a
  // lost link) leaves the update incomplete, never taken for the end of the rows. They are read
  // on a thread of their own, a few blocks ahead of their storing here: the driver's reading and
  // the descriptions database's writing go on side by side. Nothing else uses the master
  // database's connection meanwhile: the long work's scope keeps the user away.
  host::LongWork Lavoro;
  data::Status Lettura;
  host::ReadAhead<Blocco_Letto> Lettore([&Rs, &Lettura](Blocco_Letto& b) {
    b.Numero = 0;
    if (!Lettura.ok()) return false;
    if (b.Righe.size() < kRighe_Blocco) b.Righe.resize(kRighe_Blocco);
    while (b.Numero < kRighe_Blocco && !Rs.AfterLast()) {
      // Status, key, code, progressive, description, as the query names them.
      Riga_Letta& r = b.Righe[b.Numero++];
      Testo(Rs.Field(0), r.Stato);
      r.Chiave = Rs.Field(1).AsInteger();
      Testo(Rs.Field(2), r.Codice);
      r.Progressivo = Rs.Field(3).AsInteger();
      Testo(Rs.Field(4), r.Descrizione);
      Lettura = Rs.MoveNext();
      if (!Lettura.ok()) break;
    }
    return b.Numero > 0;
  });
  int64_t Confermate = 0;
  Blocco_Letto Blocco;
  while (Completo && Lettore.Next(Blocco)) {
    for (size_t i = 0; i < Blocco.Numero; ++i) {
      ++Righe;
      const Riga_Letta& r = Blocco.Righe[i];
      // Committed as the server's update commits, the window's events running meanwhile.
      if (!Applica_Descrizione_In_Serie(r.Stato, r.Chiave, r.Progressivo, r.Codice, r.Descrizione) ||
          !Conferma_Ogni_Blocco(Righe, Confermate)) {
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
  }
  Lettore.Stop();
  if (!Lettura.ok()) {
    Completo = false;
    Descrizioni_SQL_Database_Perso = Collegamento_Perso();
  }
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
    return Lettura.ok() ? false : Errore_Descrizioni(data::UserText(Lettura));
  }
  if (!Conferma_MDB1_Copia(Annullati_Tolti)) return false;
  Avvisa_Codici_Troppo_Lunghi();
  Data_Descrizioni = Nuova_Data;
  Scrivi_Ini(Sezione, "Data", Nuova_Data);
  return true;
}

}  // namespace kyx
