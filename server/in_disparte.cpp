/*
 * Hands the work, the interval and an event pump (host::DoEvents) to host::In_Disparte, returning
 * its status.
 */
#include "server/in_disparte.h"

#include "platform/host/host.h"
#include "platform/host/in_disparte.h"

namespace kyx {

data::Status In_Disparte(const std::function<data::Status()>& Lavoro, std::chrono::milliseconds Intervallo) {
  return host::In_Disparte(Lavoro, [] { host::DoEvents(); }, Intervallo);
}

}  // namespace kyx
