#include "engine/esecuzione_query.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/agganci_motore.h"
#include "engine/avanzamento.h"
#include "engine/campi.h"
#include "engine/dati_memoria.h"
#include "engine/log_query.h"
#include "engine/modi_esecuzione.h"
#include "engine/passo_corrente.h"
#include "engine/query_elaborazione.h"
#include "engine/ricalcola_colonne.h"
#include "engine/righe_totale.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "engine/unione_righe.h"
#include "engine/valore_fuori_portata.h"
#include "platform/data/columnar_cache.h"
#include "platform/data/columnar_query.h"
#include "platform/data/italian_text.h"
#include "platform/data/static_recordset.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/host/wait_notice.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

using motore::Cifre;

size_t C(int n) { return static_cast<size_t>(n); }

// The select list of a query: widths of its text items (0 = number) and where each item starts
// in a server record.
struct Voci {
  std::vector<int32_t> larghezze;
  std::vector<int32_t> posizioni;
  int16_t numero = 0;
};

Voci Analizza(const std::string& Sql) {
  Voci v;
  Analizza_Select(Sql, v.larghezze, v.posizioni, v.numero);
  v.larghezze.resize(C(v.numero) + 1, 0);
  v.posizioni.resize(C(v.numero) + 2, 0);
  return v;
}

}  // namespace

data::Status Apri_Query(data::StaticRecordset& Rs, data::Connection& Cn, const std::string& Sql) {
  if (Cn.backend() != data::Backend::ODBC) return Rs.Open(Cn, Sql);
  // Until the first row comes the panel "Stato" says what the run waits for, with the seconds
  // waited, as it does for the data server; then "Numero" counts the rows as they come. The
  // panel's text comes back at the end, however the query ends.
  host::WaitNotice avviso([](int64_t s) { return "In attesa del database SQL (" + std::to_string(s) + " s)"; });
  const auto inizio = std::chrono::steady_clock::now();
  std::atomic<int64_t> lette{0};
  Avanzamento avanzamento;
  const auto attesa = [&] {
    const int64_t n = lette;
    if (n == 0)
      avviso.Show(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inizio).count());
    else
      avanzamento.Righe(n, 0);
    host::DoEvents();
  };
  return host::LongWork::Aside(
      [&] { return Rs.Open(Cn, Sql, data::LockMode::kReadOnly, [&lette](int64_t n) { lette = n; }); }, attesa,
      std::chrono::milliseconds(40));
}

