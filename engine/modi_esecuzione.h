#pragma once
// Where the rows of an elaboration come from, and the first queries a run executes: the code lists
// of its column keys, which turn each cross-tab element into one result column per code.
//
// Three sources, fixed by the settings at the moment of the run:
//   "AS400"  connected, no SQL Server database: the data server over the socket;
//   "SQL"    connected with a SQL Server database: Cn_SQL;
//   "LOCALE" not connected: the local data sets of KYX_2.MDB (Cn_MDB2).
// In the last two the data table "KYX_D0_00F" of the query becomes "KYX_D0_00F_" and the
// system's code.
#include <string>

namespace kyx::data {
class Connection;
}

namespace kyx {

// "AS400", "SQL" or "LOCALE": also the label of the query log.
std::string Modo_Esecuzione();

// Every "KYX_D0_00F" of Sql (case-sensitive) becomes the data table of Sistema, or of
// Sistema_Informativo when Sistema is "".
std::string Tabella_Sistema(const std::string& Sql, const std::string& Sistema);

// The login leaves no SQL database open: a run in "SQL" mode opens the profile's database
// before its first query, and it stays open for the later runs until the next login or
// disconnection closes it; a later run first checks that its link still stands, and opens it
// again when the server has dropped it. False, after "Errore 027 - Richiesta_ESEGUI" with the
// database and the driver's reason, when it cannot be opened; True in the other modes.
bool Apri_Database_Modo();

// A run in "LOCALE" mode reads the data sets downloaded into KYX_2.MDB: for a system that has
// none there, or whose set is only a part of its records (a download that did not end leaves its
// set marked "*" in KYX_CARICATI), it would make an empty or partial result without a word and
// save it into the history as the system's. False, after one message that names the system, says
// which of the two it is (with the date of the download that did not end) and how to download the
// data again ("Server", then the "Dati locali" menu), when the run is local and the register of
// the open KYX_2.MDB holds no complete data set of Sistema_Informativo; True otherwise and in the
// other modes. Sets that came whole run, however few records they hold.
bool Verifica_Dati_Locali();

// The same for every information system the current layout reads: Sistema_Informativo and the
// systems named by the elements (SINF) of Layout_Corrente in Rs_Lay_Elem, which is left on the
// layout's first element. The message names the first system that cannot be read. A system
// that the systems list (SINF) does not hold has nothing to download and is passed over: its
// elements read nothing (Sistema_Elencato).
bool Verifica_Dati_Locali_Layout();

// Whether Sistema (trimmed) is a row of the systems list; "" is the current system. Rs_Sinf is
// left on Sistema_Informativo, where the run keeps it.
bool Sistema_Elencato(const std::string& Sistema);

// While one lives (a run of several favourites one after another), the message of a system is
// shown once: the later runs on it are refused without a word.
class Avviso_Unico_Dati_Locali {
 public:
  Avviso_Unico_Dati_Locali();
  ~Avviso_Unico_Dati_Locali();
  Avviso_Unico_Dati_Locali(const Avviso_Unico_Dati_Locali&) = delete;
  Avviso_Unico_Dati_Locali& operator=(const Avviso_Unico_Dati_Locali&) = delete;
};

// The open connection of mode "SQL" (Cn_SQL) or "LOCALE" (Cn_MDB2); nullptr for "AS400" or when
// it is not open.
data::Connection* Connessione_Modo(const std::string& Modo);

// For every cross-tab element (its column has a column key): the key's codes, one generated
// column per code (columns after it move right; nothing goes beyond column 252, and a cut sets
// Troppe_Colonne) and its cross-tab query, appended to the query list.
void Query_Colonne();

// The messages of a run that met a limit, each shown once: columns lost to the cut at column 252
// (Troppe_Colonne), value items left out of a full item map or query list (Voci_Esaurite),
// formulas too long or too deeply nested to compute (Formule_Oltre_Limiti).
void Avvisi_Limiti();

}  // namespace kyx
