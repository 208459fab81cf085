#pragma once
// The loaders of the definitions database KYX_0.MDB: each empties its table(s) through Cn_MDB0 and
// refills them, through the open recordsets Rs_Sinf .. Rs_Filtro, from the work file that the
// server link has just downloaded into the data folder. A row whose key is already present adds
// nothing (the first occurrence wins). They show nothing and go on past any failing statement:
// a failed row is lost alone.
#include <cstdint>
#include <string>

namespace kyx {

// File_Sistemi -> SINF (the current system from the login reply first) and CHIAVI_EXT.
void Aggiorna_SINF();
// File_Chiavi -> CHIAVI for `Sistema` (emptied when Progressivo = 1); a key of kind "I" sets the
// system's IDX_KEY/IDX_MAX and, for the current system, Sinf_Idx_Key/Sinf_Idx_Max.
void Aggiorna_CHIAVI(const std::string& Sistema, int32_t Progressivo);
// File_Valori -> VALORI for `Sistema` (emptied when Progressivo = 1).
void Aggiorna_VALORI(const std::string& Sistema, int32_t Progressivo);
// File_Aree -> AREE, IDX = the record number.
void Aggiorna_AREE();
// File_Filtro_Utente -> FILTRO, the values split at Separatore_Valori.
void Aggiorna_FILTRO();
// File_Struttura_Utente -> STRUTTURA, one row per layout flag set.
void Aggiorna_STRUTTURA();
// File_Layout and the per-layout files KYX_L_###.DAT and KYX_D_###.DAT -> LAYOUT, LAY_ELEM,
// LAY_FILTRO and LAY_DRILL: Inizia, then Fino for each layout whose files have arrived, then
// Termina; or all three at once. The tables take the rows in one transaction, opened by Inizia and
// committed by Termina (a login that stops in between drops the new database with it).
void Aggiorna_LAYOUT();
// Empties the four tables and opens the transaction.
void Aggiorna_LAYOUT_Inizia();
// Loads the layouts of File_Layout up to record Ultimo that are not loaded yet, each with its
// elements and drill rows, in record order.
void Aggiorna_LAYOUT_Fino(int64_t Ultimo);
// Loads the layouts left and commits.
void Aggiorna_LAYOUT_Termina();

}  // namespace kyx