namespace {

// The work table emptied: a new one with the same fields.
void Svuota_Lavoro() {
  auto rs = std::make_unique<data::StaticRecordset>();
  for (const data::FieldInfo& f : Rs_Lavoro->Fields()) (void)rs->AppendField(f);
  (void)Rs_Lavoro->Close();
  Rs_Lavoro.reset();
  if (rs->OpenFabricated().ok()) Rs_Lavoro = std::move(rs);
}

// The cell of DATI that the merge would take item j of a row of query q to.
Cella_Risultato Cella_Voce(int16_t q, int j, const std::vector<data::Value>& riga) {
  return Cella_Lavoro(q, j, [&riga](int i) { return i >= 0 && C(i) < riga.size() ? riga[C(i)] : data::Value::Null(); });
}

// Item j of a row of query q that the work table's column cannot hold (a sum past the 17 digits of
// an exact column), told as the cell of DATI the merge would take it to.
data::Status Voce_Fuori_Portata(int16_t q, int j, const std::vector<data::Value>& riga) {
  const Cella_Risultato cella = Cella_Voce(q, j, riga);
  return Cella_Fuori_Portata(cella.Colonna, cella.Codici);
}

// A query the database stopped at a sum beyond 64 bits of thousandths, far past the 17 digits a
// cell holds, without a word of which sum: told as the cell of DATI that the first group beyond
// them would go to, as a sum past 17 digits is. Any other failure, or one whose group or cell
// cannot be told, comes back as it is.
data::Status Somma_Fuori_Portata(data::Connection& Cn, const std::string& Sql, int16_t q, const data::Status& Motivo) {
  data::SumOverflow oltre;
  if (!data::IsSumOverflow(Motivo) || !data::FindSumOverflow(Cn, Sql, &oltre)) return Motivo;
  const Cella_Risultato cella = Cella_Voce(q, oltre.item, oltre.row);
  return cella.Colonna < 0 ? Motivo : Cella_Fuori_Portata(cella.Colonna, cella.Codici);
}

// Appends the rows of a query of the local dialect to the work rows, field j into field j: from
// the columnar copy of the data set when the text is one that it answers, else from the database.
// The failure when the query fails, wherever it fails (refused by the database, cut off while its
// rows come, a sum beyond 64 bits, a value the work table's column cannot hold: a sum beyond 17
// digits in an exact column): then no row of it is added. A sum too large is told by the cell it
// would go to (Fuori_Portata) wherever that can be told.
data::Status Copia_Righe(data::Connection& Cn, const std::string& Sql, int16_t q, const Voci& voci) {
  Passo_Corrente passo("Copia_Righe");
  // The rows of the data set read and scanned, then the work rows made: both counts move.
  Avanzamento lette, fatte;
  data::Status rifiuto;
  const auto aggiungi = [&](const std::vector<data::Value>& riga) {
    // Closed meanwhile: the rest of the block handed out is passed over.
    if (host::LongWork::Closing()) return;
    fatte.Riga();
    if (!rifiuto.ok() || !Rs_Lavoro->AddNew().ok()) return;
    const int campi = std::min<int>(static_cast<int>(riga.size()), voci.numero);
    for (int j = 0; j < campi && rifiuto.ok(); ++j)
      if (Fuori_Portata(Rs_Lavoro->Set(j, riga[C(j)]))) rifiuto = Voce_Fuori_Portata(q, j, riga);
    if (!rifiuto.ok() || !Rs_Lavoro->Update().ok()) Rs_Lavoro->CancelUpdate();
  };
  // The user closed the program: the read stops at its next block, and the run ends without a
  // result (the caller looks at Closing before it merges).
  const auto letta = [&](int64_t righe, int64_t totale) {
    lette.Righe(righe, totale);
    return !host::LongWork::Closing();
  };
  data::Status colonnare;
  if (!data::AnswerFromColumnarCache(Cn, Sql, aggiungi, letta, &colonnare)) {
    if (host::LongWork::Closing()) return data::Status::Ok();
    data::StaticRecordset rs;
    if (data::Status s = Apri_Query(rs, Cn, Sql); !s.ok()) return Somma_Fuori_Portata(Cn, Sql, q, s);
    std::vector<data::Value> riga(C(std::max(rs.FieldCount(), 0)));
    // The rows are all read: the count of the work rows made moves toward their total.
    fatte.Righe(0, rs.RecordCount());
    if (rs.RecordCount() > 0 && rs.MoveFirst().ok()) {
      for (; !rs.AfterLast() && rifiuto.ok() && !host::LongWork::Closing(); (void)rs.MoveNext()) {
        for (int j = 0; j < rs.FieldCount(); ++j) riga[C(j)] = rs.Field(j);
        aggiungi(riga);
      }
    }
  }
  if (!colonnare.ok()) return Somma_Fuori_Portata(Cn, Sql, q, colonnare);
  if (!rifiuto.ok()) {
    Svuota_Lavoro();
    return rifiuto;
  }
  // Back to the first row for the merge.
  (void)Rs_Lavoro->MoveFirst();
  return data::Status::Ok();
}

// Steps 4 to 7 of one query run: translation, DATI2, the rows, the merge. `Ultima` tells that no
// query of the run reads the data set after this one: a large columnar copy of it is let go
// before the merge, which with the result's rows takes the most memory of the run.
void Esegui_Una(int16_t q, int32_t Passata, std::string Sql, bool Ultima) {
  // After a failed reply of the server, or once the user has closed the program, the run ends
  // without a result: nothing more is asked.
  if (Risposta_Server_Fallita || host::LongWork::Closing()) return;
  const std::string& sistema = Query_Sistema[C(q)];
  int32_t mancanti = 0;
  // Another system's keys are numbered its own way, in every mode.
  Sql = Traduci_Chiavi_Server(Sql, sistema, mancanti);
  if (Sql.empty()) return;
  const Voci voci = Analizza(Query_Testo[C(q)]);
  if (!Crea_Dati2(Query_Testo[C(q)])) return;

  const std::string modo = Modo_Esecuzione();
  if (modo == "AS400") {
    Sql = Scegli_Tabella(Sql, sistema);
    if (Sql.empty()) return;
    Scrivi_Log(modo, q, Sql);
    Righe_Server(Sql, Tracciato_Record{voci.larghezze, voci.posizioni, voci.numero}, *Rs_Lavoro);
    // A reply that failed ends the run without a result: the rows that came before the failure
    // are not merged (on a big result that merge alone took seconds, and served nothing).
    if (Risposta_Server_Fallita) {
      (void)Rs_Lavoro->Close();
      Rs_Lavoro.reset();
      return;
    }
  } else {
    // A system the systems list does not hold has no data table here: its query reads nothing,
    // as the server's table choice skips it.
    if (!Sistema_Elencato(sistema)) return;
    // Both local dialects read the system's own data table, "KYX_D0_00F_" and its code.
    Sql = Tabella_Sistema(Sql, sistema);
    Scrivi_Log(modo, q, Sql);
    data::Connection* cn = Connessione_Modo(modo);
    if (modo == "SQL") {
      // A query the SQL database fails (refused, or its rows cut off by a lost link) ends the
      // run without a result, as a failed reply of the data server does: one message with the
      // driver's reason, nothing merged, nothing saved into the history. A link lost on the way
      // leaves the connection closed, and the next run opens it again (Apri_Database_Modo).
      const data::Status s =
          cn ? Copia_Righe(*cn, Sql, q, voci)
             : data::Status::Error(data::kNotOpen, "il database " + DataBase_SQL + " non \xE8 aperto");
      if (!s.ok()) {
        Esecuzione_Fallita(q, Sql, s);
        if (Rs_Lavoro) (void)Rs_Lavoro->Close();
        Rs_Lavoro.reset();
        return;
      }
    } else if (cn) {
      // A sum that no cell can hold (past the 17 digits of an exact column, or past 64 bits,
      // which stops the query whole) leaves the result without the query's rows: the run ends
      // without it, after the message that names the cell, as an overflow in the merge does;
      // nothing is shown or saved into the history. A query that the local database refuses for
      // another reason says so, with the reason; the run goes on with the rows it has (none of
      // that query).
      if (const data::Status s = Copia_Righe(*cn, Sql, q, voci); !s.ok()) {
        if (!Fuori_Portata(s) && !data::IsSumOverflow(s)) {
          Errore_Query(q, Sql, s);
        } else {
          Esecuzione_Fallita(q, Sql, s);
          if (Rs_Lavoro) (void)Rs_Lavoro->Close();
          Rs_Lavoro.reset();
          return;
        }
      }
    }
  }
  // Closed while the rows came: they are not merged, and the run ends without a result.
  if (host::LongWork::Closing()) {
    if (Rs_Lavoro) (void)Rs_Lavoro->Close();
    Rs_Lavoro.reset();
    return;
  }
  if (Ultima) data::ColumnarCache::DropLarge();
  // The descriptions the finishing will read whole begin to be read beside the merge.
  if (Passata == 1 && Rs_Lavoro) Anticipa_Descrizioni(Rs_Lavoro->RecordCount());
  // A sum that a cell of DATI cannot hold leaves the result incomplete: the run ends without it,
  // after the query's message, in every mode.
  if (const data::Status s = Unisci_Righe(q, Passata, mancanti); !s.ok()) Esecuzione_Fallita(q, Sql, s);
  if (Rs_Lavoro) (void)Rs_Lavoro->Close();
  Rs_Lavoro.reset();
}

// "Errore 027 - Richiesta_ESEGUI" for a failure that no query's text explains: the reason alone.
void Errore_Senza_Query(const std::string& Motivo) {
  host::MsgBox(std::string("Errore 027 - Richiesta_ESEGUI") + '\r' + Motivo, host::vbCritical | host::vbOKOnly,
               Titolo_Programma);
}

}  // namespace

