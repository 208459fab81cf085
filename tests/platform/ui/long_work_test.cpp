// Long work and the windows: input dropped while it runs, a close held until it ends and then
// carried out once from the top of the event loop, a modal window of the work still answering, and
// blocking steps run aside, or here when the system gives no thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/host/read_ahead.h"
#include "platform/host/threads.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/ky_form.h"
#include "platform/ui/qt_host.h"
#include "tests/platform/ui/gate_form.h"
#include "tests/support/window_system_close.h"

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

// The message box up now (nullptr for none).
QMessageBox* BoxUp() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// A guard against a box nobody answers: after a long while it is answered, so that a test that
// fails ends instead of hanging.
void AnswerBoxLater(int ms) {
  QTimer::singleShot(ms, [] {
    if (QMessageBox* box = BoxUp()) box->done(QMessageBox::Cancel);
  });
}

// The user closes the main window from its frame while the work shows a box: the close reaches the
// window and is held (a box blocks its window, and the window system's close of a blocked window
// never reached it), the box gives up as the work's boxes do while the program closes, and the
// close is carried out once the work has ended.
TEST_F(LongWorkTest, AFrameCloseWhileTheWorkShowsABoxIsHeldAndTheBoxGivesUp) {
  GateForm f;
  f.SetEndsProgram(true);
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  bool box_was_up = false;
  {
    host::LongWork work;
    QTimer::singleShot(0, [&] {
      box_was_up = BoxUp() != nullptr;
      test::WindowSystemClose(f.windowHandle());
    });
    AnswerBoxLater(10000);
    const int answer = host::MsgBox("Riprovare?", host::vbRetryCancel | host::vbCritical, "Kyx");
    EXPECT_TRUE(box_was_up);
    EXPECT_TRUE(host::LongWork::Closing()) << "the close made while the box was up was lost";
    EXPECT_EQ(answer, host::vbCancel);
    EXPECT_TRUE(f.Loaded());
  }
  QTest::qWait(150);
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.unloads, 1);
  EXPECT_FALSE(host::LongWork::Closing());
}

// A close held during work and handed back when the work ends waits while a modal loop runs (a box
// shown by the handler after its work): it is carried out once the loop is back at its top. The
// handler runs from the program's event loop, as a press's handler does.
TEST_F(LongWorkTest, AHeldCloseIsNotCarriedOutUnderAModalLoop) {
  GateForm f;
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  bool loaded_under_box = false, box_was_up = false, loaded_after_handler = false;
  QEventLoop program;
  QTimer::singleShot(0, [&] {
    { host::LongWork work; CloseFromTheFrame(f); }
    QTimer::singleShot(300, [&] {
      box_was_up = BoxUp() != nullptr;
      loaded_under_box = f.Loaded();
      if (QMessageBox* box = BoxUp()) box->done(QMessageBox::Ok);
    });
    AnswerBoxLater(10000);
    host::MsgBox("Fatto", host::vbOKOnly, "Kyx");
    loaded_after_handler = f.Loaded();
    QTimer::singleShot(150, &program, &QEventLoop::quit);
  });
  program.exec();
  EXPECT_TRUE(box_was_up);
  EXPECT_TRUE(loaded_under_box) << "the held close was carried out under the box's loop";
  EXPECT_TRUE(loaded_after_handler);
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.unloads, 1);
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

// A step started beside runs while the caller goes on; Finish waits for it with the window's
// events running, and the destructor waits as well. Without a thread it has run before the caller
// goes on.
TEST_F(LongWorkTest, AStepStartedBesideRunsWhileTheCallerGoesOnAndFinishWaitsForIt) {
  for (const int refused : {0, 1}) {
    SCOPED_TRACE(refused ? "no thread" : "thread");
    host::FailNextThreadStarts(refused);
    std::atomic<bool> done{false};
    std::thread::id where;
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    {
      host::LongWork work;
      host::LongWork::Beside beside([&] {
        where = std::this_thread::get_id();
        // With a thread the step ends once the window's events have run while the caller waits
        // for it, however slow the machine (bounded: a wait that runs no events fails the test
        // instead of hanging it); without one it cannot wait.
        for (int i = 0; i < 10'000 && ticks == 0 && refused == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
      });
      EXPECT_EQ(done.load(), refused == 1) << "the caller goes on before the step ends";
      timer.start(5);
      beside.Finish();
      EXPECT_TRUE(done.load());
      EXPECT_EQ(where == std::this_thread::get_id(), refused == 1);
      EXPECT_EQ(ticks > 0, refused == 0) << "the window's events run while Finish waits";
      beside.Finish();  // once is enough
    }
    // The destructor waits for a step never finished.
    done = false;
    { host::LongWork::Beside beside([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done = true;
      }); }
    EXPECT_TRUE(done.load());
  }
}

// Blocks read ahead on a thread of their own reach the caller whole and in their order, the
// caller's blocks going back to be filled again; while the caller waits for a slow block the
// window's events run; a caller that stops early is not kept waiting by a reader that would go
// on. Without a thread the blocks are read in Next, on the caller's thread.
TEST_F(LongWorkTest, BlocksReadAheadComeInOrderWhileTheWindowsEventsRunAndStopWhenAsked) {
  const std::thread::id main_thread = std::this_thread::get_id();
  for (const int refused : {0, 1}) {
    SCOPED_TRACE(refused ? "no thread" : "thread");
    host::FailNextThreadStarts(refused);
    int next = 0;
    bool elsewhere = false, reused = false;
    host::ReadAhead<std::vector<int>> reader([&](std::vector<int>& b) {
      elsewhere = elsewhere || std::this_thread::get_id() != main_thread;
      reused = reused || b.capacity() > 0;
      b.clear();
      if (next == 500) std::this_thread::sleep_for(std::chrono::milliseconds(150));  // one slow block
      for (int i = 0; i < 100 && next < 1000; ++i) b.push_back(next++);
      return !b.empty();
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    std::vector<int> block, all;
    while (reader.Next(block)) all.insert(all.end(), block.begin(), block.end());
    reader.Stop();
    ASSERT_EQ(all.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(all[static_cast<size_t>(i)], i);
    EXPECT_EQ(elsewhere, refused == 0);
    EXPECT_TRUE(reused) << "the blocks handed back are filled again";
    EXPECT_EQ(ticks > 0, refused == 0) << "the window's events run while the caller waits";
  }
  // A reader that never ends: the caller takes three blocks and stops it.
  std::atomic<int> reads{0};
  {
    host::ReadAhead<int> endless([&](int& b) {
      b = ++reads;
      return true;
    });
    int b = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(endless.Next(b));
    endless.Stop();
    EXPECT_FALSE(endless.Next(b));
  }
  EXPECT_LE(reads.load(), 6) << "the reader runs a few blocks ahead, no more";
}

}  // namespace
}  // namespace kyx::ui
