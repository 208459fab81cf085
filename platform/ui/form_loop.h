#pragma once
// The event loop of a program made of forms: it runs while one of its forms is loaded. A form
// unloaded from code is hidden, not closed, so the count of loaded forms is watched rather than
// the closing of the last window.
class QApplication;

namespace kyx::ui {

// Runs `app` until no form is loaded (at once when none is) and returns its exit status.
int run_while_forms_loaded(QApplication& app);

// Every place where the program runs the window's events from inside a handler (DoEvents, the
// drain of a form's gate, the end of long work) does so within a Pumping scope: while one is
// open a handler is on the stack, and what must wait for the top of the event loop (a close held
// during long work) waits.
class Pumping {
 public:
  Pumping();
  ~Pumping();
  Pumping(const Pumping&) = delete;
  Pumping& operator=(const Pumping&) = delete;
  static bool Running();
};

}  // namespace kyx::ui
