#pragma once
// A long database step (the commit that closes a download of a million rows) run on a thread of
// its own while the window's events keep running.
#include <chrono>
#include <functional>

#include "platform/data/status.h"

namespace kyx {

// Runs `Lavoro` on a thread of its own while this thread lets the window's events run every
// `Intervallo`, and gives back what it returned. Nothing else may use the connection `Lavoro`
// works on meanwhile: the callers are the loads that already keep the window from the database
// while they run. Without a thread to be had it runs here.
data::Status In_Disparte(const std::function<data::Status()>& Lavoro,
                         std::chrono::milliseconds Intervallo = std::chrono::milliseconds(40));

}  // namespace kyx
