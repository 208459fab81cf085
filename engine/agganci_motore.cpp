/*
 * Holds the engine's hooks as std::function objects, each empty until other code assigns it.
 * reset() empties them all again; calling an empty one throws std::bad_function_call.
 */
#include "engine/agganci_motore.h"

#include "platform/data/static_recordset.h"

namespace kyx::agganci_motore {

std::function<void()> Imposta_Bar;
std::function<void()> Ridimensiona;
std::function<std::string(bool)> Testo_Nodo_Layout;
std::function<void(const std::string&)> Imposta_Titolo;
std::function<std::string()> Leggi_Titolo;
std::function<void(float, float)> Imposta_Progresso;
std::function<void()> Completa_Progresso;
std::function<void()> Nascondi_Progresso;
std::function<void()> Mostra_Banner;
std::function<void(int32_t, int16_t, int16_t)> Visualizza_Larghezza_Colonne;
std::function<void(const std::string&, int16_t)> Salva_Layout;
// Its std::unique_ptr result gives the caller sole ownership of the recordset; the std::string
// reference is the hook's one non-const parameter.
std::function<std::unique_ptr<data::StaticRecordset>(const std::string&, bool, std::string&)> Leggi_Risultato_Salvato;

// Assigning nullptr clears each of the twelve hooks above, so none keeps a callable left from
// earlier use.
void reset() {
  Imposta_Bar = nullptr;
  Ridimensiona = nullptr;
  Testo_Nodo_Layout = nullptr;
  Imposta_Titolo = nullptr;
  Leggi_Titolo = nullptr;
  Imposta_Progresso = nullptr;
  Completa_Progresso = nullptr;
  Nascondi_Progresso = nullptr;
  Mostra_Banner = nullptr;
  Visualizza_Larghezza_Colonne = nullptr;
  Salva_Layout = nullptr;
  Leggi_Risultato_Salvato = nullptr;
}

}  // namespace kyx::agganci_motore
