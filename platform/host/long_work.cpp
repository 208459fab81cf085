#include "platform/host/long_work.h"

#include <atomic>
#include <vector>

#include "platform/host/host.h"

namespace kyx::host {
namespace {

// The window's thread alone opens and closes scopes; Closing() is also read by the steps that run
// aside, hence atomic.
int depth = 0;        // scopes open
int floor_depth = 0;  // scopes open when the innermost pause began: those do not count
std::atomic<bool> closing{false};
std::vector<std::function<void()>> held;

}  // namespace

LongWork::LongWork() { ++depth; }

LongWork::~LongWork() {
  // Still inside: what reached the windows while the work ran is taken off the queues and
  // dropped, and a close that arrives now is held with the others.
  if (depth - 1 == floor_depth) host().DropQueuedInput();
  --depth;
  // Held closes wait for the end of all work, also of work paused under a modal window.
  if (depth > 0) return;
  std::vector<std::function<void()>> closes;
  closes.swap(held);
  for (auto& close : closes) host().CarryOut(std::move(close));
}

bool LongWork::Active() { return depth > floor_depth; }

bool LongWork::Closing() { return closing.load(std::memory_order_relaxed); }

void LongWork::HoldClose(std::function<void()> carry_out, bool ends_program) {
  if (!ends_program) {
    held.push_back(std::move(carry_out));
    return;
  }
  if (closing.exchange(true)) return;  // a second press of the close button changes nothing
  host().SetPanel("Stato", kClosingText);
  // The program's close runs last, after the pop-ups'. Until then the work winds down.
  held.push_back([carry_out = std::move(carry_out)] {
    closing = false;
    carry_out();
  });
}

void LongWork::RunEvents() { host().DoEvents(); }

LongWork::Beside::Beside(std::function<void()> step) : step_(std::move(step)) {
  // The step is kept in this object, which waits for the thread before it goes.
  if (!StartThread(thread_, [this] { step_(); })) step_();
}

void LongWork::Beside::Finish() {
  if (thread_.joinable()) Aside([this] { thread_.join(); });
}

bool LongWork::Pace::Due() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(40)) return false;
  last_ = now;
  return true;
}

LongWork::Pause::Pause() : depth_(floor_depth) { floor_depth = depth; }

LongWork::Pause::~Pause() { floor_depth = depth_; }

}  // namespace kyx::host
