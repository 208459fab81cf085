#include "replica/master.h"

#include <chrono>
#include <cstddef>
#include <set>
#include <thread>
#include <utility>

#include "platform/data/field.h"
#include "platform/data/italian_text.h"
#include "platform/data/odbc_batch.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"
#include "replica/stato_replica.h"
#include "server/immagini_master.h"

namespace kyx {

std::unique_ptr<data::OdbcConnection> Connessione_Master;
std::vector<Errore_SQL> Errori_Master;

namespace {

constexpr char kCrea_Tabella[] =
    "CREATE TABLE [dbo].[KYX_MASTER] ( [Chiave] [char] (22) NOT NULL DEFAULT ' ' , [Dati] [image] NULL )";
constexpr char kCrea_Indice[] = "CREATE INDEX [KYX_MASTER_X] ON [dbo].[KYX_MASTER] ([CHiave])";
constexpr char kSvuota[] = "DELETE FROM [dbo].[KYX_MASTER] ";
constexpr char kTogli_Riga[] = "DELETE FROM [dbo].[KYX_MASTER] WHERE [Chiave] = ?";
constexpr char kAggiungi_Riga[] = "INSERT INTO [dbo].[KYX_MASTER] ([Chiave], [Dati]) VALUES (?, ?)";

bool Sql_Server() {
  return Connessione_Master && Connessione_Master->dbms().find("SQL Server") != std::string::npos;
}

// A statement as the connected server reads it: SQL Server takes it as written; the others
// know no brackets, no "dbo" schema and no image type (their bytes column is BYTEA).
std::string Sql(const std::string& Testo) {
  if (Sql_Server()) return Testo;
  std::string t = vb::Replace(vb::Replace(Testo, "[dbo].", ""), "[image]", "BYTEA");
  return vb::Replace(vb::Replace(t, "[", ""), "]", "");
}

// A failed call into the collection: a driver's diagnostic comes as "SQLSTATE [source]text" and
// keeps the driver's text; any other failure takes the program's Italian text of its number.
void Annota(const data::Status& s) {
  Errore_SQL e;
  e.Numero = s.number();
  e.Stato_SQL = data::SqlState(s);
  const bool stato = !e.Stato_SQL.empty();
  std::string d = stato ? s.description().substr(6) : data::UserText(s);
  while (!d.empty() && d.front() == '[' && d.find(']') != std::string::npos) {
    const auto fine = d.find(']');
    e.Provenienza += d.substr(0, fine + 1);
    d = d.substr(fine + 1);
  }
  e.Descrizione = d;
  e.Errore_Nativo = stato && s.number() != -1 ? s.number() : 0;
  Errori_Master.push_back(std::move(e));
}

bool Riuscito(const data::Status& s) {
  if (!s.ok()) Annota(s);
  return s.ok();
}

bool Esegui(const std::string& Testo) {
  if (!Connessione_Master) return Riuscito(data::Status::Error(data::kNotOpen, "The connection is closed"));
  return Riuscito(Connessione_Master->Execute(Sql(Testo)));
}

bool Tabella_Presente(bool& Presente) {
  Presente = false;
  std::vector<std::string> Tabelle;
  if (!Riuscito(Connessione_Master->ListTables(&Tabelle))) return false;
  // Only tables are listed (a view of that name does not count); a server that folds names to
  // lower case keeps "kyx_master".
  for (const auto& t : Tabelle) Presente = Presente || data::SameName(t, "KYX_MASTER");
  return true;
}

// The rows of the entry waiting to be sent: they go to the server as one parameter array per
// block (a block is bounded in rows and bytes, a big system's keys and values files being
// megabytes each), inside the entry's transaction, in place of a DELETE and an INSERT per row.
class Righe_In_Attesa {
 public:
  void Azzera() {
    Attesa_.clear();
    Byte_ = 0;
    Inviate_.clear();
    Scrittura_.reset();
    Togli_.reset();
  }

  // Replaces the row of `Chiave` with one holding `Dati` (no data at all when null). A row still
  // waiting is replaced where it waits; one already sent is deleted first.
  bool Scrivi(const std::string& Chiave, const std::string* Dati) {
    const std::string Trovare(text::rtrim_blanks(Chiave));
    for (auto& r : Attesa_) {
      if (r.Trovare == Trovare) {
        Byte_ -= r.Dati.size();
        r = Riga{Trovare, Chiave, Dati != nullptr, Dati ? *Dati : std::string()};
        Byte_ += r.Dati.size();
        return true;
      }
    }
    if (Inviate_.count(Trovare) && !Togli(Trovare)) return false;
    Attesa_.push_back(Riga{Trovare, Chiave, Dati != nullptr, Dati ? *Dati : std::string()});
    Byte_ += Attesa_.back().Dati.size();
    if (Attesa_.size() >= kRighe_Blocco || Byte_ >= kByte_Blocco) return Invia();
    return true;
  }

  // Sends the rows waiting. False when the server refused them (the reason is in Errori_Master).
  bool Invia() {
    if (Attesa_.empty()) return true;
    if (!Connessione_Master) return Riuscito(data::Status::Error(data::kNotOpen, "The connection is closed"));
    data::Status s;
    if (!Scrittura_) {
      Scrittura_ = std::make_unique<data::OdbcBatch>();
      data::OdbcBatch::Limits Limiti;
      Limiti.rows = kRighe_Blocco;
      Limiti.bytes = 2 * kByte_Blocco;
      s = Scrittura_->Prepare(*Connessione_Master, Sql(kAggiungi_Riga), {data::BatchType::kText, data::BatchType::kBytes},
                              Limiti);
    }
    data::Value v[2];
    for (std::size_t i = 0; s && i < Attesa_.size(); ++i) {
      Chiave_Corrente = Attesa_[i].Chiave;
      v[0] = data::Value(Attesa_[i].Chiave);
      if (Attesa_[i].Con_Dati) v[1] = data::Value(std::move(Attesa_[i].Dati));
      else v[1].SetNull();
      s = Scrittura_->Add(v, 2);
    }
    if (s) s = Scrittura_->Flush();
    if (s) {
      for (const auto& r : Attesa_) Inviate_.insert(r.Trovare);
    } else {
      Scrittura_.reset();
    }
    Attesa_.clear();
    Byte_ = 0;
    return Riuscito(s);
  }

