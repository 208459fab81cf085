#pragma once
// The description update over the data-server link: asks for the description rows changed since
// the last update (the profile key "Data") and applies them to KYX_DS_20F of the descriptions
// database through Rs_Descrizioni.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyx {

// `Pannello` is the key of the main window's status panel that shows the count of rows read
// ("Numero"): emptied at the start, then the count after each block and at the end. True when
// the update ran to its end (the profile key "Data" and Data_Descrizioni then hold the server's
// time of this update); False when a reply failed (after its message) or a row could not be
// stored, with "Data" unchanged so that the next login asks for the same rows again.
bool Aggiorna_Descrizioni_Server(const std::string& Pannello);

// The longest the update stores rows without letting the window's events run (between blocks).
inline std::chrono::milliseconds Intervallo_Eventi_Descrizioni{40};

}  // namespace kyx

namespace kyx {

// Applies one description row (status, key, progressive 1..16, code, description) to KYX_DS_20F
// through Rs_Descrizioni, by the rules of the update above: "A" with progressive 2 or more blanks
// that description, a blank status on a deleted code clears its old descriptions first. A
// progressive outside 1..16 changes nothing. False when the database refused the row.
bool Applica_Descrizione(const std::string& Stato, int64_t Chiave, int64_t Progressivo, const std::string& Codice,
                         const std::string& Descrizione);

// The update's own way of storing many rows one after the other, for the update from the master
// database's table: the rules of Applica_Descrizione, with the shortcuts of the update above (a
// code after every code added to a table that was empty at the start is inserted without a
// lookup, the consecutive rows of such a code make one insert, the codes marked "A" are deleted
// through the index at the end). Inizia_Serie_Descrizioni comes after Inizia_MDB1_Copia with
// Rs_Descrizioni open; until Chiudi_Serie_Descrizioni nothing else writes KYX_DS_20F.
void Inizia_Serie_Descrizioni();
// One row, as Applica_Descrizione. False when the database refused it.
bool Applica_Descrizione_In_Serie(std::string_view Stato, int64_t Chiave, int64_t Progressivo, std::string_view Codice,
                                  std::string_view Descrizione);
// Stores the code still held and deletes the codes marked "A". *Annullati_Tolti: whether the file
// is left with no row marked "A" (for Conferma_MDB1_Copia). False when the database refused.
bool Termina_Serie_Descrizioni(bool* Annullati_Tolti);
// Drops what the series holds (its statement among it): before the copy is put in place or
// given up.
void Chiudi_Serie_Descrizioni();

// Commits the rows stored in the descriptions database's open transaction. A commit writes out
// the pages of a hundred thousand rows: the window's events run meanwhile. False when the commit
// failed (the rows are then lost); true with no transaction open.
bool Conferma_Descrizioni();
// Once 100,000 rows more than at the last commit are stored (`Righe`, counted by the update;
// `Confermate`, the count at the last commit), commits them as Conferma_Descrizioni does and
// opens the next transaction. False when the commit failed.
bool Conferma_Ogni_Blocco(int64_t Righe, int64_t& Confermate);

// A row whose code (trailing blanks aside) is longer than the 30 characters of S_DS_CODI is not
// stored, and counted. Each update starts the count at zero and ends by telling it in one
// message when it is not zero.
void Azzera_Codici_Troppo_Lunghi();
void Avvisa_Codici_Troppo_Lunghi();

}  // namespace kyx
