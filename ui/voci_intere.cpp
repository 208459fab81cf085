/*
 * Adatta_Voci measures the widest text in the font of the first caption. It then sizes and
 * vertically centres each caption on its bar and widens the bars up to the resulting menu width.
 */
#include "ui/voci_intere.h"

#include <QFontMetrics>
#include <algorithm>

namespace kyx {

int Adatta_Voci(std::span<ui::Label* const> Barre, std::span<ui::Label* const> Didascalie,
                const std::vector<std::string>& Testi, int Minima) {
  // Spans that are empty or of different lengths resize nothing.
  if (Didascalie.empty() || Barre.size() != Didascalie.size()) return Minima;
  const QFontMetrics fm(Didascalie.front()->font());
  int Testo = 0;
  for (const std::string& t : Testi) Testo = std::max(Testo, fm.horizontalAdvance(ui::Q(t)));
  int Larghezza = Minima;
  for (size_t i = 0; i < Didascalie.size(); ++i) {
    ui::Label& d = *Didascalie[i];
    const ui::Label& b = *Barre[i];
    // Example: bar at 0, caption at 20 and text 100 wide gives 20 + 100 + 20 = 140.
    const int Margine = std::max(0, d.x() - b.x());
    const int w = std::max(d.width(), Testo);
    const int h = std::max(d.height(), fm.height());
    // Example: a bar 30 high and a caption 16 high put the caption 7 below the bar's top.
    d.setGeometry(d.x(), b.y() + (b.height() - h) / 2, w, h);
    Larghezza = std::max(Larghezza, d.x() + Testo + Margine);
  }
  // Bars only ever grow.
  for (ui::Label* b : Barre) b->resize(std::max(b->width(), Larghezza - b->x()), b->height());
  return Larghezza;
}

}  // namespace kyx
