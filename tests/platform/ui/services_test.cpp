/*
 * Checks the UI services that turn VB-style constants into Qt behaviour: message-box layout and
 * building from style bits, the Ctrl+C copy and Italian button labels, QtHost as the installed
 * host behind MsgBox, the pointer, status panels, the debug log and DoEvents, twips-to-pixel
 * conversion with half-to-even rounding, OLE colour values, key, button and shift codes, the wheel
 * carry, and VbTimer. The tests run inside one QApplication and use process-wide state: the
 * clipboard, the palette, the installed translator, the installed host and the twips-per-pixel
 * setting. Several of them put that state back before they end so that later tests start from the
 * defaults.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/system_colours.h"
#include "platform/ui/application.h"
#include "platform/ui/colours.h"
#include "platform/ui/keyed_status_bar.h"
#include "platform/ui/msg_box.h"
#include "platform/ui/pointer.h"
#include "platform/ui/qt_host.h"
#include "platform/ui/units.h"
#include "platform/ui/vb_events.h"
#include "platform/ui/vb_timer.h"

namespace kyx::ui {
namespace {

using namespace kyx::host;

// Table-driven: each case pairs a style word with the expected answers in button order, the
// default answer, the escape answer, and the icon. An escape answer of 0 means the layout has no
// escape answer.
TEST(MsgBoxMapping, StyleBitsGiveButtonsDefaultEscapeAndIcon) {
  // Edge cases in the table: vbDefaultButton3 on a two-button layout falls back to the first
  // answer, vbYes. The unknown bits 7 | 0x70 give a plain OK box with no icon.
  struct Case {
    int style;
    std::vector<int> answers;
    int def, esc;
    QMessageBox::Icon icon;
  } cases[] = {
      {vbOKOnly, {vbOK}, vbOK, vbOK, QMessageBox::NoIcon},
      {vbOKCancel | vbQuestion, {vbOK, vbCancel}, vbOK, vbCancel, QMessageBox::Question},
      {vbAbortRetryIgnore | vbCritical | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore, 0, QMessageBox::Critical},
      {vbYesNoCancel | vbExclamation | vbDefaultButton2, {vbYes, vbNo, vbCancel}, vbNo, vbCancel, QMessageBox::Warning},
      {vbYesNo | vbQuestion | vbDefaultButton2, {vbYes, vbNo}, vbNo, 0, QMessageBox::Question},
      {vbRetryCancel | vbInformation, {vbRetry, vbCancel}, vbRetry, vbCancel, QMessageBox::Information},
      {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, vbYes, 0, QMessageBox::NoIcon},  // no third button
      {7 | 0x70, {vbOK}, vbOK, vbOK, QMessageBox::NoIcon},                           // unknown bits
  };
  for (const Case& c : cases) {
    const MsgBoxLayout l = msgbox_layout(c.style);
    EXPECT_EQ(l.answers, c.answers) << c.style;
    EXPECT_EQ(l.default_answer, c.def) << c.style;
    EXPECT_EQ(l.escape_answer, c.esc) << c.style;
    EXPECT_EQ(l.icon, c.icon) << c.style;
    // Round-trips every answer through standard_button and answer_of, so the two mappings must
    // stay inverse for each button a layout can produce.
    for (int a : c.answers) EXPECT_EQ(answer_of(standard_button(a)), a);
  }
  // The built box carries the title as given, the buttons and the default.
  auto box = build_message_box("Errore 012 - Connessione non riuscita", vbYesNo | vbDefaultButton2,
                               "Kyx \x96 Statistiche");
  // The title is passed as narrow bytes, and the window title must equal the QString made from
  // these UTF-8 bytes, so build_message_box converts the title rather than copying bytes.
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Kyx \xE2\x80\x93 Statistiche"));
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  // vbYesNo has no Cancel, so the layout's escape answer is 0 and the box gets no escape button.
  EXPECT_EQ(box->escapeButton(), nullptr);
}

// Ctrl+C copies the whole box, so that its message can be passed on as it stands.
TEST(MsgBoxCopy, CtrlCPutsTitleTextAndButtonsOnTheClipboard) {
  // The message holds a non-ASCII byte. The expectation at the second contains check is its UTF-8
  // form, so the copied text carries the converted message, not raw bytes.
  auto box = build_message_box("Collegamento con il server 127.0.0.1 porta 4100 non riuscito: la porta \xE8 chiusa",
                               vbOKOnly | vbCritical, "Q-KRE");
  QApplication::clipboard()->clear();
  QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
  const QString copia = QApplication::clipboard()->text();
  // The title must sit on a line of its own, with a newline on each side, inside the copied text.
  EXPECT_TRUE(copia.contains(QString::fromUtf8("\nQ-KRE\n"))) << copia.toStdString();
  EXPECT_TRUE(copia.contains(QString::fromUtf8(
      "\nCollegamento con il server 127.0.0.1 porta 4100 non riuscito: la porta \xC3\xA8 chiusa\n")))
      << copia.toStdString();
  EXPECT_TRUE(copia.contains(QStringLiteral("OK"))) << copia.toStdString();
  // Any other key still reaches the box.
  QApplication::clipboard()->clear();
  // Ctrl+X must not trigger the copy: the clipboard, cleared just before, stays empty.
  QTest::keyClick(box.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST(MsgBoxLanguage, StandardButtonsSpeakItalian) {
  // The returned translator belongs to the test. It is removed and deleted at the end so that
  // later tests see untranslated buttons. A null result stops the test, because the labels cannot
  // be checked without the translation files.
  QTranslator* italiano = install_italian_translations(*qApp);
  ASSERT_NE(italiano, nullptr) << "qt6-translations-l10n is needed";
  auto box = build_message_box("Salvare le modifiche?", vbYesNo | vbQuestion, "Kyx");
  // The box is shown and pending events are run before the labels are read.
  box->show();
  QApplication::processEvents();
  // The '&' mnemonic marker is stripped, so the comparison does not depend on where the
  // accelerator falls.
  const auto testo = [&](QMessageBox::StandardButton b) { return box->button(b)->text().remove(QLatin1Char('&')); };
  EXPECT_EQ(testo(QMessageBox::Yes), QString::fromUtf8("S\xC3\xAC"));
  EXPECT_EQ(testo(QMessageBox::No), QStringLiteral("No"));
  box->close();
  QCoreApplication::removeTranslator(italiano);
  delete italiano;
}

TEST(QtHost, AnswersThroughTheRunningBoxAndKeepsPointerAndPanels) {
  QtHost host;
  // install makes kyx::host::host() return this object, so the free functions MsgBox and DoEvents
  // below go through it.
  host.install();
  EXPECT_EQ(&kyx::host::host(), &host);
  // Answer the box the way a user would: press "No" once it is up.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        box->button(QMessageBox::No)->click();
      }
    }
  });
  EXPECT_EQ(kyx::host::MsgBox("Salvare?", vbYesNoCancel | vbQuestion, "Kyx"), vbNo);

  // vbHourglass reads back as 11 and sets an application override cursor of WaitCursor. vbCustom
  // reads 99 with a bitmap cursor. Pointer 0 removes the override entirely, leaving overrideCursor
  // null.
  host.SetPointer(vbHourglass);
  EXPECT_EQ(host.Pointer(), 11);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  host.SetPointer(vbCustom);
  EXPECT_EQ(host.Pointer(), 99);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
  host.SetPointer(0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  KeyedStatusBar bar;
  bar.Add("Stato");
  // SetPanel is a no-op until SetStatusBar has given the host a bar, and a key the bar lacks is
  // ignored rather than raising.
  host.SetPanel("Stato", "Lettura");  // before the bar is known: ignored
  EXPECT_EQ(bar.Panels("Stato").Text(), "");
  host.SetStatusBar(&bar);
  host.SetPanel("Stato", "Lettura");
  host.SetPanel("Nessuno", "x");  // a panel the bar lacks: ignored
  EXPECT_EQ(bar.Panels("Stato").Text(), "Lettura");

  std::vector<std::string> lines;
  // on_debug_log receives each DebugLog line unchanged.
  host.on_debug_log = [&](std::string_view l) { lines.emplace_back(l); };
  host.DebugLog("riga");
  EXPECT_EQ(lines, std::vector<std::string>{"riga"});

  // The pump runs pending work.
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // DoEvents must process pending events, so the zero-delay timer posted just before it has run by
  // the time it returns.
  kyx::host::DoEvents();
  EXPECT_TRUE(ran);
}

TEST(Units, TwipsPerPixelRoundingAndCursor) {
  // A 0,0 setting means the ratio follows the primary screen: 1440 divided by the logical DPI.
  set_twips_per_pixel(0, 0);
  EXPECT_DOUBLE_EQ(Twips_Pixel_X(), 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX());
  // At 12 twips per pixel, 9450 / 12 = 787.5, which rounds to the even 788, and 6000 / 12 = 500
  // exactly.
  set_twips_per_pixel(12, 12);
  EXPECT_EQ(twips_to_px_x(9450), 788);  // 787.5 rounds to even
  EXPECT_EQ(twips_to_px_y(6000), 500);
  set_twips_per_pixel(0, 0);
  // round_even rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and
  // 267.5 gives 268. Values that are not halves, such as 2.4, round to the nearest whole.
  EXPECT_EQ(round_even(2.5), 2);
  EXPECT_EQ(round_even(3.5), 4);
  EXPECT_EQ(round_even(-2.5), -2);
  EXPECT_EQ(round_even(267.5), 268);
  EXPECT_EQ(round_even(2.4), 2);
  // SetCursorPos and GetCursorPos must round-trip the position. GetCursorPos returns it through
  // the two references.
  SetCursorPos(123, 45);
  int x = 0, y = 0;
  GetCursorPos(x, y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

TEST(Colours, OleValuesAndSystemColoursFollowThePalette) {
  // OLE values keep red in the low byte, so RGB(10, 20, 30) maps straight to QColor(10, 20, 30)
  // and 0xFF0000 is pure blue.
  EXPECT_EQ(ole_to_qcolor(RGB(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(ole_to_qcolor(0xFF0000), QColor(0, 0, 255));  // &HFF0000 is blue
  const QPalette pal = QApplication::palette();
  // Values with the top bit set are system-colour entries. Each is read from the application
  // palette at call time, not cached, as the changed Highlight shows.
  EXPECT_EQ(ole_to_qcolor(0x8000000D), pal.color(QPalette::Highlight));
  EXPECT_EQ(ole_to_qcolor(0x8000000F), pal.color(QPalette::Button));
  EXPECT_EQ(ole_to_qcolor(0x80000005), pal.color(QPalette::Base));
  // A palette change shows at once.
  QPalette changed = pal;
  changed.setColor(QPalette::Highlight, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  EXPECT_EQ(ole_to_qcolor(0x8000000D), QColor(1, 2, 3));
  // Restores the original palette so the change does not reach later tests.
  QApplication::setPalette(pal);
  // The reverse mapping packs red in the low byte: (1, 2, 3) gives 0x030201.
  EXPECT_EQ(qcolor_to_ole(QColor(1, 2, 3)), 0x030201u);
}

// Maps Qt keys plus modifiers to VB key codes. Keypad Enter also gives 13, keypad 5 gives 101
// rather than 53, and Shift+Z still gives the letter code 90.
TEST(VbEvents, KeyButtonShiftAndWheelCodes) {
  struct Key {
    int qt;
    Qt::KeyboardModifiers mods;
    int vb;
  } keys[] = {
      {Qt::Key_Return, {}, 13}, {Qt::Key_Enter, Qt::KeypadModifier, 13}, {Qt::Key_Escape, {}, 27},
      {Qt::Key_F1, {}, 112},    {Qt::Key_F12, {}, 123},  {Qt::Key_Left, {}, 37},
      {Qt::Key_Up, {}, 38},     {Qt::Key_Right, {}, 39}, {Qt::Key_Down, {}, 40},
      {Qt::Key_PageUp, {}, 33}, {Qt::Key_PageDown, {}, 34}, {Qt::Key_Home, {}, 36},
      {Qt::Key_End, {}, 35},    {Qt::Key_A, {}, 65},     {Qt::Key_Z, Qt::ShiftModifier, 90},
      {Qt::Key_0, {}, 48},      {Qt::Key_9, {}, 57},     {Qt::Key_5, Qt::KeypadModifier, 101},
      {Qt::Key_Delete, {}, 46}, {Qt::Key_Space, {}, 32}, {Qt::Key_Tab, {}, 9},
  };
  for (const Key& k : keys) {
    QKeyEvent e(QEvent::KeyPress, k.qt, k.mods);
    EXPECT_EQ(vb_key_code(e), k.vb) << k.qt;
  }
  // Buttons map to the bits 1, 2 and 4, and vb_buttons ORs them: left plus right gives 3. Shift,
  // Ctrl and Alt give 1, 2 and 4, so all three give 7.
  EXPECT_EQ(vb_button(Qt::LeftButton), 1);
  EXPECT_EQ(vb_button(Qt::RightButton), 2);
  EXPECT_EQ(vb_button(Qt::MiddleButton), 4);
  EXPECT_EQ(vb_buttons(Qt::LeftButton | Qt::RightButton), 3);
  EXPECT_EQ(vb_shift(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
  EXPECT_EQ(vb_shift(Qt::ControlModifier), 2);
  // With no mouse buttons held, Control alone gives the wheel key state 8.
  EXPECT_EQ(wheel_keys({}, Qt::ControlModifier), 8);
}

// WheelCarry turns wheel deltas into whole notches of 120 and keeps the remainder for the next
// event of the same turn. For example, with steps of 90: 90 gives 0; 180 gives 1 with 60 left
// over; 150 gives 1 with 30 left over; 120 gives 1. A zero delta keeps the carry. A change of
// direction drops it, and so do a gap longer than kPauseMs, a time stamp going back, different
// keys, another target, or the begin flag.
TEST(VbEvents, WheelPartsOfANotchAddUpWithinOneTurn) {
  struct Turn {
    int delta;
    uint64_t ms;
    int keys = 0;
    int target = 0;
    bool begin = false;
  };
  struct Case {
    const char* name;
    std::vector<Turn> turns;
    std::vector<int> notches;  // after each turn
  };
  const Case cases[] = {
      {"a notch away", {{120, 0}}, {1}},
      {"two notches towards", {{-240, 0}}, {-2}},
      {"half a notch", {{60, 0}}, {0}},
      {"a notch and a half: the half waits for the next", {{180, 0}, {60, 10}}, {1, 1}},
      {"notch by notch, and back", {{120, 0}, {120, 10}, {-120, 20}}, {1, 1, -1}},
      {"quarters", {{-30, 0}, {-30, 10}, {-30, 20}, {-30, 30}, {-30, 40}}, {0, 0, 0, -1, 0}},
      {"steps of 90", {{90, 0}, {90, 10}, {90, 20}, {90, 30}}, {0, 1, 1, 1}},
      {"high resolution, 8 a notch", std::vector<Turn>(8, Turn{-15, 0}), {0, 0, 0, 0, 0, 0, 0, -1}},
      {"a turn back drops the carry", {{-90, 0}, {30, 10}, {-90, 20}, {90, 30}}, {0, 0, 0, 0}},
      {"no turn keeps the carry", {{-90, 0}, {0, 10}, {-30, 20}}, {0, 0, -1}},
      {"quick swipes add up", {{-90, 0}, {-30, WheelCarry::kPauseMs}}, {0, -1}},
      {"a pause starts again", {{-90, 0}, {-30, WheelCarry::kPauseMs + 1}}, {0, 0}},
      {"a time stamp going back starts again", {{-90, 1000}, {-30, 0}}, {0, 0}},
      {"other keys start again", {{-90, 0}, {-30, 10, 4}}, {0, 0}},
      {"another control starts again", {{-90, 0}, {-30, 10, 0, 1}}, {0, 0}},
      {"a new gesture starts again", {{-90, 0}, {-30, 10, 0, 0, true}}, {0, 0}},
  };
  // Only the addresses of these two ints matter: they stand for two distinct controls passed as
  // the target.
  const int targets[2] = {};
  for (const Case& c : cases) {
    // A fresh carry for each case, so no remainder leaks from one case into the next.
    WheelCarry carry;
    std::vector<int> notches;
    for (const Turn& t : c.turns) {
      notches.push_back(carry.notches(&targets[t.target], t.keys, t.delta, t.ms, t.begin));
    }
    EXPECT_EQ(notches, c.notches) << c.name;
  }
}

// Setting a nonzero interval starts ticks while the timer is enabled, and disabling stops them.
// Re-enabling with an interval of 0 keeps the timer silent.
TEST(VbTimer, FiresWhileEnabledAndStopsWhenDisabled) {
  VbTimer t;
  int ticks = 0;
  t.Timer = [&] { ++ticks; };
  t.SetInterval(10);
  // Waits up to 2000 ms for at least two ticks at a 10 ms interval.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
  t.SetEnabled(false);
  const int now = ticks;
  QTest::qWait(50);
  EXPECT_EQ(ticks, now);
  t.SetEnabled(true);
  t.SetInterval(0);
  QTest::qWait(30);
  EXPECT_EQ(ticks, now);
}

}  // namespace
}  // namespace kyx::ui
