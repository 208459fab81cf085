#include "server/in_disparte.h"

#include <future>
#include <system_error>

#include "platform/host/host.h"

namespace kyx {

data::Status In_Disparte(const std::function<data::Status()>& Lavoro, std::chrono::milliseconds Intervallo) {
  std::future<data::Status> Esito;
  try {
    Esito = std::async(std::launch::async, Lavoro);
  } catch (const std::system_error&) {
    return Lavoro();
  }
  // Bounded by the work itself: every turn waits up to Intervallo for it.
  while (Esito.wait_for(Intervallo) != std::future_status::ready) host::DoEvents();
  return Esito.get();
}

}  // namespace kyx
