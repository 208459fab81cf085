// Salva_Layout and the trimming of the history.
#include <algorithm>
#include <vector>

#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/utilita.h"
#include "engine/fine_elaborazione.h"
#include "engine/pompa_righe.h"
#include "engine/stato_motore.h"
#include "layouts/agganci_layout.h"
#include "layouts/file_layout.h"
#include "layouts/layout.h"
#include "layouts/stato_layout.h"
#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/ini/ini_file.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

// The number of a history file name "KYX_E_nnnnnn_...", or -1.
int64_t Numero_File(const std::string& nome) {
  if (nome.size() < 13 || !vb::Like(nome.substr(0, 13), "KYX_E_######_")) return -1;
  return static_cast<int64_t>(vb::Val(nome.substr(6, 6)));
}

std::string Cartella_Di(const std::string& percorso) {
  const size_t s = percorso.find_last_of("\\/");
  return s == std::string::npos ? std::string() : percorso.substr(0, s + 1);
}

// The history's layout files are written whole, and each write ends with a flush to the disk that
// a busy disk (the run's own database written beside) can stretch to a good part of a second: the
// writes run aside, the window's events going on meanwhile.

// While a Storico_Non_Salvato lives, the innermost one: it keeps the reasons of the failed saves.
Storico_Non_Salvato* Raccolta = nullptr;

// A save into the history that did not go through: one box that says why (a full disk is told as
// such) and what stays, or, while the refresh of every favourite runs, the reason kept for its box.
void Avviso_Storico(int errore) {
  const std::string motivo = "Impossibile salvare l'elaborazione nello storico: " + Motivo_Scrittura(errore) + ".\r" +
                             files::native_path(Cartella_Storico);
  if (Raccolta) {
    Raccolta->Aggiungi(motivo);
    return;
  }
  host::MsgBox(motivo + "\r\rIl risultato resta visualizzato; le elaborazioni salvate prima restano come erano.",
               host::vbExclamation, Titolo_Programma);
}

// The pair of Elaborazione_Corrente, whole or not at all. The saved result goes first, then the
// layout file, each written beside its name and renamed over it when whole: an entry appears in
// the history (which goes by the layout files) only with its result. When a step fails (a full
// disk) the result written is taken back, nothing of the pair is left, and the box says so; the
// result stays on show and the earlier entries as they were. False then.
bool Salva_Coppia(const std::string& file_2) {
  const std::string titolo = agganci_layout::Titolo_Elaborazione ? agganci_layout::Titolo_Elaborazione() : "";
  const std::string chiave = agganci_layout::Leggi_Chiave_Layout ? agganci_layout::Leggi_Chiave_Layout() : "";
  files::make_folder(files::native_path(Cartella_Di(file_2)));
  const std::string testo = Testo_File_Layout(titolo, Data_Salvataggio(), chiave);
  const std::string percorso_2 = files::native_path(file_2);
  const std::string percorso_1 = files::native_path(File_Storico(File_Storico_1, Elaborazione_Corrente));
  // The new pair lies in the history folder itself: a link left under either name goes first (the
  // writers would replace the file it points to). A file of the folder's own stays until its
  // replacement is whole.
  for (const std::string& p : {percorso_1, percorso_2})
    if (!files::file_exists(p, files::Links::skip)) files::remove_file(p);
  bool risultato = false;
  if (auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get()); rs && rs->IsOpen()) {
    // Half a million rows take a while to write: the window's events run meanwhile.
    Pompa_Righe pompa;
    const data::Status esito = rs->Save(percorso_1, [&](size_t n) { pompa.Righe(static_cast<int64_t>(n)); });
    if (!esito.ok()) {
      Avviso_Storico(esito.system_error());
      return false;
    }
    risultato = true;
  }
  int errore = 0;
  if (!host::LongWork::Aside([&] { return files::write_file_atomic(percorso_2, testo, false, &errore); })) {
    if (risultato) files::remove_file(percorso_1);
    Avviso_Storico(errore);
    return false;
  }
  // The result on show is the pair's: a run that ends without a result reads it again from there
  // rather than hold it in memory beside its own.
  if (risultato) Griglia_Salvata(file_2, File_Storico(File_Storico_1, Elaborazione_Corrente), true);
  return true;
}

// Keys of the layout file, written in place, all in one write of the file (never half of them); a
// file that does not exist is not created (an elaboration refused by the server has a number but
// no files), and a symbolic link in the history folder, no file of the history's own, is not
// written through. A write that fails (a full disk) is told, and the file stays as it was.
void Scrivi_Chiavi(const std::string& file, const std::vector<ini::IniEntry>& chiavi) {
  if (!files::file_exists(files::native_path(file), files::Links::skip)) return;
  ini::IniFile layout(file);
  if (host::LongWork::Aside([&] { return layout.WriteAll(chiavi); })) return;
  host::MsgBox("Impossibile salvare la modifica nell'elaborazione: " + Motivo_Scrittura(layout.error()) + ".\r" +
                   files::native_path(file) + "\rIl file resta com'era.",
               host::vbExclamation, Titolo_Programma);
}

