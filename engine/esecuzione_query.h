#pragma once
// The query loop of an elaboration: every query of the list is run in the mode of the run into
// the work table DATI2 (in memory: one field x000.. per item of its select list) and merged into
// DATI at once. "LOCALE" queries of the engine's own shapes are answered from the columnar copy of
// the data set (platform/data/columnar_query.h), any other text by the database. Two passes: the
// first runs the queries as built, except those of another system when the layout asks the
// server for per-level values ("1", "2"); after it the zero, head and subtotal rows are made; the
// second runs each query put off, as built and then once per subtotal level. The progress bar
// follows the loop.
#include <cstdint>
#include <string>

#include "platform/data/status.h"

namespace kyx::data {
class Connection;
class StaticRecordset;
}  // namespace kyx::data

namespace kyx {

// Phase N (with O and P inside it).
void Esegui_Query();

// Opens Rs_Lavoro as the empty work table DATI2 of Sql, in memory: one field x000.. per item of its
// select list (a text as wide as a key item, else a number); false when it has no item.
bool Crea_Dati2(const std::string& Sql);

// Opens Rs on the rows of Sql from Cn. On an SQL database the server works a query out for
// seconds on a big data set (and its rows then come over the network): the open runs on a
// thread of its own while the window's events run (host::LongWork::Aside), so that the window
// repaints and keeps the user's close. Nothing touches Cn meanwhile. The status bar says the run
// waits for the database ("Stato", with the seconds waited) until the first rows come, then counts
// them ("Numero").
data::Status Apri_Query(data::StaticRecordset& Rs, data::Connection& Cn, const std::string& Sql);

// The message of a query that failed in "SQL" or "LOCALE" mode: "Errore 027 - Richiesta_ESEGUI",
// then the query's number (three digits), its text and the database's reason (when given) on
// the next lines; critical icon. A value beyond what its column holds (Fuori_Portata, named as
// valore_fuori_portata.h names it) is no fault of the query: the reason alone follows the
// error's number.
void Errore_Query(int16_t q, const std::string& Sql, const std::string& Motivo = "");
void Errore_Query(int16_t q, const std::string& Sql, const data::Status& Motivo);

// A run that cannot give a whole result: query q's message with the reason (Errore_Query), and
// the run ends without a result (Risposta_Server_Fallita). Only the first failure of a run is
// told.
void Esecuzione_Fallita(int16_t q, const std::string& Sql, const data::Status& Motivo);
// The same for a value that its column refused as beyond its range, named by its column and row
// (valore_fuori_portata.h): the reason alone follows the error's number.
void Valore_Rifiutato(const data::Status& Motivo);
// The same for a step of the run that cannot be made before any query is sent (a filter condition
// that cannot be composed): the reason alone follows the error's number.
void Passo_Fallito(const std::string& Motivo);
// The same for a subtotal or grand total of column Colonna that its column refused as beyond its
// range (Fuori_Portata: a value beyond the 17 digits of an exact column), told by the column's
// heading (Totale_Fuori_Portata); any other refusal, or none, changes nothing.
void Totale_Rifiutato(int Colonna, const data::Status& Motivo);

}  // namespace kyx
