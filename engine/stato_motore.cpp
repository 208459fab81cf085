/*
 * Defines the engine's shared variables from list macros, so that each variable's definition, its
 * copy in a snapshot, its restore and its reset stay in step. Copia takes the values of the engine
 * list and the shown-model list into a heap struct when it is built, and Ripristina writes them
 * back. reset clears the engine list and the column-level choices, closes and drops the grid
 * recordset, then calls Lascia_Griglia and Griglia_Non_Salvata. A variable of the header must be
 * named in one of these lists to be defined, copied or cleared here.
 */
#include "engine/stato_motore.h"

#include "common/modello.h"
#include "common/stato.h"
#include "engine/fine_elaborazione.h"

namespace kyx {

// Each name here is defined below, copied and put back by Copia, and cleared by reset. Rs_Griglia
// is defined apart, since the copy by assignment cannot take a unique_ptr.
#define KYX_MOTORE(X)                                                                             \
  X(Col_Visibile) X(Col_Ordine) X(Col_Larghezza_Stampa) X(Col_Allineamento) X(Col_Descrizione)    \
  X(Col_Totale) X(Col_VCK) X(Col_VCC) X(Col_Testo) X(Col_Valore) X(Col_Livello_Totale) X(Totali)  \
  X(Col_Lavoro_1) X(Col_Lavoro_3) X(Col_Precedenza) X(Precedenza_P) X(Elem_Calcolo) X(Elem_Riga)  \
  X(Elem_Colonna) X(Elem_Chiave) X(Col_Sistema) X(Col_Somma) X(Liv_Intestazione) X(Liv_Subtotale) \
  X(Liv_Riga_Precedente) X(Liv_Colonna_Precedente)                                                \
  X(Riga_Layout_Massima) X(Colonne_Bloccate) X(Tipo_DB_Server) X(Subtotali_Richiesti) X(Livelli_R) \
  X(Livelli_Visibili) X(Grafico_Chiave) X(Grafico_Chiave_Descrizione) X(Numero_Record)            \
  X(Filtro_Griglia) X(Colonna_Ordinamento) X(Verso_Ordinamento) X(Valori_Riga)                    \
  X(Livello_Subtotale) X(Numero_Elementi) X(Colonna_Livello) X(Lunghezza_VCK)                     \
  X(Colonna_Ordinamento_Elaborazione) X(Verso_Ordinamento_Elaborazione) \
  X(Select_Chiavi) X(Group_By) X(Lunghezza_Livello) X(Livello_Preso) X(Livelli_Esclusi)          \
  X(Livello_Indice)                                                                               \
  X(Filtro_Completo)                                                                              \
  X(Filtro_Chiavi) X(Filtro_Slot) X(Numero_Query) X(Query_Testo) X(Query_Sistema) X(Query_Ultimo) \
  X(Query_Inizio) X(Query_Colonna) X(Query_Riga) X(Troppe_Colonne) X(Voci_Esaurite) X(Formule_Oltre_Limiti)  \
  X(Col_Visibile_Memoria)                                                                         \
  X(Colonne_Bloccate_Memoria) X(Colonna_Ordinamento_Memoria) X(Verso_Ordinamento_Memoria)

// The column levels the user chose (levels dialog, layout files): what the next run asks for, not
// what the window shows.
#define KYX_SCELTE(X) X(Liv_Colonna_Chiave) X(Liv_Colonna_Testo)

// Empty text, zero and Empty at start, as BASIC starts its globals.
#define KYX_DEFINISCI(v) decltype(v) v{};
// Value-initialised: arrays of zeros, empty strings, and default Totale and Value.
KYX_MOTORE(KYX_DEFINISCI)
KYX_SCELTE(KYX_DEFINISCI)
#undef KYX_DEFINISCI
std::unique_ptr<data::Recordset> Rs_Griglia;

// What a run rewrites of the shared state below the engine: the column and level model, the grid
// mode and the layout whose column settings it holds.
#define KYX_MOSTRATO(X)                                                                            \
  X(Numero_Colonne) X(Col_Tipo) X(Col_Chiave) X(Col_Attributo) X(Col_Formato) X(Col_Kde)          \
  X(Col_Calcolo) X(Col_Where) X(Col_Where_Flag) X(Col_Intestazione) X(Col_Larghezza)             \
  X(Col_Lavoro_2) X(Numero_Livelli) X(Livello_Contatore_1) X(Livello_Contatore_2)                \
  X(Liv_Attributo) X(Liv_Formato) X(Liv_Kde) X(Modo_Griglia) X(Chiave_Elenco) X(Tipo_Data_Chiave) \
  X(Layout_Precedente)

namespace stato_motore {

// Member types come from decltype of the globals, so a type changed in the header carries over
// here.
struct Copia::Valori {
#define KYX_MEMBRO(v) decltype(::kyx::v) v;
  KYX_MOTORE(KYX_MEMBRO)
  KYX_MOSTRATO(KYX_MEMBRO)
#undef KYX_MEMBRO
};

Copia::Copia() : v_(std::make_unique<Valori>()) {
#define KYX_PRENDI(v) v_->v = ::kyx::v;
  KYX_MOTORE(KYX_PRENDI)
  KYX_MOSTRATO(KYX_PRENDI)
#undef KYX_PRENDI
}

Copia::~Copia() = default;

// Writes back the engine and shown lists but not KYX_SCELTE, so the column levels chosen during
// the run stay; being const, it may run more than once.
void Copia::Ripristina() const {
#define KYX_RIMETTI(v) ::kyx::v = v_->v;
  KYX_MOTORE(KYX_RIMETTI)
  KYX_MOSTRATO(KYX_RIMETTI)
#undef KYX_RIMETTI
}

// Clears KYX_SCELTE but not KYX_MOSTRATO, whose variables live in common/modello.h and
// common/stato.h.
void reset() {
#define KYX_AZZERA(v) v = {};
  KYX_MOTORE(KYX_AZZERA)
  KYX_SCELTE(KYX_AZZERA)
#undef KYX_AZZERA
  if (Rs_Griglia) Rs_Griglia->Close();
  Rs_Griglia.reset();
  Lascia_Griglia();
  Griglia_Non_Salvata();
}

}  // namespace stato_motore
}  // namespace kyx