void Scrivi_Chiave(const std::string& file, const std::string& chiave, const std::string& valore) {
  Scrivi_Chiavi(file, {{"Q-KRE", chiave, valore}});
}

}  // namespace

void Riduci_Storico() {
  const int64_t ultimo = int64_t{Storico_Ultimo} - Elementi_Storico;
  if (ultimo < Storico_Primo) return;
  // One listing of the folder instead of a lookup per number: a gap of many numbers costs
  // nothing.
  const std::string cartella = files::native_path(Cartella_Storico);
  std::vector<int64_t> numeri;
  for (const std::string& nome : files::list_files(cartella, "KYX_E_*.DAT")) {
    const int64_t n = Numero_File(nome);
    if (n >= Storico_Primo && n <= ultimo) numeri.push_back(n);
  }
  std::sort(numeri.begin(), numeri.end());
  numeri.erase(std::unique(numeri.begin(), numeri.end()), numeri.end());
  for (int64_t n : numeri) files::remove_files(cartella, "KYX_E_" + Numero_Cifre(n, 6) + "*.DAT");
  Storico_Primo = static_cast<int32_t>(ultimo + 1);
}

Storico_Non_Salvato::Storico_Non_Salvato() : fuori_(Raccolta) { Raccolta = this; }

Storico_Non_Salvato::~Storico_Non_Salvato() { Raccolta = fuori_; }

void Storico_Non_Salvato::Aggiungi(const std::string& Motivo) {
  if (std::find(motivi_.begin(), motivi_.end(), Motivo) == motivi_.end()) motivi_.push_back(Motivo);
}

void Salva_Layout(const std::string& Operazione, int16_t Colonna) {
  // A sort or a freeze chosen while a list is shown (grid modes 1 and 2) belongs to the list, not
  // to the elaboration: stored, it would reopen the layout sorted or frozen on a wrong column.
  if ((Operazione == "ORD" || Operazione == "BLK") && Modo_Griglia != 3) return;
  const bool colonna_buona = Colonna >= 0 && Colonna <= 255;
  const size_t c = colonna_buona ? static_cast<size_t>(Colonna) : 0;
  if (Elaborazione_Corrente >= 1) {
    const std::string file_2 = File_Storico(File_Storico_2, Elaborazione_Corrente);
    if (Operazione == "ADD") {
      // The history is trimmed only once the new entry is whole: a save that failed takes no
      // earlier entry with it.
      if (Salva_Coppia(file_2)) Riduci_Storico();
    } else if (Operazione == "BLK") {
      Scrivi_Chiave(file_2, "_CFix____", vb::Format(int64_t{Colonne_Bloccate}, "#0"));
    } else if (Operazione == "ORD") {
      Scrivi_Chiavi(file_2, {{"Q-KRE", "_COrd____", Numero_Cifre(Colonna_Ordinamento, 3)},
                             {"Q-KRE", "_CVer____", vb::Trim(Verso_Ordinamento)}});
    } else if (Operazione == "DIM" && colonna_buona) {
      Scrivi_Chiave(file_2, "C_" + Numero_Cifre(Colonna, 3) + "_Dim", vb::Format(int64_t{Col_Larghezza[c]}, "#0"));
    } else if (Operazione == "VIS" && colonna_buona) {
      Scrivi_Chiave(file_2, "C_" + Numero_Cifre(Colonna, 3) + "_Vis", vb::Format(int64_t{Col_Visibile[c]}, "#0"));
    }
  }
  if (Operazione == "ORD") {
    Colonna_Ordinamento_Memoria = Colonna_Ordinamento;
    Verso_Ordinamento_Memoria = Verso_Ordinamento;
  } else if (Operazione == "BLK") {
    Colonne_Bloccate_Memoria = Colonne_Bloccate;
  } else if (Operazione == "DIM" && colonna_buona) {
    Scrivi_Ini(Numero_Cifre(Profilo_Corrente, 3),
               "Dim L" + Numero_Cifre(Layout_Corrente, 3) + " " + Numero_Cifre(Colonna, 3),
               vb::Format(int64_t{Col_Larghezza[c]}, "000000"));
  } else if (Operazione == "VIS" && colonna_buona) {
    Col_Visibile_Memoria[c] = Col_Visibile[c];
  }
}

}  // namespace kyx
