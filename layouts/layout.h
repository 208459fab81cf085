#pragma once
// The layout file pair of an elaboration and the history: saving the current elaboration
// (Salva_Layout "ADD") or single keys of its layout file, and loading a pair back, as saved or
// run again on current data (Carica_Layout).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kyx {
namespace data {
class StaticRecordset;
}

// "ADD": writes the saved result file (Rs_Griglia) and the layout file of Elaborazione_Corrente
// into the history and trims the history to Elementi_Storico numbers. The pair is whole or not
// there: when a file cannot be written (a full disk) neither is left, nothing is trimmed, and
// one box says why (see Storico_Non_Salvato). "DIM", "VIS", "BLK", "ORD": updates one key of the
// current elaboration's layout file (only when that file exists; a write that fails is told and
// leaves the file as it was) and the remembered copies; "DIM" also stores the width of column
// Colonna of the current layout in KYX.INI ("Dim L<lll> <ccc>"). Any other operation does
// nothing.
void Salva_Layout(const std::string& Operazione, int16_t Colonna);

// While one lives (the refresh of every favourite, one run after another), a save into the
// history that fails shows no box of its own: its reason (the first line says what failed and
// why, the second names the history folder) is kept, each once, for the one box at the end.
class Storico_Non_Salvato {
 public:
  Storico_Non_Salvato();
  ~Storico_Non_Salvato();
  Storico_Non_Salvato(const Storico_Non_Salvato&) = delete;
  Storico_Non_Salvato& operator=(const Storico_Non_Salvato&) = delete;
  void Aggiungi(const std::string& Motivo);
  const std::vector<std::string>& Motivi() const { return motivi_; }

 private:
  Storico_Non_Salvato* fuori_;
  std::vector<std::string> motivi_;
};

// Passo -1 / +1: the previous / next elaboration of the history that has a layout file (numbers
// without files are stepped over); Passo 0: the layout file Nome_File (a favourite). Aggiorna
// false shows the saved result; true restores the layout and runs the elaboration again (for
// Passo 0 the favourite's saved result is replaced when the run went through to its end). The
// file is read and checked before anything changes: a missing or damaged file is reported and
// leaves the shared state as it was. True when the file was shown, or run again to its end
// (with a favourite's saved result replaced); false when nothing was loaded, nothing was run
// (the layout is gone from the tree) or the run or the replacement failed.
bool Carica_Layout(int16_t Passo, const std::string& Nome_File, bool Aggiorna);

// The saved result of the pair File_Layout, read as Carica_Layout reads a pair to show it (its
// layout file read and checked first; `Storico`: a link in the history folder counts as
// missing), nothing else changed; empty, with the reason in Motivo, when it cannot be read. The
// engine reads a display it released through it (agganci_motore::Leggi_Risultato_Salvato).
std::unique_ptr<data::StaticRecordset> Leggi_Risultato_Salvato(const std::string& File_Layout, bool Storico,
                                                               std::string& Motivo);

// Deletes the history files of every number up to Storico_Ultimo - Elementi_Storico and moves
// Storico_Primo past them.
void Riduci_Storico();

}  // namespace kyx
