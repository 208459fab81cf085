#include "engine/fine_elaborazione.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/descrizioni_memoria.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "common/utilita.h"
#include "engine/agganci_motore.h"
#include "engine/dati_memoria.h"
#include "engine/modi_esecuzione.h"
#include "engine/passo_corrente.h"
#include "engine/pompa_righe.h"
#include "engine/precedenze.h"
#include "engine/ricalcola_colonne.h"
#include "engine/ricalcolo_subtotali.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/data/page_cache.h"
#include "platform/data/release_memory.h"
#include "platform/data/static_recordset.h"
#include "platform/data/stored_cells.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"

namespace kyx {
namespace {

// The cells of the display recordsets closed since the last finishing (the largest).
int64_t celle_griglia_chiusa = 0;

// Pages of the work database's cache while DATI is read whole into the display recordset.
constexpr int64_t kPagine_Lettura = 256;

void Chiama(const std::function<void()>& servizio) {
  if (servizio) servizio();
}

// The display recordset: every row of DATI copied to the client, then cut loose from the
// connection, so that sorts, filters and the derived columns work on the copy alone.
bool Apri_Griglia(Pompa_Righe& pompa) {
  // The cells of the list or result before: its memory is where the new one is built.
  Chiudi_Griglia();
  const int64_t celle_prima = celle_griglia_chiusa;
  celle_griglia_chiusa = 0;
  if (!Cn_MDB3 || !Cn_MDB3->IsOpen()) return false;
  // The rows of the first pass may still be to write: they are what DATI will hold, in its order
  // (that of their row ids), under its fields, and the display copy is made from them, as the
  // table gives them back; their write goes beside the passes that follow
  // (Completa_Dati_Accanto). Cells the table would keep otherwise than a rewrite here foresees
  // are written now and read back.
  const Dati_Memoria* m = Dati_Da_Scrivere();
  std::optional<data::CellStore> celle;
  if (m) {
    Passo_Corrente passo("Apri_Griglia");
    // A tenth of a second or more on a big result: on a thread of its own while the window keeps
    // its events.
    bool come_nella_tabella = false;
    celle = host::LongWork::Aside([&] {
      data::CellStore c = m->celle.Copy();
      come_nella_tabella = data::AsStoredInTable(m->campi, &c);
      return c;
    });
    if (!come_nella_tabella) {
      celle.reset();
      Scrivi_Dati_Da_Scrivere();
    }
  }
  // The pages the merge and the subtotals cached are read no more: the copy is built in their
  // memory, and DATI, read once from end to end, goes through a few pages only. DATI as its last
  // write left it (its indexes and commit still to come) has its changed pages in the cache: they
  // go to the file first (the commit would write them), so that their memory is given back too;
  // on a long result that write takes a tenth of a second or more, and the window's events run
  // meanwhile.
  if (Cn_MDB3->InTransaction()) host::LongWork::Aside([] { data::FlushPageCache(Cn_MDB3.get()); });
  else data::ReleasePageCache(Cn_MDB3.get());
  auto rs = std::make_unique<data::StaticRecordset>();
  if (celle) {
    rs->Open(m->campi, std::move(*celle));
  } else {
    Passo_Corrente passo("Apri_Griglia");
    data::PageCacheLimit poche_pagine(Cn_MDB3.get(), kPagine_Lettura);
    // A close stops the read at its next block: the run ends without a result.
    if (!rs->Open(*Cn_MDB3, "SELECT * FROM DATI", data::LockMode::kOptimistic, [&](int64_t n) { pompa.Righe(n); },
                  [] { return host::LongWork::Closing(); })
             .ok())
      return false;
  }
  Numero_Record = static_cast<int32_t>(rs->RecordCount());
  Filtro_Griglia = rs->Filter();  // no filter of an earlier result survives
  rs->Disconnect();
  // A result before that was far longer leaves memory the new one does not need: it goes back to
  // the system now. Otherwise what is left serves the finishing's own passes (the descriptions,
  // the derived columns), which would else take fresh pages from the system one by one; the
  // finishing gives back what is left at its end.
  if (celle_prima > 2 * Numero_Record * static_cast<int64_t>(rs->FieldCount()))
    data::ReleaseMemory({Cn_MDB3.get()});
  Rs_Griglia = std::move(rs);
  return true;
}

// The user's shown and frozen columns of the same layout come back; another layout hands its own
// settings on to be remembered.
void Colonne_Ricordate() {
  if (!Memorizza_Colonne) return;
  const int n = Numero_Colonne;  // 0 .. 255
  if (Layout_Precedente == Layout_Corrente) {
    for (int i = 0; i <= n; ++i) Col_Visibile[static_cast<size_t>(i)] = Col_Visibile_Memoria[static_cast<size_t>(i)];
    Colonne_Bloccate = Colonne_Bloccate_Memoria;
  } else {
    for (int i = 0; i <= n; ++i) Col_Visibile_Memoria[static_cast<size_t>(i)] = Col_Visibile[static_cast<size_t>(i)];
    Colonne_Bloccate_Memoria = Colonne_Bloccate;
  }
}

// The display recordset set aside in memory by the run (Metti_Da_Parte_Griglia), and whether one
// was.
std::unique_ptr<data::Recordset> griglia_da_parte;
bool griglia_messa_da_parte = false;

// A layout file pair that holds a display recordset whole.
struct Coppia_Salvata {
  std::string file_layout, file_risultato;
  bool storico = false;
};
// The pair of the display recordset on show (`salvata_di`), while that one is on show.
std::optional<Coppia_Salvata> salvata;
const data::Recordset* salvata_di = nullptr;
// The pair the run released the display of, to be read again when it ends without a result, and
// the fields that display had (an empty display under them when the pair is gone).
std::optional<Coppia_Salvata> da_rileggere;
std::vector<data::FieldInfo> campi_da_rileggere;

// The display recordset taken from the window, which shows no rows of it from here on; its cells
// count for the finishing.
std::unique_ptr<data::Recordset> Togli_Griglia() {
  if (Rs_Griglia && Rs_Griglia->IsOpen())
    celle_griglia_chiusa =
        std::max(celle_griglia_chiusa, std::max<int64_t>(0, Rs_Griglia->RecordCount()) * Rs_Griglia->FieldCount());
  std::unique_ptr<data::Recordset> tolta = std::move(Rs_Griglia);
  Numero_Record = 0;
  Filtro_Griglia.clear();
  Griglia_Non_Salvata();
  return tolta;
}

// A big copy's memory goes back on a thread of its own (a tenth of a second or more at a million
// rows), the window's events running meanwhile.
void Rilascia(std::unique_ptr<data::Recordset> rs) {
  if (rs) host::LongWork::Aside([&rs] { rs.reset(); });
}

// The display on show is the one its saved pair holds, both files still there.
bool Griglia_Rileggibile() {
  if (!salvata || !Rs_Griglia || !Rs_Griglia->IsOpen() || Rs_Griglia.get() != salvata_di) return false;
  // A link in the history folder is not followed by the reader.
  const files::Links collegamenti = salvata->storico ? files::Links::skip : files::Links::follow;
  return files::file_exists(files::native_path(salvata->file_layout), collegamenti) &&
         files::file_exists(files::native_path(salvata->file_risultato), collegamenti);
}

// The display released by the run read again from its pair, with the row filter and the sort of
// the column model given back before (the saved result has neither the filter nor the derived
// columns of a sort made later); an empty display under its fields when the pair cannot be read.
void Rileggi_Griglia(const Coppia_Salvata& coppia, std::vector<data::FieldInfo> campi) {
  const std::string filtro = Filtro_Griglia;
  std::string motivo = "nessun lettore delle elaborazioni salvate";
  std::unique_ptr<data::StaticRecordset> rs;
  if (agganci_motore::Leggi_Risultato_Salvato)
    rs = agganci_motore::Leggi_Risultato_Salvato(coppia.file_layout, coppia.storico, motivo);
  if (!rs) {
    host::host().SetPanel("Stato", "L'elaborazione mostrata prima non pu\xF2 essere riletta: " +
                                       files::native_path(coppia.file_layout) + " (" + motivo + ")");
    auto vuota = std::make_unique<data::StaticRecordset>();
    for (const data::FieldInfo& f : campi) (void)vuota->AppendField(f);
    (void)vuota->OpenFabricated();
    Rs_Griglia = std::move(vuota);
    Numero_Record = 0;
    Filtro_Griglia.clear();
    return;
  }
  if (!filtro.empty()) (void)rs->SetFilter(filtro);
  Numero_Record = static_cast<int32_t>(rs->RecordCount());
  Filtro_Griglia = rs->Filter();
  Rs_Griglia = std::move(rs);
  int16_t modo = -1;
  Ricalcola_Colonne(modo);
  Griglia_Salvata(coppia.file_layout, coppia.file_risultato, coppia.storico);
}

// Mostrato_Prima alive, the outer one first.
int mostrati_vivi = 0;

}  // namespace

void Chiudi_Griglia() { Rilascia(Togli_Griglia()); }

void Metti_Da_Parte_Griglia() {
  Lascia_Griglia();
  if (Griglia_Rileggibile()) {
    da_rileggere = salvata;
    campi_da_rileggere = Rs_Griglia->Fields();
    Chiudi_Griglia();
    return;
  }
  griglia_da_parte = Togli_Griglia();
  griglia_messa_da_parte = true;
}

void Riprendi_Griglia() {
  if (da_rileggere) {
    const Coppia_Salvata coppia = std::move(*da_rileggere);
    da_rileggere.reset();
    std::vector<data::FieldInfo> campi = std::move(campi_da_rileggere);
    campi_da_rileggere.clear();
    const std::string filtro = Filtro_Griglia;
    Chiudi_Griglia();
    Filtro_Griglia = filtro;
    Rileggi_Griglia(coppia, std::move(campi));
    return;
  }
  if (!griglia_messa_da_parte) return;
  // Its count and filter are those given back with the column model.
  const int32_t record = Numero_Record;
  const std::string filtro = Filtro_Griglia;
  Chiudi_Griglia();
  Rs_Griglia = std::move(griglia_da_parte);
  griglia_messa_da_parte = false;
  Numero_Record = record;
  Filtro_Griglia = filtro;
}

void Lascia_Griglia() {
  griglia_messa_da_parte = false;
  da_rileggere.reset();
  campi_da_rileggere.clear();
  Rilascia(std::move(griglia_da_parte));
}

const data::Recordset* Griglia_Da_Parte() { return griglia_da_parte.get(); }

void Griglia_Salvata(const std::string& File_Layout, const std::string& File_Risultato, bool Storico) {
  salvata = Coppia_Salvata{File_Layout, File_Risultato, Storico};
  salvata_di = Rs_Griglia.get();
}

void Griglia_Non_Salvata() {
  salvata.reset();
  salvata_di = nullptr;
}

Mostrato_Prima::Mostrato_Prima()
    : titolo_(agganci_motore::Leggi_Titolo ? agganci_motore::Leggi_Titolo() : std::string()),
      esterno_(mostrati_vivi++ == 0) {}

Mostrato_Prima::~Mostrato_Prima() { --mostrati_vivi; }

void Mostrato_Prima::Ripristina() const {
  if (!esterno_) return;
  copia_.Ripristina();
  if (agganci_motore::Imposta_Titolo && agganci_motore::Leggi_Titolo) agganci_motore::Imposta_Titolo(titolo_);
  Riprendi_Griglia();
}

bool Termina_Elaborazione() {
  Passo_Corrente passo("Termina_Elaborazione");
  // Every description the passes below look up is read once (or with its whole key) and then
  // served from memory, inside one read transaction.
  Pompa_Righe pompa;
  std::optional<descrizioni_memoria::Ambito> memoria(std::in_place, [&](int64_t n) { pompa.Righe(n); });
  // The user closed the program meanwhile: the run ends without a result (its passes stop at
  // their next row), nothing shown and nothing saved into the history.
  const auto chiusa = [] {
    if (!host::LongWork::Closing()) return false;
    Chiudi_Griglia();
    Chiama(agganci_motore::Nascondi_Progresso);
    return true;
  };
  Ricalcola_Subtotali();
  // A subtotal re-summed beyond what its column holds ends the run without a result, after its
  // message: nothing is shown or saved into the history.
  if (Risposta_Server_Fallita) return false;
  const bool aperta = Apri_Griglia(pompa);
  // A close during the read of the display copy: DATI gets no indexes built beside for a result
  // thrown away.
  if (chiusa()) return false;
  // DATI is not touched again before the end: its indexes and commit run beside the passes on the
  // display copy, the width fit and the history save.
  Completa_Dati_Accanto();
  Espandi_Intestazioni();
  Calcola_Precedenze();
  Colonne_Ricordate();

  // A derived cell beyond what its column holds (a running sum, a formula or its total past the
  // 17 digits of an exact column) ends the run without a result, after its message: the display
  // copy is not shown, and nothing is saved into the history.
  const auto fallita = [] {
    if (!Risposta_Server_Fallita) return false;
    Chiudi_Griglia();
    return true;
  };
  int16_t modo = 0;
  Ricalcola_Colonne(modo);
  if (fallita() || chiusa()) return false;
  // The layout's own sort, unless the user sorted this same layout before.
  if (!Memorizza_Colonne || Layout_Precedente != Layout_Corrente) {
    Colonna_Ordinamento = Colonna_Ordinamento_Elaborazione;
    Verso_Ordinamento = Verso_Ordinamento_Elaborazione;
  } else {
    Colonna_Ordinamento = Colonna_Ordinamento_Memoria;
    Verso_Ordinamento = Verso_Ordinamento_Memoria;
  }
  modo = -1;
  Ricalcola_Colonne(modo);
  if (fallita()) return false;
  // The run has its result: the display it found, kept until now in case it had none, goes.
  Lascia_Griglia();
  Colonna_Ordinamento_Memoria = Colonna_Ordinamento;
  Verso_Ordinamento_Memoria = Verso_Ordinamento;
  Layout_Precedente = Layout_Corrente;

  if (Livelli_R != 0) {
    Elimina_Livelli_Nascosti(Livelli_Visibili);
    if (Rs_Griglia) Numero_Record = static_cast<int32_t>(Rs_Griglia->RecordCount());
  }

  Chiama(agganci_motore::Completa_Progresso);
  host::DoEvents();
  // A close during the passes above stopped them part-way: the result is not fitted, shown or
  // saved into the history.
  if (chiusa()) return false;
  if (Adatta_Dopo_Elaborazione > 0 && agganci_motore::Visualizza_Larghezza_Colonne) {
    Passo_Corrente adatta("Visualizza_Larghezza_Colonne");
    agganci_motore::Visualizza_Larghezza_Colonne(65535, Adatta_Dopo_Elaborazione == 2 ? -1 : 0, 0);
  }
  if (chiusa()) return false;
  memoria.reset();
  // The descriptions are not read again for this result: their cached pages go back to the
  // allocator, where the next step takes them.
  data::ReleasePageCache(Cn_MDB1.get());
  // The fitting and the save each take a while on a long result: the window's events run between.
  pompa.Righe(Numero_Record);
  if (agganci_motore::Salva_Layout) agganci_motore::Salva_Layout("ADD", 0);
  // DATI whole again (its completion beside has ended), and not read again for this result.
  Completa_Dati();
  data::ReleasePageCache(Cn_MDB3.get());
  // The run's working memory (its rows merged, the descriptions read, the pages cached) is free
  // by now: what the allocator still holds of it goes back to the system, so that the program
  // holds the result on show, and no more when the next result is loaded beside it. A close that
  // came after the last check ends the program once the run ends: the memory goes back with the
  // process, and giving it back first (a walk over every heap) would only put off the end.
  if (!host::LongWork::Closing()) data::ReleaseMemory({});
  if (Numero_Livelli != 1) {
    // The chart shows only elaborations with exactly one row level.
    Grafico_Visibile = false;
    Chiama(agganci_motore::Ridimensiona);
  }
  Conta_Righe_Intestazione();
  Chiama(agganci_motore::Imposta_Bar);
  Chiama(agganci_motore::Nascondi_Progresso);
  Avvisi_Limiti();
  if (Messaggio_Presente) Chiama(agganci_motore::Mostra_Banner);
  return aperta;
}

}  // namespace kyx
