#include "platform/ui/qt_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "platform/host/long_work.h"

#include "platform/ui/form_loop.h"
#include "platform/ui/msg_box.h"
#include "platform/ui/pointer.h"

namespace kyx::ui {

QtHost::~QtHost() {
  if (installed_ && &kyx::host::host() == this) kyx::host::set_host(previous_);
  if (pointer_ != 0 && QCoreApplication::instance()) SetPointer(0);
}

void QtHost::install() {
  if (installed_) return;
  previous_ = kyx::host::set_host(this);
  installed_ = true;
}

namespace {

// A box shown by long work waits in a loop of its own without blocking the program's windows: they
// take no input while the work runs anyway (the input gate), and a window blocked by a modal box
// never receives the window manager's close, which the work must hear to stop. Once the user has
// closed the program the box gives up, as the work's boxes do while it closes.
int RunBesideWork(QMessageBox& box, int style) {
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &box, [&box, style] {
    if (kyx::host::LongWork::Closing() && box.isVisible()) box.done(standard_button(kyx::host::give_up_answer(style)));
  });
  box.setWindowModality(Qt::NonModal);
  box.show();
  box.raise();
  box.activateWindow();
  watch.start(50);
  loop.exec();
  return box.result();
}

}  // namespace

int QtHost::MsgBox(std::string_view text, int style, std::string_view title) {
  // The box belongs to the active window, and shows the normal pointer while it waits.
  const int pointer = pointer_;
  if (pointer != 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  auto box = build_message_box(text, style, title, QApplication::activeWindow());
  const int result = kyx::host::LongWork::Active() ? RunBesideWork(*box, style) : box->exec();
  if (pointer != 0) QApplication::restoreOverrideCursor();
  int answer = answer_of(static_cast<QMessageBox::StandardButton>(result));
  if (answer == 0) {
    const MsgBoxLayout l = msgbox_layout(style);
    answer = l.escape_answer != 0 ? l.escape_answer : l.default_answer;
  }
  return answer;
}

void QtHost::DoEvents() {
  // While the program waits for long work to stop, the status bar keeps saying so, whatever the
  // work wrote there meanwhile.
  if (kyx::host::LongWork::Closing() && Panel("Stato") != kyx::host::kClosingText) {
    SetPanel("Stato", kyx::host::kClosingText);
  }
  Pumping pump;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::DropQueuedInput() {
  // The platform's input is read into the queue by one pass of the event dispatcher and delivered
  // by the next; the windows, still shut, drop every input event delivered. Timers wait for the
  // program's own pump.
  Pumping pump;
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
  }
}

void QtHost::CarryOut(std::function<void()> action) {
  // Only from the top of the event loop: not from a pump inside a handler (the handler that ran
  // the work may still use what a close would shut), not under a modal loop (a message box, a
  // modal window), not while other long work runs.
  Later(std::move(action), 0);
}

void QtHost::Later(std::function<void()> action, int delay_ms) {
  QTimer::singleShot(delay_ms, qApp, [this, action = std::move(action)]() mutable {
    if (Pumping::Running() || kyx::host::LongWork::Active() || QThread::currentThread()->loopLevel() > 1) {
      Later(std::move(action), 50);
      return;
    }
    action();
  });
}

void QtHost::DebugLog(std::string_view line) {
  if (on_debug_log) {
    on_debug_log(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void QtHost::SetPointer(int shape) {
  if (shape == pointer_) return;
  if (pointer_ != 0) QApplication::restoreOverrideCursor();
  pointer_ = shape;
  if (shape != 0) QApplication::setOverrideCursor(qt_cursor(shape));
}

void QtHost::SetPanel(std::string_view key, std::string_view text) {
  if (!status_bar_ || !status_bar_->Exists(key)) return;
  status_bar_->Panels(key).SetText(text);
}

std::string QtHost::Panel(std::string_view key) const {
  if (!status_bar_ || !status_bar_->Exists(key)) return {};
  return status_bar_->Panels(key).Text();
}

}  // namespace kyx::ui
