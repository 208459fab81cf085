#pragma once
// The definition downloads after login: each fetches one server file into its work file of the
// data folder (File_Aree, File_Chiavi, ... of the shared state; layouts in WORK_FILES.md), which
// the loaders of the definitions database read at once. Each returns True when the download ran
// to its end (end mark, last record, or a shorter block) and False when a reply failed, after the
// message of Base_File__Lettura; the work file then holds the records of the earlier blocks.
#include <cstdint>
#include <functional>
#include <string>

namespace kyx {

namespace verifica {
class Definizioni;
}

// Number of the last layout of the layout list, set by Scarica_Elenco_Layout after each record
// it writes; Scarica_Per_Sistema fetches the elements and drill rows of layouts 1 to it.
extern int16_t Numero_Indici_Layout;

// With `V`, every record is checked against what it may hold and what the earlier downloads of
// the login delivered (verifica::Definizioni); a record that fails refuses the whole download
// (False, its message shown, the work file empty).
bool Scarica_Aree(verifica::Definizioni* V = nullptr);     // KYX_A.DAT
bool Scarica_Sistemi(verifica::Definizioni* V = nullptr);  // KYX_E.DAT
// KYX_K.DAT and KYX_V.DAT: the keys and the values of the system in Libreria.
bool Scarica_Chiavi(const std::string& Libreria, verifica::Definizioni* V = nullptr);
bool Scarica_Valori(const std::string& Libreria, verifica::Definizioni* V = nullptr);
bool Scarica_Filtri_Utente(verifica::Definizioni* V = nullptr);  // KYX_UF.DAT
bool Scarica_Elenco_Layout(verifica::Definizioni* V = nullptr);  // KYX_L.DAT
// KYX_L_###.DAT and KYX_D_###.DAT: the elements and the drill rows of layout Indice.
bool Scarica_Layout_Elementi(int32_t Indice, verifica::Definizioni* V = nullptr);
bool Scarica_Drill(int32_t Indice, verifica::Definizioni* V = nullptr);
bool Scarica_Utenti_Aree(verifica::Definizioni* V = nullptr);  // KYX_UA.DAT

// Elements and drill rows of layouts 1 .. Numero_Indici_Layout (at most the 256 layouts a list
// can hold); the results are not looked at. Stops at the first reply error. With `Arrivato`, it
// is called with each layout's number once its two files are in, while the server already makes
// the first reply of the next layout.
void Scarica_Per_Sistema(verifica::Definizioni* V = nullptr, const std::function<void(int32_t)>& Arrivato = nullptr);

// The work file of layout Indice from a template holding "###" (File_Layout_Elementi, File_Drill).
std::string File_Per_Layout(const std::string& Modello, int32_t Indice);

}  // namespace kyx
