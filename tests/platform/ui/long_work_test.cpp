// Long work and the windows: input dropped while it runs, a close held until it ends and then
// carried out once from the top of the event loop, a modal window of the work still answering, and
// blocking steps run aside, or here when the system gives no thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/host/threads.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/ky_form.h"
#include "platform/ui/qt_host.h"
#include "tests/platform/ui/gate_form.h"

namespace kyx::ui {
namespace {

// A close as the window manager's close button sends it: to the window, not to the widget.
void CloseFromTheFrame(QWidget& w) {
  QCloseEvent e;
  QCoreApplication::sendEvent(w.windowHandle(), &e);
}

class LongWorkTest : public ::testing::Test {
 protected:
  LongWorkTest() { host.install(); }
  QtHost host;
};

TEST_F(LongWorkTest, EveryFormDropsItsInputHooksIncludedAndWhatWaitsInTheQueuesGoesWithTheWork) {
  GateForm f;
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  {
    host::LongWork work;
    ASSERT_TRUE(f.Enabled()) << "the form's own gate stays open: the work shuts every form";
    QTest::mouseClick(f.button, Qt::LeftButton);
    QTest::keyClicks(f.edit, "abc");
    QTest::mouseClick(f.grid, Qt::LeftButton, {}, QPoint(50, 50));
    // Input that waits in the queues when the work ends, and a press whose release comes after.
    const QPointF p(5, 5);
    QCoreApplication::postEvent(f.button, new QMouseEvent(QEvent::MouseButtonPress, p, f.button->mapToGlobal(p),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(f.edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z"));
    QTest::mousePress(f.grid, Qt::LeftButton, {}, QPoint(50, 50));
  }
  EXPECT_FALSE(host::LongWork::Active());
  QCoreApplication::processEvents();
  QTest::mouseRelease(f.grid, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(f.clicks, 0);
  EXPECT_EQ(f.edit->text(), "");
  EXPECT_EQ(f.grid_releases, 0) << "a release whose press came during the work acted";
  EXPECT_EQ(f.hooked, 0) << "the form's hook saw input during the work";

  QTest::mouseClick(f.button, Qt::LeftButton);
  QTest::keyClicks(f.edit, "xy");
  QTest::mouseClick(f.grid, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.edit->text(), "xy");
  EXPECT_EQ(f.grid_releases, 1);
}

TEST_F(LongWorkTest, ACloseIsHeldUntilTheWorkEndsThenCarriedOutOnceFromTheTopOfTheLoop) {
  for (const bool ends_program : {false, true}) {
    SCOPED_TRACE(ends_program ? "main window" : "other window");
    GateForm f;
    f.SetEndsProgram(ends_program);
    f.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    {
      host::LongWork work;
      {
        host::LongWork inner;  // an operation the first one calls
        CloseFromTheFrame(f);
      }
      CloseFromTheFrame(f);
      EXPECT_TRUE(f.Loaded());
      EXPECT_EQ(f.unloads, 0);
      EXPECT_EQ(host::LongWork::Closing(), ends_program);
      // The user has said to stop: a box of the work is not shown, and gives up.
      if (ends_program) {
        EXPECT_EQ(host::MsgBox("Riprovare?", host::vbRetryCancel, "Kyx"), host::vbCancel);
        EXPECT_EQ(host::MsgBox("Continuare?", host::vbYesNo, "Kyx"), host::vbNo);
      }
    }
    // The handler that ran the work is still on the stack while it pumps, or while it opens a
    // form's gate again (which runs the events queued meanwhile): not yet.
    f.SetEnabled(false);
    f.SetEnabled(true);
    EXPECT_TRUE(f.Loaded()) << "the close was carried out inside the handler, by the gate's drain";
    host.DoEvents();
    EXPECT_TRUE(f.Loaded());
    // Back at the top of the loop the close is carried out, once.
    QTest::qWait(150);
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(f.unloads, 1);
    EXPECT_FALSE(host::LongWork::Closing());
  }
}

TEST_F(LongWorkTest, AModalFormShownByTheWorkTakesItsInput) {
  GateForm f, modal;
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  host::LongWork work;
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(host::LongWork::Active()) << "paused while the modal form waits for the user";
    QTest::mouseClick(modal.button, Qt::LeftButton);
    modal.Hide();
  });
  modal.Show(vbModal);
  EXPECT_EQ(modal.clicks, 1);
  EXPECT_TRUE(host::LongWork::Active());
}

TEST_F(LongWorkTest, AStepRunsAsideWhileTheWaitsRunOrHereWhenNoThreadCanBeHad) {
  for (const int refused : {0, 1}) {
    SCOPED_TRACE(refused ? "no thread" : "thread");
    host::FailNextThreadStarts(refused);
    std::thread::id where;
    int waits = 0;
    const int result = host::LongWork::Aside(
        [&] {
          where = std::this_thread::get_id();
          std::this_thread::sleep_for(std::chrono::milliseconds(60));
          EXPECT_TRUE(host::LongWork::Active());
          return 42;
        },
        [&] { ++waits; }, std::chrono::milliseconds(5));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(where == std::this_thread::get_id(), refused == 1);
    EXPECT_EQ(waits > 0, refused == 0);
    EXPECT_FALSE(host::LongWork::Active());
  }
}

}  // namespace
}  // namespace kyx::ui
