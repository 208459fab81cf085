/*
 * Turns a message-box style number into a layout of answers, a default answer, an Esc answer and
 * an icon, and builds a Qt message box from that layout. msgbox_layout decides the layout,
 * standard_button turns each answer into a Qt button for build_message_box, and answer_of turns
 * the button the user pressed back into an answer. The box it builds copies its whole content on
 * Ctrl+C.
 */
#include "platform/ui/msg_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/host/host.h"
#include "platform/text/cp1252.h"

namespace kyx::ui {

using namespace kyx::host;

// The low three bits choose the button set; the 0x70 bits choose the icon. AbortRetryIgnore and
// YesNo set no Esc answer.
MsgBoxLayout msgbox_layout(int style) {
  MsgBoxLayout l;
  switch (style & 7) {
    case vbOKCancel: l.answers = {vbOK, vbCancel}; l.escape_answer = vbCancel; break;
    case vbAbortRetryIgnore: l.answers = {vbAbort, vbRetry, vbIgnore}; break;
    case vbYesNoCancel: l.answers = {vbYes, vbNo, vbCancel}; l.escape_answer = vbCancel; break;
    case vbYesNo: l.answers = {vbYes, vbNo}; break;
    case vbRetryCancel: l.answers = {vbRetry, vbCancel}; l.escape_answer = vbCancel; break;
    default: l.answers = {vbOK}; l.escape_answer = vbOK; break;
  }
  // Bits 8 and 9 give the default button's position among the answers. A position past the end
  // falls back to the first answer: position 2 with only Yes and No gives Yes.
  const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
  l.default_answer = l.answers[def < l.answers.size() ? def : 0];
  switch (style & 0x70) {
    case vbCritical: l.icon = QMessageBox::Critical; break;
    case vbQuestion: l.icon = QMessageBox::Question; break;
    case vbExclamation: l.icon = QMessageBox::Warning; break;
    case vbInformation: l.icon = QMessageBox::Information; break;
    default: l.icon = QMessageBox::NoIcon; break;
  }
  return l;
}

QMessageBox::StandardButton standard_button(int answer) {
  switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// Any button outside the seven answers maps to 0.
int answer_of(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return 0;
  }
}

namespace {

// Ctrl+C puts the whole box on the clipboard, title, text and buttons, as the system's message
// boxes do (Qt offers it on Windows only): a user can pass on a message whole, however the window
// was cut.
class CopyableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Every key but Copy keeps the usual message-box handling.
    if (!e->matches(QKeySequence::Copy)) {
      QMessageBox::keyPressEvent(e);
      return;
    }
    // The clipboard text puts dashed lines around the title, the text and the button row. Button
    // texts lose their mnemonic ampersands and are each followed by three spaces.
    const QString line = QStringLiteral("---------------------------\n");
    QString buttons;
    for (QAbstractButton* b : this->buttons()) buttons += b->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
    QGuiApplication::clipboard()->setText(line + windowTitle() + QLatin1Char('\n') + line + text() +
                                          QLatin1Char('\n') + line + buttons + QLatin1Char('\n') + line);
  }
};

}  // namespace

std::unique_ptr<QMessageBox> build_message_box(std::string_view text, int style,
                                               std::string_view title, QWidget* parent) {
  const MsgBoxLayout l = msgbox_layout(style);
  std::unique_ptr<QMessageBox> box = std::make_unique<CopyableMessageBox>(parent);
  box->setWindowTitle(QString::fromStdString(kyx::text::to_utf8(title)));
  box->setText(QString::fromStdString(kyx::text::to_utf8(text)));
  box->setIcon(l.icon);
  QMessageBox::StandardButtons buttons;
  // Each answer's button is OR-ed into one flag set, so a single setStandardButtons call creates
  // them all.
  for (int a : l.answers) buttons |= standard_button(a);
  box->setStandardButtons(buttons);
  box->setDefaultButton(standard_button(l.default_answer));
  // Without an escape answer Esc and the frame's close button do nothing, as on the boxes the
  // users know (Yes/No and Abort/Retry/Ignore must be answered).
  if (l.escape_answer != 0) {
    box->setEscapeButton(standard_button(l.escape_answer));
  } else {
    // Clearing the escape button alone would still leave the frame's close button, so the hint is
    // removed as well.
    box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box->setWindowFlag(Qt::WindowCloseButtonHint, false);
  }
  return box;
}

}  // namespace kyx::ui
