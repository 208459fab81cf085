#include "common/impostazioni.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/stato.h"
#include "platform/files/atomic_file.h"
#include "tests/common/ambiente.h"

namespace kyx {
namespace {

class ScritturaIni : public test::Ambiente {};

// A disk that makes the flush of KYX.INI wait does not hold the window: the rewrite waits on a
// thread of its own, and the window's events go on every 40 ms. Here the flush is held until the
// events have run three more times (or 10 s have passed), for a single key and for many keys.
TEST_F(ScritturaIni, AFlushHeldByTheDiskLeavesTheWindowsEventsRunning) {
  struct Caso {
    const char* nome;
    std::function<bool()> scrivi;
    std::vector<std::pair<std::string, std::string>> attesi;  // key of section "001", value
  };
  const std::vector<Caso> casi = {
      {"one key", [] { return Scrivi_Ini("001", "Data", "20240102030405"); }, {{"Data", "20240102030405"}}},
      {"many keys",
       [] { return Scrivi_Ini_Tutte({{"001", "Utente", "anna"}, {"001", "Porta", "4100"}}); },
       {{"Utente", "anna"}, {"Porta", "4100"}}},
  };
  std::atomic<int> pompe{0};
  host.on_pump = [&] { ++pompe; };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    std::atomic<int> durante{-1};  // the events that ran while the flush was held
    files::SetCommitHoldForTest([&] {
      const int prima = pompe;
      const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (pompe < prima + 3 && std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      durante = pompe - prima;
    });
    const bool scritto = c.scrivi();
    files::SetCommitHoldForTest(nullptr);
    EXPECT_TRUE(scritto);
    EXPECT_GE(durante, 3) << "the window's thread waited for the disk, its events stopped";
    for (const auto& [chiave, valore] : c.attesi) EXPECT_EQ(Leggi_Ini("001", chiave, "?"), valore) << chiave;
  }
}

}  // namespace
}  // namespace kyx
