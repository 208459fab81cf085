#pragma once
// A long step that needs no window (a commit, a disk sync, an archive's final write) run on a
// thread of its own while the caller's thread goes on with something of its own, usually the
// window's message pump, so that the window never waits on the disk.
#include <chrono>
#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace kyx::host {

// Runs `lavoro` on a thread of its own, calls `attesa` every `intervallo` until it ends, and gives
// back what it returned. Nothing else may touch what `lavoro` works on meanwhile: the callers keep
// the user away from it while they run (the window is gated). Without a thread to be had the work
// runs here, without the waits.
template <typename Lavoro, typename Attesa>
auto In_Disparte(Lavoro&& lavoro, Attesa&& attesa,
                 std::chrono::milliseconds intervallo = std::chrono::milliseconds(40)) -> std::invoke_result_t<Lavoro&> {
  std::future<std::invoke_result_t<Lavoro&>> esito;
  try {
    esito = std::async(std::launch::async, [&lavoro] { return lavoro(); });
  } catch (const std::system_error&) {
    return lavoro();
  }
  // Bounded by the work itself: every turn waits up to `intervallo` for it.
  while (esito.wait_for(intervallo) != std::future_status::ready) attesa();
  return esito.get();
}

}  // namespace kyx::host
