#pragma once
// Starting a thread of the program's own. A system out of threads (or of memory for a stack)
// refuses one: every caller then does the work itself or fails with a message, never waits for a
// thread that never started. Tests make the next starts fail to prove that.
#include <functional>
#include <thread>

namespace kyx::host {

// Starts `work` on a new thread in `out` (which must not hold one); false, with `out` left empty,
// when no thread could be had.
bool StartThread(std::thread& out, std::function<void()> work);

// For tests: the next `count` calls of StartThread fail as a system out of threads would.
void FailNextThreadStarts(int count);

}  // namespace kyx::host
