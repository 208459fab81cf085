#pragma once
// How dark the caption of a menu item is drawn: the darkest grey level among the pixels of the
// caption's text (the label's left part, as wide as its text, so that a picture drawn over the
// label's right end does not count) in the menu's picture. A working item's caption is drawn in
// the button-text colour (near black); a switched-off one in the system's grey text, far lighter.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QWidget>
#include <algorithm>

namespace kyx::test {

// The darkest grey level (0 black .. 255 white) of `caption` in `picture`, a grab of `window`.
inline int Inchiostro_Didascalia(const QImage& picture, const QWidget& window, const QLabel& caption) {
  QRect r(caption.mapTo(&window, QPoint(0, 0)), caption.size());
  r.setWidth(std::min(r.width(), QFontMetrics(caption.font()).horizontalAdvance(caption.text()) + 2));
  int darkest = 255;
  for (int y = std::max(0, r.top()); y <= std::min(picture.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(picture.width() - 1, r.right()); ++x)
      darkest = std::min(darkest, qGray(picture.pixel(x, y)));
  return darkest;
}

}  // namespace kyx::test
