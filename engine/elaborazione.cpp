#include "engine/elaborazione.h"

#include <string>

#include "common/descrizioni_memoria.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/agganci_motore.h"
#include "engine/campi.h"
#include "engine/dati_memoria.h"
#include "engine/esecuzione_query.h"
#include "engine/fine_elaborazione.h"
#include "engine/modello_colonne.h"
#include "engine/modi_esecuzione.h"
#include "engine/query_elaborazione.h"
#include "engine/righe_totale.h"
#include "engine/risultato.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"
#include "platform/host/long_work.h"

namespace kyx {
namespace {

using motore::Cerca;
using motore::Numero;

// Phase A: the structure tables hold what the run needs, and stand on the layout, its first
// element row and the information system.
bool Posiziona_Struttura() {
  if (motore::Vuota(Rs_Chiavi.get()) || motore::Vuota(Rs_Valori.get()) || motore::Vuota(Rs_Layout.get()) ||
      motore::Vuota(Rs_Lay_Elem.get()))
    return false;
  if (!Cerca(Rs_Layout.get(), {int64_t{Layout_Corrente}})) return false;
  if (!Cerca(Rs_Lay_Elem.get(), {int64_t{Layout_Corrente}})) return false;
  if (!Cerca(Rs_Sinf.get(), {Sistema_Informativo})) return false;
  return true;
}

int16_t Intero(int64_t v) { return v < INT16_MIN || v > INT16_MAX ? int16_t{0} : static_cast<int16_t>(v); }

// Phases A (from the numbering) to R; false when the run ends without a result.
bool Esegui_Fasi(bool& barra) {
  Sinf_Idx_Key = Intero(Numero(*Rs_Sinf, "IDX_KEY"));
  Sinf_Idx_Max = Intero(Numero(*Rs_Sinf, "IDX_MAX"));
  ++Storico_Ultimo;
  Elaborazione_Corrente = Storico_Ultimo;
  Troppe_Colonne = false;
  Voci_Esaurite = false;
  Formule_Oltre_Limiti = false;
  if (agganci_motore::Imposta_Bar) agganci_motore::Imposta_Bar();

  // B, C. A filter condition that cannot be made (its message shown) ends the run before anything
  // reaches the server: its queries would read every row, past the server's limits on the user.
  Risposta_Server_Fallita = false;
  Chiavi_Riga();
  Filtri_Elaborazione();
  if (Risposta_Server_Fallita) return false;
  Titolo_Elaborazione();

  // D, E, F, G
  Azzera_Modello_Colonne();
  Modello_Colonne();
  if (Risposta_Server_Fallita) return false;

  // H
  if (Dialetto_Server() && !Richiesta_Layout_Server()) return false;
  if (!Apri_Database_Modo()) return false;

  // I
  Componi_Query();

  // K .. R. N runs every query and merges it (O) at once; between its two passes come the zero,
  // head and subtotal rows (P).
  // A reply of the server that failed (its message shown) ends the run without a result: a
  // result built without it would be wrong, and would be saved into the history.
  Query_Colonne();
  if (Risposta_Server_Fallita || host::LongWork::Closing()) return false;
  Crea_Risultato();
  Righe_Fisse();
  barra = true;
  Esegui_Query();
  // The user closed the program meanwhile: the run ends here, without a result (its finishing
  // would take seconds more on a big one, and save it into the history).
  if (Risposta_Server_Fallita || host::LongWork::Closing()) return false;
  Riga_Totale();
  // A grand total beyond what its column holds ends the run as a failed query does.
  if (Risposta_Server_Fallita) return false;
  barra = false;  // the finishing hides it
  return Termina_Elaborazione();
}

}  // namespace

bool Esegui_Elaborazione() {
  host::LongWork Lavoro;
  // The run lets the window's events run while it works; a run asked for from one of them (a
  // window not gated) would work on the same tables and state: it is refused.
  static bool in_corso = false;
  if (in_corso) return false;
  // The descriptions read ahead for the run go with it, used or not; DATI is left whole however
  // the run ends; and a progress bar that the finishing will not hide goes (a run that ended
  // without a result left it standing half filled).
  struct Fine {
    bool barra = false;  // the query phase may have shown the bar, and no finishing follows
    ~Fine() {
      Completa_Dati();
      descrizioni_memoria::Chiudi_Anticipi();
      if (barra && agganci_motore::Nascondi_Progresso) agganci_motore::Nascondi_Progresso();
      in_corso = false;
    }
  } fine;
  in_corso = true;
  // A. A local run on a system whose data were never downloaded, or came only in part, is refused
  // with a word before it is numbered: an empty or partial result would pass for the system's
  // data and go into the history. That holds for every system the layout's elements read.
  if (!Posiziona_Struttura()) return false;
  if (!Verifica_Dati_Locali_Layout()) return false;
  // From here the run rewrites what the window shows: the column model, the caption, the grid's
  // recordset (released or set aside when the new result's table is made). A run that ends without a result
  // (its box shown: a failed query, a sum no column holds, a refused request) gives all of it
  // back, so that the window shows what the user had before the run, not the empty frame of the
  // layout that failed with its headings unexpanded.
  const Mostrato_Prima prima;
  if (Esegui_Fasi(fine.barra)) {
    Avviso_Livelli_Esclusi();
    return true;
  }
  // The toolbar needs nothing more: the run brought it up to date before it changed the model,
  // and a status the failure wrote (a link lost) stays in the status bar.
  prima.Ripristina();
  return false;
}

}  // namespace kyx
