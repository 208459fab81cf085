#pragma once
// The width a grid column needs by its rule, found the slow and plain way: every record's cell text
// of Rs_Griglia measured in the grid font (with `intestazione`, each line of the column's heading
// too, with the blanks the fit adds to them), (pixels + 6) twips, at least 180. The fitted widths
// are held against it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/text/cp1252.h"
#include "platform/ui/flex_grid_misura.h"
#include "platform/vb/vb.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"

namespace kyx::test {

inline int16_t Larghezza_Attesa(int c, bool intestazione = false) {
  const double tx = Twips_Pixel_X > 0 ? Twips_Pixel_X : 15.0, ty = Twips_Pixel_Y > 0 ? Twips_Pixel_Y : 15.0;
  ui::TextMeasure metro(text::trim_blanks(Font_Nome), -static_cast<int>(vb::RoundHalfEven(Font_Dimensione * 20.0 / ty)),
                        Font_Grassetto ? 700 : 400, Font_Corsivo);
  int64_t w = 180;
  data::Recordset& rs = *Rs_Griglia;
  for (rs.MoveFirst(); !rs.AfterLast(); rs.MoveNext())
    w = std::max<int64_t>(w, vb::RoundHalfEven((metro.Width(Testo_Cella(rs, c, true)) + 6) * tx));
  if (intestazione) {
    const std::string& testata = Col_Intestazione[static_cast<size_t>(c)];
    for (size_t da = 0; !testata.empty() && da <= testata.size();) {
      const size_t a = std::min(testata.find('|', da), testata.size());
      w = std::max<int64_t>(
          w, vb::RoundHalfEven((metro.Width(vb::RTrim(testata.substr(da, a - da)) + Spazi_Misura) + 6) * tx));
      da = a + 1;
    }
  }
  return Larghezza_Valida(w);
}

}  // namespace kyx::test
