/*
 * Wraps Qt widgets so that dialog code can use them through Windows-1252 strings, OLE colours and
 * std::function event slots. Q and Cp convert every text that crosses into or out of Qt. Each
 * colour setter stores its OLE value and rebuilds the palette from everything stored. User actions
 * reach the Click, MouseUp, MouseMove, UpClick and DownClick slots only when those slots are set.
 * ComboBox blocks the widget's own signals while code changes the list, so Click runs on a user's
 * pick or on SetListIndex, and not on Clear or AddItem.
 */
#include "platform/ui/simple_controls.h"

#include <QMouseEvent>
#include <QPalette>
#include <QSignalBlocker>

#include "platform/text/cp1252.h"
#include "platform/ui/colours.h"
#include "platform/ui/vb_events.h"

namespace kyx::ui {

// Both directions go through UTF-8, the encoding Qt's std::string entry points read and write;
// text::to_utf8 and text::from_utf8 bridge it to Windows-1252.
QString Q(std::string_view cp1252) { return QString::fromStdString(text::to_utf8(cp1252)); }
std::string Cp(const QString& testo) { return text::from_utf8(testo.toStdString()); }

// ---- TextBox ---------------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent) : ui::VbControl<QLineEdit>(parent) {
  setFrame(true);
  // Applies the default window background and text colours, so the palette matches sfondo_ and
  // testo_ from the start.
  Applica_Colori();
}

std::string TextBox::Text() const { return Cp(text()); }

void TextBox::SetText(std::string_view cp1252) { setText(Q(cp1252)); }

// Zero or a negative count means no limit and becomes 32767, QLineEdit's own default maximum.
void TextBox::SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }

void TextBox::SetPassword(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }

void TextBox::SetBackColor(uint32_t ole) {
  sfondo_ = ole;
  Applica_Colori();
}

void TextBox::SetForeColor(uint32_t ole) {
  testo_ = ole;
  Applica_Colori();
}

// Rebuilds the palette from both stored colours each time, so setting one never loses the other.
// Base is the fill of the edit area and Text is its characters.
void TextBox::Applica_Colori() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ui::ole_to_qcolor(sfondo_));
  pal.setColor(QPalette::Text, ui::ole_to_qcolor(testo_));
  setPalette(pal);
  update();
}

// ---- Label ------------------------------------------------------------------------------------

Label::Label(QWidget* parent, std::string_view caption) : ui::VbControl<QLabel>(parent) {
  setText(Q(caption));
  Applica_Colori();
}

std::string Label::Caption() const { return Cp(text()); }

void Label::SetCaption(std::string_view cp1252) { setText(Q(cp1252)); }

void Label::SetBackColor(uint32_t ole) {
  sfondo_ = ole;
  // Any back colour makes the label opaque from then on. Until then sfondo_ is unused and the
  // parent shows through.
  opaca_ = true;
  Applica_Colori();
}

void Label::SetForeColor(uint32_t ole) {
  testo_ = ole;
  Applica_Colori();
}

void Label::Applica_Colori() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ui::ole_to_qcolor(testo_));
  // A disabled label is drawn in the system's grey text whatever its ForeColor, as the system's
  // labels are: a switched-off menu item must not look like one that works.
  pal.setColor(QPalette::Disabled, QPalette::WindowText, ui::ole_to_qcolor(kOleGrayText));
  // Window is painted only when setAutoFillBackground is on, so a transparent label leaves it
  // alone.
  if (opaca_) pal.setColor(QPalette::Window, ui::ole_to_qcolor(sfondo_));
  setPalette(pal);
  setAutoFillBackground(opaca_);
  update();
}

void Label::mouseMoveEvent(QMouseEvent* event) {
  // Passes the mask of all buttons held, not the one that changed: left and right held gives 3.
  if (MouseMove) MouseMove(ui::vb_buttons(event->buttons()), ui::vb_shift(event->modifiers()));
  QLabel::mouseMoveEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  // A release of any other button maps to 0. A right release gives MouseUp(2, Shift) and no Click.
  const int button = ui::vb_button(event->button());
  const int shift = ui::vb_shift(event->modifiers());
  if (MouseUp) MouseUp(button, shift);
  // The release must fall inside the label, so a press that is dragged off and released elsewhere
  // gives MouseUp but no Click.
  if (button == ui::vbLeftButton && rect().contains(event->position().toPoint()) && Click) Click();
}

