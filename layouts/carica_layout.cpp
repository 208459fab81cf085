// Carica_Layout: a layout file pair back into the shared state, as saved or run again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/utilita.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/fine_elaborazione.h"
#include "engine/modello_colonne.h"
#include "engine/ricalcola_colonne.h"
#include "engine/stato_motore.h"
#include "layouts/agganci_layout.h"
#include "layouts/file_layout.h"
#include "layouts/layout.h"
#include "layouts/stato_layout.h"
#include "platform/data/release_memory.h"
#include "platform/data/italian_text.h"
#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/ini/ini_file.h"
#include "platform/vb/vb.h"
#include "platform/host/long_work.h"

namespace kyx {
namespace {

void Chiama(const std::function<void()>& f) {
  if (f) f();
}

// A file that could not be read, and why; for an entry of the history, its number and the caption
// its layout file gives it (title and date), where the file has them.
struct Non_Caricato {
  std::string file, motivo;
  int64_t numero = 0;
  std::string titolo;
};

// The box names the file by its path on this system, as the file manager and the shell show it:
// the stored folder texts keep their Windows separators, which a path of the program folder
// joined to "Dati\STORICO\" would mix with its own.
std::string Righe_File(const Non_Caricato& n) { return "\r" + files::native_path(n.file) + "\r" + n.motivo; }

// An entry of the history as the user knows it, before its file: its number and the caption it
// is shown with ("Elaborazione 4: Vendite per zona  16/12/2026 02:24:21").
std::string Righe_Voce(const Non_Caricato& n) {
  std::string voce = "\rElaborazione " + std::to_string(n.numero);
  if (const std::string titolo = vb::Trim(n.titolo); !titolo.empty()) voce += ": " + titolo;
  return voce + Righe_File(n);
}

void Avviso(const Non_Caricato& n) {
  host::MsgBox("Impossibile caricare l'elaborazione" + Righe_File(n), host::vbExclamation, Titolo_Programma);
}

// One box for a step through the history that passed over entries that do not load, naming them
// (the first few of a long run) and saying whether another entry is shown in their place.
void Avviso_Saltate(const std::vector<Non_Caricato>& saltate, bool mostrata, int16_t verso) {
  constexpr size_t kNominate = 5;
  const bool una = saltate.size() == 1;
  std::string testo = una ? "Impossibile caricare l'elaborazione" : "Impossibile caricare le elaborazioni";
  for (size_t i = 0; i < saltate.size() && i < kNominate; ++i) testo += Righe_Voce(saltate[i]);
  if (saltate.size() > kNominate) testo += "\r... e altre " + std::to_string(saltate.size() - kNominate);
  testo += "\r\r";
  if (mostrata)
    testo += una ? "L'elaborazione \xE8 stata saltata." : "Le elaborazioni sono state saltate.";
  else
    testo += std::string("Nessuna elaborazione ") + (verso < 0 ? "precedente" : "successiva") +
             " pu\xF2 essere caricata: la visualizzazione non cambia.";
  host::MsgBox(testo, host::vbExclamation, Titolo_Programma);
}

// What an elaboration needs before anything changes: its layout file read and checked and, to be
// shown as saved, its result read. `senza_collegamenti`: a file of the history must lie in the
// history folder itself; a symbolic link there (to a file elsewhere) is taken as missing.
bool Leggi_Elaborazione(const std::string& file, const std::string& file_1, bool con_risultato,
                        bool senza_collegamenti, Contenuto_Layout& L,
                        std::unique_ptr<data::StaticRecordset>& risultato, Non_Caricato& errore) {
  const auto presente = [&](const std::string& f) {
    return !senza_collegamenti || files::file_exists(files::native_path(f), files::Links::skip);
  };
  constexpr const char* kManca = "il file non esiste o non \xE8 leggibile";
  std::string byte;
  if (!presente(file) || !files::read_file(files::native_path(file), byte)) {
    errore.file = file;
    errore.motivo = kManca;
    return false;
  }
  std::string motivo;
  const bool letto = Leggi_Contenuto_Layout(byte, L, motivo);
  // The caption as far as the layout file gives it, damaged or not.
  errore.titolo = L.Titolo;
  if (!letto) {
    errore.file = file;
    errore.motivo = motivo;
    return false;
  }
  if (!con_risultato) return true;
  if (!presente(file_1)) {
    errore.file = file_1;
    errore.motivo = kManca;
    return false;
  }
  risultato = std::make_unique<data::StaticRecordset>();
  // A saved result of half a million rows takes a second to read: read on a thread of its own
  // (nothing else sees the new recordset yet) while the window's events run.
  const std::string percorso = files::native_path(file_1);
  // It is read beside the result on show: what the heaps hold free (the shown result's sorts and
  // derived columns leave some) goes back to the system first, since the new cells take memory
  // of their own (bulk_memory.h) and the free memory would stand beside them.
  data::ReleaseMemory({});
  const data::Status s = host::LongWork::Aside([&] { return risultato->Load(percorso); });
  if (!s.ok()) {
    risultato.reset();
    errore.file = file_1;
    errore.motivo = data::NumberAndText(s);
    return false;
  }
  return true;
}

// The column model from the file: every column to the column model's reset (nothing of the
// result or list shown before stays, a key's attribute and description key included), then the
// file's values over the loader's defaults.
void Applica_Colonne(const Contenuto_Layout& L) {
  for (size_t c = 0; c < 256; ++c) {
    const Colonna_Layout& k = L.Colonne[c];
    Azzera_Colonna(c);
    Col_Intestazione[c] = k.Intestazione;
    Col_Allineamento[c] = k.Allineamento;
    Col_Larghezza[c] = k.Larghezza;
    Col_Larghezza_Stampa[c] = k.Larghezza_Stampa;
    Col_Visibile[c] = k.Visibile;
    Col_Visibile_Memoria[c] = k.Visibile;
    Col_Ordine[c] = k.Ordine;
    Col_Chiave[c] = k.Chiave;
    Col_Descrizione[c] = k.Descrizione;
    Col_Calcolo[c] = k.Calcolo;
    Col_Tipo[c] = k.Tipo;
    Col_VCK[c] = k.VCK;
    Col_VCC[c] = k.VCC;
    Col_Testo[c] = k.VCC;
    Col_Formato[c] = k.Formato;
    if (k.Attributo) Col_Attributo[c] = *k.Attributo;
    if (k.Kde) Col_Kde[c] = *k.Kde;
    Col_Totale[c] = k.Totale;
    Col_Sistema[c] = k.Sistema;
    Col_Where[c] = k.Where;
    for (size_t j = 0; j < 64; ++j) Col_Where_Flag[c][j] = k.Where_Flag[j] ? int16_t{-1} : int16_t{0};
    Col_Precedenza[c] = k.Precedenza;
  }
}

template <typename T>
void Se(const std::optional<T>& v, T& destinazione) {
  if (v) destinazione = *v;
}

void Applica_Intestazione(const Contenuto_Layout& L) {
  Se(L.Anno_Riferimento, Anno_Riferimento);
  Numero_Colonne = L.Numero_Colonne;
  if (L.Colonne_Bloccate) Colonne_Bloccate = Colonne_Bloccate_Memoria = *L.Colonne_Bloccate;
  if (L.Colonna_Ordinamento) Colonna_Ordinamento = Colonna_Ordinamento_Memoria = *L.Colonna_Ordinamento;
  if (L.Verso_Ordinamento) Verso_Ordinamento = Verso_Ordinamento_Memoria = *L.Verso_Ordinamento;
  Se(L.Numero_Livelli, Numero_Livelli);
  Se(L.Livelli_Visibili, Livelli_Visibili);
  Se(L.Precedenza_P, Precedenza_P);
  for (size_t i = 0; i < 9; ++i) {
    if (L.Liv_Riga_Chiave[i]) Liv_Riga_Chiave[i] = Liv_Riga_Precedente[i] = *L.Liv_Riga_Chiave[i];
    if (L.Liv_Colonna_Chiave[i]) Liv_Colonna_Chiave[i] = Liv_Colonna_Precedente[i] = *L.Liv_Colonna_Chiave[i];
    Se(L.Liv_Riga_Testo[i], Liv_Riga_Testo[i]);
    Se(L.Liv_Colonna_Testo[i], Liv_Colonna_Testo[i]);
    Se(L.Parametri_Descrizione[i], Parametri_Descrizione[i]);
    Se(L.Parametri_Valore[i], Parametri_Valore[i]);
  }
}

// The filter table as the file holds it: every filter cleared, then the saved values added.
void Applica_Filtri(const Contenuto_Layout& L) {
  const auto& f = agganci_layout::Carica_Filtro_Modifica;
  if (!f) return;
  f(0, "", "", 0, "T-", false);
  for (const Filtro_Salvato& v : L.Filtri) f(v.Chiave, v.Valore_1, v.Valore_2, v.Operatore, "E+", false);
}

// Layout_Corrente, Area_Corrente and Chiave_Corrente from the tree key: "L###A###[GKI]###" when
// layouts come first, else "A###[GKI]###L###".
void Decodifica_Chiave(const std::string& chiave) {
  const auto n = [&](long da) { return static_cast<int16_t>(vb::CInt(vb::Val(vb::Mid(chiave, da, 3)))); };
  if (Ordinamento_Layout != 0) {
    Layout_Corrente = n(2);
    Area_Corrente = n(6);
    Chiave_Corrente = n(10);
  } else {
    Area_Corrente = n(2);
    Chiave_Corrente = n(6);
    Layout_Corrente = n(10);
  }
  Layout_Precedente = Layout_Corrente;
}

// The favourite's saved result replaced by the new one: the save writes it beside the old one
// and renames it over it, so that the old result stays whole until the new one is.
bool Sostituisci_Risultato(const std::string& file_layout) {
  auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  if (!rs || !rs->IsOpen()) return false;
  if (!rs->Save(files::native_path(File_Risultato(file_layout))).ok()) return false;
  return ini::IniFile(file_layout).Write("Q-KRE", "_Data____", Data_Salvataggio());
}

}  // namespace

std::unique_ptr<data::StaticRecordset> Leggi_Risultato_Salvato(const std::string& File_Layout, bool Storico,
                                                               std::string& Motivo) {
  Contenuto_Layout L;
  std::unique_ptr<data::StaticRecordset> risultato;
  Non_Caricato errore;
  if (Leggi_Elaborazione(File_Layout, File_Risultato(File_Layout), true, Storico, L, risultato, errore)) return risultato;
  Motivo = errore.motivo;
  return nullptr;
}

bool Carica_Layout(int16_t Passo, const std::string& Nome_File, bool Aggiorna) {
  host::LongWork Lavoro;
  // 1. Which elaboration, read and checked before anything changes. A step through the history
  // passes over numbers without a layout file of the history's own, and over entries that do not
  // load (a damaged file, a link to a file elsewhere), to the next one that does: those passed
  // over are told in one box, and the display stays when none loads.
  Contenuto_Layout L;
  std::unique_ptr<data::StaticRecordset> risultato;
  int32_t numero = Elaborazione_Corrente;
  std::string file_letto = Nome_File;
  if (Passo == 0) {
    Non_Caricato errore;
    if (!Leggi_Elaborazione(Nome_File, File_Risultato(Nome_File), !Aggiorna, false, L, risultato, errore)) {
      Avviso(errore);
      return false;
    }
  } else {
    const int16_t verso = Passo > 0 ? 1 : -1;
    std::vector<Non_Caricato> saltate;
    bool letta = false;
    for (int64_t n = int64_t{Elaborazione_Corrente} + Passo; !letta; n += verso) {
      while (n >= Storico_Primo && n <= Storico_Ultimo &&
             !files::file_exists(files::native_path(File_Storico(File_Storico_2, n)), files::Links::skip))
        n += verso;
      if (n < Storico_Primo || n > Storico_Ultimo || n < 1) break;
      Non_Caricato errore;
      errore.numero = n;
      letta = Leggi_Elaborazione(File_Storico(File_Storico_2, n), File_Storico(File_Storico_1, n), !Aggiorna, true, L,
                                 risultato, errore);
      if (letta) {
        numero = static_cast<int32_t>(n);
        file_letto = File_Storico(File_Storico_2, n);
      } else
        saltate.push_back(std::move(errore));
    }
    if (!saltate.empty()) Avviso_Saltate(saltate, letta, verso);
    if (!letta) {
      Chiama(agganci_motore::Imposta_Bar);
      return false;
    }
  }

  if (Passo != 0) {
    Elaborazione_Corrente = numero;
    Chiama(agganci_motore::Imposta_Bar);
  }
  // A refresh that does not go through to a result (its run ended with a box, or there is no
  // layout to run) gives back the display before it, as a run does: the column model read from
  // the file below would else frame the rows of the result on show. The layout, its levels,
  // parameters and filters stay current. The run it starts leaves the giving back to this copy,
  // taken before the file's column model and sort replace those on show.
  std::optional<Mostrato_Prima> mostrato;
  if (Aggiorna) mostrato.emplace();
  // 2. - 7. The grid shows an elaboration again, no longer the codes of a key: the display state
  // of a key list (its date panel in place of the grid) goes as when the engine runs.
  Modo_Griglia = 3;
  Chiave_Elenco = -1;
  Tipo_Data_Chiave = 0;
  const int16_t ordinamento_prima = Ordinamento_Layout;
  Ordinamento_Layout = L.Ordinamento_Layout;
  Applica_Colonne(L);
  const int32_t corrente = Elaborazione_Corrente;
  Applica_Intestazione(L);
  // The outline columns show their codes by the attributes of their levels' keys, and the chart
  // is labelled by the columns of the only level: the file holds neither, which come from the keys
  // table and the column model, not from the run or list shown before.
  Attributi_Livelli();
  Colonne_Grafico();
  std::string chiave_layout = agganci_layout::Leggi_Chiave_Layout ? agganci_layout::Leggi_Chiave_Layout() : "";
  if (L.Chiave_Layout) chiave_layout = *L.Chiave_Layout;
  Applica_Filtri(L);
  Chiama(agganci_layout::Carica_Albero_Chiavi);
  Elaborazione_Corrente = corrente;
  if (Ordinamento_Layout != ordinamento_prima) Chiama(agganci_layout::Carica_Albero_Struttura);

  // 8., 9. The layout node of the tree, marked; a layout the tree no longer has is forgotten.
  Decodifica_Chiave(chiave_layout);
  const bool segnato = agganci_layout::Segna_Layout && agganci_layout::Segna_Layout(chiave_layout);
  if (!segnato) {
    chiave_layout.clear();
    Numero_Record = 0;
  }
  if (agganci_layout::Imposta_Chiave_Layout) agganci_layout::Imposta_Chiave_Layout(chiave_layout);
  if (!segnato) Chiama(agganci_motore::Imposta_Bar);

  bool riuscito = true;
  if (Aggiorna) {
    // 10. Run again; a favourite keeps its saved result unless the run went through to its end.
    riuscito = false;
    if (!vb::Trim(chiave_layout).empty()) riuscito = Esegui_Elaborazione();
    if (!riuscito) {
      mostrato->Ripristina();
    } else if (Passo == 0) {
      riuscito = Sostituisci_Risultato(Nome_File);
    }
  } else {
    // 11. The saved result shown as it was.
    if (agganci_motore::Imposta_Titolo) agganci_motore::Imposta_Titolo(L.Titolo);
    Rs_Griglia = std::move(risultato);
    Numero_Record = static_cast<int32_t>(Rs_Griglia->RecordCount());
    Filtro_Griglia = static_cast<data::StaticRecordset*>(Rs_Griglia.get())->Filter();
    Colonna_Ordinamento_Memoria = Colonna_Ordinamento;
    Verso_Ordinamento_Memoria = Verso_Ordinamento;
    int16_t modo = -1;
    Ricalcola_Colonne(modo);
    // The display is the pair's: a run that ends without a result reads it again from there.
    Griglia_Salvata(file_letto, File_Risultato(file_letto), Passo != 0);
    if (Numero_Livelli != 1) {
      Grafico_Visibile = false;
      Chiama(agganci_layout::Ridimensiona);
    }
    Chiama(agganci_motore::Imposta_Bar);
  }
  // 12.
  Conta_Righe_Intestazione();
  return riuscito;
}

}  // namespace kyx