 private:
  // Rows and bytes of one block.
  static constexpr std::size_t kRighe_Blocco = 500;
  static constexpr std::size_t kByte_Blocco = std::size_t{16} << 20;

  struct Riga {
    std::string Trovare;  // the key without its trailing blanks, as the column compares it
    std::string Chiave;
    bool Con_Dati = false;
    std::string Dati;
  };

  // Deletes the row of a key sent before. The key travels as a parameter: an apostrophe in a
  // user name cannot break the statement.
  bool Togli(const std::string& Trovare) {
    data::Status s;
    if (!Togli_) s = Connessione_Master->Prepare(Sql(kTogli_Riga), &Togli_);
    if (s) s = Togli_->Bind(1, data::Value(Trovare));
    if (s) s = Togli_->Run();
    if (!s) Togli_.reset();
    return Riuscito(s);
  }

  std::vector<Riga> Attesa_;
  std::size_t Byte_ = 0;
  std::set<std::string> Inviate_;
  std::unique_ptr<data::OdbcBatch> Scrittura_;
  std::unique_ptr<data::Statement> Togli_;
};

Righe_In_Attesa Righe;

bool Scrivi_Riga(const std::string& Chiave, const std::string* Dati) {
  if (!Connessione_Master) return Riuscito(data::Status::Error(data::kNotOpen, "The connection is closed"));
  Chiave_Corrente = Chiave;
  return Righe.Scrivi(Chiave, Dati);
}

}  // namespace

bool Apri_SQL_Replica(const Campi_Voce& Campi) {
  Connessione_Master.reset();
  data::OdbcTarget t;
  t.server = vb::Trim(Campi.txtSQLServer);
  t.database = vb::Trim(Campi.txtSQLDataBase);
  t.user = vb::Trim(Campi.txtSQLUtente);
  t.password = vb::Trim(Campi.txtSQLPassword);
  auto Cn = std::make_unique<data::OdbcConnection>();
  if (!Riuscito(Cn->Open(t, 5))) {
    Mostra_Errori_SQL();
    return false;
  }
  Connessione_Master = std::move(Cn);
  host::DoEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return true;
}

bool Prepara_Tabella_Master() {
  bool Presente = false;
  bool ok = Connessione_Master && Tabella_Presente(Presente);
  if (!Connessione_Master) Riuscito(data::Status::Error(data::kNotOpen, "The connection is closed"));
  // Creating the empty table touches no data: it stands even when the entry does not complete.
  if (ok && !Presente) ok = Esegui(kCrea_Tabella) && Esegui(kCrea_Indice);
  if (ok) ok = Riuscito(Connessione_Master->BeginTransaction());
  Righe.Azzera();
  if (ok) ok = Esegui(kSvuota) && Scrivi_Riga(std::string(22, '+'), nullptr);
  if (!ok) {
    Mostra_Errori_SQL();
    return false;
  }
  host::DoEvents();
  return true;
}

bool Scrivi_Riga_Master(const std::string& Sistema, const std::string& Tipo, const std::string& Elemento) {
  std::string Dati;
  if (!files::read_file(files::native_path(File_Lavoro), Dati)) return false;
  return Scrivi_Riga(immagini::Chiave_Master(Sistema, Tipo, Elemento), &Dati);
}

bool Scrivi_Riga_Sicurezza(const std::string& Dati) { return Scrivi_Riga(std::string(22, '+'), &Dati); }

bool Conferma_Master() {
  // The rows still waiting go first: a commit says the whole entry is in the table.
  const bool Inviate = Righe.Invia();
  Righe.Azzera();
  if (Inviate && Connessione_Master && Connessione_Master->InTransaction() && Riuscito(Connessione_Master->Commit()))
    return true;
  if (Errori_Master.empty()) Riuscito(data::Status::Error(data::kNotOpen, "No transaction is open"));
  Mostra_Errori_SQL();
  return false;
}

bool Chiudi_SQL_Replica() {
  Righe.Azzera();
  if (Connessione_Master) Connessione_Master->Close();  // an uncommitted entry is rolled back
  Connessione_Master.reset();
  host::DoEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return true;
}

void Mostra_Errori_SQL() {
  if (Errori_Master.empty()) {
    host::MsgBox("Errore non previsto", host::vbCritical, kTitolo_Errore_Replica);
    return;
  }
  std::string Testo;
  for (const auto& e : Errori_Master) {
    Testo += "Errore Numero  : " + std::to_string(e.Numero) + "\r";
    Testo += "  Descrizione  : " + e.Descrizione + "\r";
    Testo += "  Provenienza  : " + e.Provenienza + "\r";
    Testo += "  Stato SQL    : " + e.Stato_SQL + "\r";
    Testo += "  Errore nativo: " + std::to_string(e.Errore_Nativo) + "\r";
  }
  Testo += "Totale errori  : " + std::to_string(Errori_Master.size());
  Errori_Master.clear();
  host::MsgBox(Testo, host::vbCritical, kTitolo_Errore_Replica);
}

namespace master {
void reset() {
  Righe.Azzera();
  Connessione_Master.reset();
  Errori_Master.clear();
}
}  // namespace master

}  // namespace kyx
