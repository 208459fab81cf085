#include "engine/pompa_righe.h"

#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"

namespace kyx {

namespace {
// The longest the window goes without its events during a pass.
constexpr auto kIntervallo = std::chrono::milliseconds(40);
}  // namespace

Pompa_Righe::Pompa_Righe() : ultima_(std::chrono::steady_clock::now()) {}

Pompa_Righe::~Pompa_Righe() {
  if (pompato_) host::host().SetPanel("Numero", pannello_);
}

void Pompa_Righe::Forse_Pompa(data::StaticRecordset* rs, int64_t fatte) {
  const auto ora = std::chrono::steady_clock::now();
  if (ora - ultima_ < kIntervallo) return;
  if (!pompato_) {
    pannello_ = host::host().Panel("Numero");
    pompato_ = true;
  }
  host::host().SetPanel("Numero", vb::Format(fatte, "\\ ###,###,###,##0\\ "));
  // The display recordset is the one a repaint may move, whether or not the pass walks it.
  if (!rs) rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  const int64_t posizione = rs ? rs->AbsolutePosition() : 0;
  host::DoEvents();
  if (rs && posizione > 0 && rs->AbsolutePosition() != posizione) (void)rs->SetAbsolutePosition(posizione);
  ultima_ = std::chrono::steady_clock::now();
}

}  // namespace kyx
