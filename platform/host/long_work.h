#pragma once
// Long work: the one way every long operation of the program shares the window with the user
// (a login and its description update, a download, an elaboration and its finishing, a codes
// list, a sort, an export, a print, the history's writes). See long_work.md beside this file.
//
//   host::LongWork lavoro;                      // the windows take no input until it ends
//   ... the work, letting the window's events run through host::DoEvents() ...
//   if (LongWork::Closing()) -> stop at the next point where nothing is half stored
//   auto esito = LongWork::Aside([&] { return cn.Commit(); });   // a blocking step off the thread
//   host::ReadAhead<Blocco> lettore(...);        // a slow read a few blocks ahead (read_ahead.h)
//
// Scopes nest: an operation that calls another joins it, and only the outermost one's end opens
// the windows again.
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/host/threads.h"

namespace kyx::host {

// What the status bar says from a close held during long work until the program ends.
inline constexpr const char* kClosingText =
    "Chiusura richiesta: il programma termina appena l'operazione in corso si ferma";

class LongWork {
 public:
  LongWork();
  // The outermost scope drops the input that reached the windows meanwhile, then hands a held
  // close back to the windows, which carry it out once no handler of theirs is running.
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // Some long work is running: the windows drop their input and hold their closes.
  static bool Active();
  // The user closed the program's main window during long work: the work gives up at its next
  // point where nothing is half stored, its message boxes are not shown (see host::MsgBox), and
  // the program ends once it is over. Stays true until that close is carried out.
  static bool Closing();

  // The pace of a long pass on the window's thread: Due() is true once 40 ms have passed since it
  // last was (the pace Aside keeps), when the pass lets the window's events run; a clock read
  // otherwise.
  class Pace {
   public:
    bool Due();
    // Lets the window's events run when Due().
    void Events() {
      if (Due()) RunEvents();
    }

   private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  };

  // Called by the windows on a close that arrives during long work: `carry_out` (which closes the
  // window again) runs once the work is over. `ends_program` for the main window's close.
  static void HoldClose(std::function<void()> carry_out, bool ends_program);

  // Runs `step` (a commit, a disk sync, an archive's final write: nothing that touches a window)
  // on a thread of its own, calling `wait` every `every` until it ends, and gives back what it
  // returned. Nothing else may touch what `step` works on meanwhile: the work's scope keeps the
  // user away from it. Without a thread to be had the step runs here, without the waits.
  template <typename Step, typename Wait>
  static auto Aside(Step&& step, Wait&& wait, std::chrono::milliseconds every) -> std::invoke_result_t<Step&>;
  // The same, letting the window's events run every 40 ms.
  template <typename Step>
  static auto Aside(Step&& step) -> std::invoke_result_t<Step&> {
    return Aside(std::forward<Step>(step), [] { RunEvents(); }, std::chrono::milliseconds(40));
  }

  // A blocking step started on a thread of its own now and waited for later: the window's thread
  // goes on meanwhile with work that touches nothing the step works on, and calls Finish before
  // it touches that again. Finish waits as Aside does, letting the window's events run every
  // 40 ms; the destructor waits too. Without a thread to be had the step runs at once, here.
  class Beside {
   public:
    explicit Beside(std::function<void()> step);
    ~Beside() { Finish(); }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    void Finish();

   private:
    std::function<void()> step_;
    std::thread thread_;
  };

  // A modal window shown during long work waits for the user: while it is up the work is paused
  // and the program's windows take input as usual (the modal window keeps the others out).
  class Pause {
   public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    int depth_;  // the pause's floor before it
  };

 private:
  static void RunEvents();
};

template <typename Step, typename Wait>
auto LongWork::Aside(Step&& step, Wait&& wait, std::chrono::milliseconds every) -> std::invoke_result_t<Step&> {
  using Result = std::invoke_result_t<Step&>;
  LongWork scope;
  std::packaged_task<Result()> task([&step]() -> Result { return step(); });
  std::future<Result> result = task.get_future();
  std::thread thread;
  if (!StartThread(thread, [&task] { task(); })) return step();
  // Bounded by the step itself: every turn waits up to `every` for it. A wait that throws still
  // lets the step end first: it works on what the caller owns.
  try {
    while (result.wait_for(every) != std::future_status::ready) wait();
  } catch (...) {
    thread.join();
    throw;
  }
  thread.join();
  return result.get();
}

}  // namespace kyx::host
