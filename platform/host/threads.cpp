/*
 * Starts the program's threads, unless refusals set by FailNextThreadStarts are left: each such
 * call spends one refusal and starts no thread.
 */
#include "platform/host/threads.h"

#include <atomic>
#include <system_error>

namespace kyx::host {
namespace {
std::atomic<int> refusals{0};
}  // namespace

bool StartThread(std::thread& out, std::function<void()> work) {
  // The loop retries when another call spent a refusal first.
  for (int left = refusals.load(); left > 0;) {
    if (refusals.compare_exchange_weak(left, left - 1)) return false;
  }
  try {
    out = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void FailNextThreadStarts(int count) { refusals.store(count > 0 ? count : 0); }

}  // namespace kyx::host
