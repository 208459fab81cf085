#include "engine/avanzamento.h"

#include <algorithm>

#include "engine/agganci_motore.h"

namespace kyx {

namespace {

// The current share: the bar's maximum, where it stands, where the share ends. No share when
// the maximum is 0.
float massimo_ = 0, valore_ = 0, fine_ = 0;

}  // namespace

void Quota_Barra(float massimo, float inizio, float fine) {
  massimo_ = massimo;
  valore_ = std::max(valore_, inizio);
  fine_ = std::max(valore_, fine);
}

void Nessuna_Quota() { massimo_ = valore_ = fine_ = 0; }

Avanzamento::Avanzamento(int64_t totale)
    : totale_(totale), da_(valore_), ultima_(std::chrono::steady_clock::now()) {}

void Avanzamento::Barra() {
  if (massimo_ <= 0 || totale_ <= 0 || !agganci_motore::Imposta_Progresso) return;
  const auto ora = std::chrono::steady_clock::now();
  // As often as the window's events run.
  if (ora - ultima_ < Pompa_Righe::Intervallo_Pompa()) return;
  ultima_ = ora;
  const double parte = std::clamp(static_cast<double>(fatte_) / static_cast<double>(totale_), 0.0, 1.0);
  // A pass done has moved the bar over half of what was left of the share.
  const auto valore = static_cast<float>(da_ + (fine_ - da_) * parte / 2);
  if (valore <= valore_) return;
  valore_ = valore;
  agganci_motore::Imposta_Progresso(massimo_, valore_);
}

}  // namespace kyx