bool Crea_Dati2(const std::string& Sql) {
  if (Rs_Lavoro) (void)Rs_Lavoro->Close();
  Rs_Lavoro.reset();
  const Voci voci = Analizza(Sql);
  auto rs = std::make_unique<data::StaticRecordset>();
  for (int j = 0; j < voci.numero; ++j) {
    const std::string nome = "x" + Cifre(j, 3);
    const int32_t w = voci.larghezze[C(j)];
    (void)rs->AppendField(w > 0 ? data::TextField(nome, w)
                                : Precisione_15 ? data::DoubleField(nome) : data::NumericField(nome));
  }
  if (voci.numero < 1 || !rs->OpenFabricated().ok()) return false;
  Rs_Lavoro = std::move(rs);
  return true;
}

void Esecuzione_Fallita(int16_t q, const std::string& Sql, const data::Status& Motivo) {
  if (Risposta_Server_Fallita) return;  // one message: the run has ended already
  Errore_Query(q, Sql, Motivo);
  Risposta_Server_Fallita = true;
}

void Valore_Rifiutato(const data::Status& Motivo) { Esecuzione_Fallita(0, "", Motivo); }

void Passo_Fallito(const std::string& Motivo) {
  if (Risposta_Server_Fallita) return;
  Errore_Senza_Query(Motivo);
  Risposta_Server_Fallita = true;
}