// ---- CheckBox -----------------------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent, std::string_view caption)
    : ui::VbControl<QCheckBox>(parent) {
  setText(Q(caption));
}

void CheckBox::SetBackColor(uint32_t ole) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui::ole_to_qcolor(ole));
  setPalette(pal);
  // Without auto fill a check box does not paint its Window colour, and the new colour would not
  // show.
  setAutoFillBackground(true);
}

// ---- ComboBox ----------------------------------------------------------------------------------------

ComboBox::ComboBox(QWidget* parent, bool solo_elenco) : ui::VbControl<QComboBox>(parent) {
  // When solo_elenco is true the box is not editable, so only listed items can be chosen.
  setEditable(!solo_elenco);
  // A pick by the user; picks made by code call Click themselves (SetListIndex).
  QObject::connect(this, &QComboBox::activated, this, [this](int) {
    if (Click) Click();
  });
}

void ComboBox::Clear() {
  // Signals stay blocked for the whole clear, so listeners of the widget's change signals see
  // nothing. The typed text is cleared as well, so an editable box ends up empty.
  const QSignalBlocker blocca(this);
  clear();
  if (isEditable()) clearEditText();
}

void ComboBox::AddItem(std::string_view cp1252) {
  // The system's list keeps no item chosen until one is chosen; Qt's picks the first one added.
  const int prima = currentIndex();
  const QSignalBlocker blocca(this);
  // Each new item starts with ItemData 0.
  addItem(Q(cp1252), QVariant(int32_t{0}));
  if (prima < 0) setCurrentIndex(-1);
}

void ComboBox::SetListIndex(int i) {
  {
    const QSignalBlocker blocca(this);
    // An index outside the list selects nothing: on 3 items, SetListIndex(5) gives -1. The braces
    // end the blocker before Click, so the handler runs with signals live.
    setCurrentIndex(i >= 0 && i < count() ? i : -1);
  }
  // Click runs even when the index did not change or was out of range.
  if (Click) Click();
}

// An index with no item gives an invalid QVariant, and toInt reads it as 0.
int32_t ComboBox::ItemData(int i) const { return itemData(i).toInt(); }

void ComboBox::SetItemData(int i, int32_t v) { setItemData(i, QVariant(v)); }

std::string ComboBox::Text() const { return Cp(currentText()); }

void ComboBox::SetText(std::string_view cp1252) {
  // Only an exact match selects an item, and Click runs through SetListIndex. A new text in an
  // editable box is shown without Click. A non-editable box ignores text it does not list.
  const int i = findText(Q(cp1252), Qt::MatchExactly);
  if (i >= 0) {
    SetListIndex(i);
  } else if (isEditable()) {
    setEditText(Q(cp1252));
  }
}

// ---- CommandButton, UpDown ------------------------------------------------------------------------

CommandButton::CommandButton(QWidget* parent, std::string_view caption) : ui::VbControl<QPushButton>(parent) {
  setText(Q(caption));
  // With auto-default off, focus alone does not make this the button that Enter presses.
  setAutoDefault(false);
  QObject::connect(this, &QPushButton::clicked, this, [this] {
    if (Click) Click();
  });
}

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  Su = new QPushButton(QString::fromUtf8("\u25B2"), this);
  Giu = new QPushButton(QString::fromUtf8("\u25BC"), this);
  for (QPushButton* b : {Su, Giu}) {
    b->setAutoDefault(false);
    QFont f = b->font();
    // The small font lets each arrow fit a half-height button.
    f.setPointSizeF(6);
    b->setFont(f);
  }
  QObject::connect(Su, &QPushButton::clicked, this, [this] {
    if (UpClick) UpClick();
  });
  QObject::connect(Giu, &QPushButton::clicked, this, [this] {
    if (DownClick) DownClick();
  });
}

void UpDown::SetToolTipText(std::string_view cp1252) {
  setToolTip(Q(cp1252));
  // The child buttons cover the whole widget, so they need the tooltip too.
  Su->setToolTip(Q(cp1252));
  Giu->setToolTip(Q(cp1252));
}

void UpDown::resizeEvent(QResizeEvent*) {
  // An odd height gives the extra pixel to the lower button: at 21, the up button is 10 high and
  // the down button 11.
  const int h = height() / 2;
  Su->setGeometry(0, 0, width(), h);
  Giu->setGeometry(0, h, width(), height() - h);
}

}  // namespace kyx::ui
