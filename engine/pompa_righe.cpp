/*
 * Throttles the message pump during long passes: Forse_Pompa returns at once until the interval
 * has passed since its last pump, then shows the count in panel "Numero" (saving the panel's old
 * text the first time), moves the progress bar when a total is known, and runs DoEvents. The
 * destructor puts the panel text back and hides the bar only if a pump touched them. The interval
 * is one file-wide value shared by every pump.
 */
#include "engine/pompa_righe.h"

#include <algorithm>

#include "engine/agganci_motore.h"
#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"

namespace kyx {

namespace {
// The longest the window goes without its events during a pass.
std::chrono::milliseconds Intervallo{40};
}  // namespace

void Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds intervallo) { Intervallo = intervallo; }

std::chrono::milliseconds Pompa_Righe::Intervallo_Pompa() { return Intervallo; }

Pompa_Righe::Pompa_Righe() : ultima_(std::chrono::steady_clock::now()) {}

Pompa_Righe::Pompa_Righe(int64_t Totale) : Pompa_Righe() { totale_ = Totale; }

Pompa_Righe::~Pompa_Righe() {
  if (pompato_) host::host().SetPanel("Numero", pannello_);
  if (barra_ && agganci_motore::Nascondi_Progresso) agganci_motore::Nascondi_Progresso();
}

void Pompa_Righe::Forse_Pompa(data::StaticRecordset* rs, int64_t fatte, int64_t mostrato) {
  const auto ora = std::chrono::steady_clock::now();
  if (ora - ultima_ < Intervallo) return;
  if (!pompato_) {
    pannello_ = host::host().Panel("Numero");
    pompato_ = true;
  }
  host::host().SetPanel("Numero", vb::Format(mostrato, "\\ ###,###,###,##0\\ "));
  if (totale_ > 0 && agganci_motore::Imposta_Progresso) {
    // The bar never passes its total: 1200 rows done of 1000 shows 1000.
    agganci_motore::Imposta_Progresso(static_cast<float>(totale_), static_cast<float>(std::min(fatte, totale_)));
    barra_ = true;
  }
  // The display recordset is the one a repaint may move, whether or not the pass walks it.
  if (!rs) rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  const int64_t posizione = rs ? rs->AbsolutePosition() : 0;
  host::DoEvents();
  // Only a position that changed is put back; a position of 0 is never restored.
  if (rs && posizione > 0 && rs->AbsolutePosition() != posizione) (void)rs->SetAbsolutePosition(posizione);
  // Taken after DoEvents, so time spent handling events does not count toward the next interval.
  ultima_ = std::chrono::steady_clock::now();
}

}  // namespace kyx
