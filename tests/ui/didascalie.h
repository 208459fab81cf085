#pragma once
// Captions measured on the real widgets of a window: every label, button, check box and list of
// the window is asked whether its text fits, in its own font (QFontMetrics), inside the control
// and inside the window, without running into another control. The answer is the list of the
// captions that do not, each with its measures; empty when every caption is whole.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <string>
#include <vector>

namespace kyx::test {

namespace didascalie {

struct Controllo {
  const QWidget* w;
  QString testo;
  QRect testo_in_finestra;  // where the text is drawn, in the window's coordinates
  QRect spazio;             // the room the control gives its text, in the window's coordinates
};

inline QRect In_Finestra(const QWidget& finestra, const QWidget& w, const QRect& r) {
  return QRect(w.mapTo(&finestra, r.topLeft()), r.size());
}

// The text of a label, placed by its alignment inside its contents rectangle.
inline void Etichetta(const QWidget& finestra, const QLabel& l, std::vector<Controllo>& out) {
  if (l.text().isEmpty() || l.wordWrap()) return;
  const QFontMetrics fm(l.font());
  const QRect c = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
  const int w = fm.horizontalAdvance(l.text());
  const Qt::Alignment a = QStyle::visualAlignment(l.layoutDirection(), l.alignment());
  const int x = (a & Qt::AlignRight)     ? c.right() + 1 - w
                : (a & Qt::AlignHCenter) ? c.left() + (c.width() - w) / 2
                                         : c.left();
  const QRect t(x, c.top() + (c.height() - fm.height()) / 2, w, fm.height());
  out.push_back({&l, l.text(), In_Finestra(finestra, l, t), In_Finestra(finestra, l, c)});
}

// A button's text and the room left to it by the style's margins (a check box: after its box).
inline void Pulsante(const QWidget& finestra, const QAbstractButton& b, std::vector<Controllo>& out) {
  if (b.text().isEmpty()) return;
  const QFontMetrics fm(b.font());
  const int w = fm.horizontalAdvance(QString(b.text()).remove(QLatin1Char('&')));
  QRect spazio = b.rect();
  if (qobject_cast<const QCheckBox*>(&b)) {
    const int box = b.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &b) +
                    b.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &b);
    spazio.setLeft(box);
    out.push_back({&b, b.text(), In_Finestra(finestra, b, QRect(box, (b.height() - fm.height()) / 2, w, fm.height())),
                   In_Finestra(finestra, b, spazio)});
    return;
  }
  const int m = b.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b);
  spazio.adjust(m / 2 + 1, 0, -(m / 2 + 1), 0);
  const int x = spazio.left() + (spazio.width() - w) / 2;
  out.push_back({&b, b.text(), In_Finestra(finestra, b, QRect(x, (b.height() - fm.height()) / 2, w, fm.height())),
                 In_Finestra(finestra, b, spazio)});
}

// Every entry of a list, in the field the style leaves beside its arrow.
inline void Elenco(const QWidget& finestra, const QComboBox& c, std::vector<Controllo>& out) {
  QStyleOptionComboBox o;
  o.initFrom(&c);
  o.editable = c.isEditable();
  o.frame = c.hasFrame();
  o.subControls = QStyle::SC_All;
  const QRect campo = c.style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, &c);
  const QFontMetrics fm(c.font());
  for (int i = 0; i < c.count(); ++i) {
    const int w = fm.horizontalAdvance(c.itemText(i));
    // The style draws the entry one pixel inside the field at each side.
    const QRect t(campo.left() + 1, campo.top() + (campo.height() - fm.height()) / 2, w, fm.height());
    out.push_back(
        {&c, c.itemText(i), In_Finestra(finestra, c, t), In_Finestra(finestra, c, campo.adjusted(1, 0, -1, 0))});
  }
}

inline std::string S(const QRect& r) {
  return "[" + std::to_string(r.left()) + ".." + std::to_string(r.right()) + "]";
}

}  // namespace didascalie

// The captions of `finestra`'s visible controls that are not whole: wider than the room their
// control gives them, reaching out of the window (less `margine` pixels at its edges), or running
// into another visible control of the window. Bars and frames without text are not captions.
inline std::vector<std::string> Didascalie_Tagliate(const QWidget& finestra, int margine = 3) {
  using namespace didascalie;
  std::vector<Controllo> c;
  std::vector<const QWidget*> tutti;
  for (const QWidget* w : finestra.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&finestra) || w->isWindow()) continue;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
      Etichetta(finestra, *l, c);
      if (!l->text().isEmpty() || l->pixmap().isNull() == false) tutti.push_back(w);
    } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
      Pulsante(finestra, *b, c);
      tutti.push_back(w);
    } else if (const auto* k = qobject_cast<const QComboBox*>(w)) {
      Elenco(finestra, *k, c);
      tutti.push_back(w);
    }
  }
  const QRect dentro = finestra.rect().adjusted(margine, margine, -margine, -margine);
  std::vector<std::string> out;
  for (const Controllo& k : c) {
    const std::string nome = "\"" + k.testo.toStdString() + "\" ";
    const QRect t = k.testo_in_finestra;
    if (t.left() < k.spazio.left() || t.right() > k.spazio.right()) {
      out.push_back(nome + S(t) + " wider than its room " + S(k.spazio));
    }
    if (t.top() < k.spazio.top() || t.bottom() > k.spazio.bottom()) {
      out.push_back(nome + std::to_string(t.height()) + " pixels high in a room of " +
                    std::to_string(k.spazio.height()));
    }
    // A label's text must be inside the window; a button, a box or a list wholly, with its frame.
    if (t.left() < dentro.left() || t.right() > dentro.right() ||
        (!qobject_cast<const QLabel*>(k.w) && !dentro.contains(In_Finestra(finestra, *k.w, k.w->rect())))) {
      out.push_back(nome + S(t) + " out of the window " + S(dentro));
    }
    for (const QWidget* altro : tutti) {
      if (altro == k.w || altro->isAncestorOf(k.w) || k.w->isAncestorOf(altro)) continue;
      const QRect a(altro->mapTo(&finestra, QPoint(0, 0)), altro->size());
      // The text, one pixel clear on each side, must not touch a control beside it.
      if (a.intersects(t.adjusted(-1, 0, 1, 0)) && a.intersects(In_Finestra(finestra, *k.w, k.w->rect()))) {
        out.push_back(nome + S(t) + " runs into the control at " + S(a));
      }
    }
  }
  return out;
}

}  // namespace kyx::test
