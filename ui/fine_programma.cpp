// Fine_Programma: the orderly shut-down of the main program.
#include <cmath>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/stato.h"
#include "platform/host/host.h"
#include "platform/ui/ky_form.h"
#include "platform/vb/vb.h"
#include "ui/agganci_base.h"
#include "ui/frm_base.h"
#include "ui/frm_debug.h"
#include "ui/impostazioni_generali.h"

namespace kyx {

namespace {

std::string Flag(bool v) { return v ? "S" : "N"; }

std::string Intero(double v, const char* Maschera) {
  return vb::Format(static_cast<int64_t>(std::llround(v)), Maschera);
}

}  // namespace

void Fine_Programma() {
  FrmBase* f = frmBase.peek();
  if (vb::InStr(Riga_Comando, "/NOHOOK") == 0) {
    if (f) f->Hook_Rimuovi();
    host::DoEvents();
  }

  // Every setting goes into the file in one rewrite: each rewrite waits for the disk.
  std::vector<ini::IniEntry> Valori;
  // The placement is written only for a normal window: a minimised or maximised one leaves the
  // last normal placement in the file.
  if (f) {
    const int Stato = f->WindowState();
    Valori.push_back({"Generale", "WindowState", vb::Format(int64_t{Stato}, "0")});
    if (Stato == ui::vbNormal) {
      Valori.push_back({"Generale", "Left", Intero(f->Left(), "0")});
      Valori.push_back({"Generale", "Top", Intero(f->Top(), "0")});
      Valori.push_back({"Generale", "Width", Intero(f->Width(), "0")});
      Valori.push_back({"Generale", "Height", Intero(f->Height(), "0")});
    }
  }
  // Twelve decimals with the locale's separator, which the next start reads back.
  Valori.push_back({"Generale", "per_altezza", vb::Format(Per_Altezza, "0.000000000000")});
  Valori.push_back({"Generale", "per_larghezza", vb::Format(Per_Larghezza, "0.000000000000")});

  const std::string Sezione = Numero_Cifre(Profilo_Corrente, 3);
  for (int i = 0; i <= 13; ++i) {
    Valori.push_back({Sezione, "Dim Desc " + Numero_Cifre(i, 3),
                      vb::Format(int64_t{Larghezze_Codici[i]}, "000000")});
  }
  for (int i = 0; i <= 6; ++i) {
    Valori.push_back({Sezione, "Dim Dati " + Numero_Cifre(i, 3),
                      vb::Format(int64_t{Larghezze_Caricati[i]}, "000000")});
  }

  Valori.push_back({"Generale", "Anno riferimento", vb::Format(int64_t{Anno_Riferimento}, "0000")});
  Valori.push_back({"Generale", "Grafico tipo", vb::Format(int64_t{Grafico_Tipo}, "00")});
  Valori.push_back({"Generale", "Grafico percentuale", Flag(Grafico_Percentuale)});
  Valori.push_back({"Generale", "Grafico serie", Flag(Grafico_Serie)});
  Valori.push_back({"Generale", "Grafico in righe", Flag(Grafico_In_Righe)});
  Valori.push_back({"Generale", "Grafico Etichette Y", Flag(Grafico_Etichette_Y)});
  Valori.push_back({"Generale", "Grafico Etichette Y2", Flag(Grafico_Etichette_Y2)});
  Valori.push_back({"Generale", "Grafico Etichette X", Flag(Grafico_Etichette_X)});
  Valori.push_back({"Generale", "Grafico Divisioni Y", Flag(Grafico_Divisioni_Y)});
  Valori.push_back({"Generale", "Grafico Divisioni X", Flag(Grafico_Divisioni_X)});
  Valori.push_back({"Generale", "Elementi Grafico", vb::Format(int64_t{Elementi_Grafico}, "0000")});
  Valori.push_back({"Generale", "Ordinamento Layout", vb::Format(int64_t{Ordinamento_Layout}, "0")});
  Valori.push_back({"Generale", "Funzione Mouse", vb::Format(int64_t{Funzione_Mouse}, "0")});
  Scrivi_Ini_Tutte(Valori);

  for (auto& Chiudi : agganci_base::Chiudi_MDB) {
    if (Chiudi) Chiudi();
  }
  if (agganci_base::Sock_Stop) agganci_base::Sock_Stop();

  // The help viewer is asked to close while it is still a window.
  if (Finestra_Aiuto != 0) {
    if (ui::KyForm* aiuto = ui::KyForm::FromHwnd(Finestra_Aiuto)) {
      aiuto->close();
      host::DoEvents();
      host::DoEvents();
    }
  }
  if (Debug_Attivo && frmDebug.Loaded()) frmDebug->Unload();
}

}  // namespace kyx