void Totale_Rifiutato(int Colonna, const data::Status& Motivo) {
  if (Fuori_Portata(Motivo)) Valore_Rifiutato(Totale_Fuori_Portata(Colonna));
}

void Errore_Query(int16_t q, const std::string& Sql, const std::string& Motivo) {
  host::MsgBox(std::string("Errore 027 - Richiesta_ESEGUI") + '\r' + Cifre(q, 3) + '\r' + Sql +
                   (Motivo.empty() ? std::string() : '\r' + Motivo),
               host::vbCritical | host::vbOKOnly, Titolo_Programma);
}

void Errore_Query(int16_t q, const std::string& Sql, const data::Status& Motivo) {
  if (!Fuori_Portata(Motivo)) return Errore_Query(q, Sql, data::UserText(Motivo));
  Errore_Senza_Query(Motivo.description());
}

void Esegui_Query() {
  const int n = std::clamp<int>(Numero_Query, 0, kMassimo_Query);
  float progresso = 3;
  const float massimo = 10.0f * static_cast<float>(n) + 13;
  if (n > 0 && agganci_motore::Imposta_Progresso) agganci_motore::Imposta_Progresso(massimo, progresso);
  int ultimo = -1;  // the query of the last progress step
  const auto avanza = [&](int q) {
    if (q != ultimo) {
      progresso += 10;
      ultimo = q;
      if (agganci_motore::Imposta_Progresso) agganci_motore::Imposta_Progresso(massimo, progresso);
    }
    host::DoEvents();
  };

  // Within a query's step the bar moves by the rows of its passes (avanzamento.h).
  Nessuna_Quota();
  std::array<std::string, kMassimo_Query> salvata, sub;
  // Values per level from the server: put off to the second pass.
  const auto al_secondo_passo = [](size_t x) {
    return (Tipo_DB_Server == "1" || Tipo_DB_Server == "2") && !Query_Sistema[x].empty() && Numero_Livelli > 0;
  };
  // The last query that reads the data set: the last one, unless a second pass reads it after.
  bool secondo_passo = false;
  for (int q = 0; q < n; ++q) secondo_passo = secondo_passo || al_secondo_passo(C(q));
  const int ultima = secondo_passo ? -1 : n - 1;
  // The first pass merges into a copy of DATI in memory, written back in one go once the zero
  // and subtotal rows are made on it.
  Inizia_Unione();
  for (int q = 0; q < n; ++q) {
    const size_t x = C(q);
    if (al_secondo_passo(x)) {
      salvata[x] = vb::Trim(Query_Testo[x]);
      sub[x] = salvata[x] + " [1]";
      continue;
    }
    Quota_Barra(massimo, progresso, progresso + 10);
    Esegui_Una(static_cast<int16_t>(q), 1, Query_Testo[x], q == ultima);
    avanza(q);
  }
  // The zero and subtotal rows are made on the copy still in memory, which is then written.
  Quota_Barra(massimo, progresso, std::min(progresso + 10, massimo));
  // Nor are zero and subtotal rows made for a run that ends without a result.
  if (n > 0 && !Risposta_Server_Fallita && !host::LongWork::Closing()) Righe_Subtotale();
  Concludi_Unione();
  if (n == 0) return Nessuna_Quota();
  host::DoEvents();
  for (int q = 0; q < n; ++q) {
    const size_t x = C(q);
    // As built first, then one level of subtotals after the other, from the innermost out.
    // Every run drops one key; the bound only keeps a text that never loses one from looping.
    int giri = 0;
    for (sub[x] = sub[x].empty() ? "" : Select_Subtotali(sub[x]); !sub[x].empty() && giri++ < 12;
         sub[x] = Select_Subtotali(sub[x])) {
      Quota_Barra(massimo, progresso, progresso + 10);
      Esegui_Una(static_cast<int16_t>(q), 2, sub[x], false);
      avanza(q);
    }
  }
  // However the passes went (a second pass, a last query that ended before its rows), a large
  // copy does not outlast the query phase.
  data::ColumnarCache::DropLarge();
  Nessuna_Quota();
}

}  // namespace kyx
