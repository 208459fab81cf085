// The settings' writes seen from the window: a write that waits (for the disk, or for another
// program writing the same file) lets the window's events run meanwhile.
#include "common/impostazioni.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ini/ini_file.h"
#include "tests/common/ambiente.h"

namespace kyx {
namespace {

class Impostazioni : public test::Ambiente {};

// Another writer holds the folder's write lock, as a write stuck on a busy disk would hold the
// thread: the window's events run while the write waits, and once the lock goes the write is done.
TEST_F(Impostazioni, AWriteThatWaitsLetsTheWindowsEventsRun) {
  Ini("[Opzioni]\nA=1\n");
  for (const bool tutte : {false, true}) {
    SCOPED_TRACE(tutte ? "Scrivi_Ini_Tutte" : "Scrivi_Ini");
    const int cartella = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(cartella, 0);
    ASSERT_EQ(::flock(cartella, LOCK_EX), 0);
    std::atomic<bool> libera{false};
    const auto rilascia = [&] {
      if (!libera.exchange(true)) ::close(cartella);
    };
    int durante = 0;
    host.on_pump = [&] {
      if (++durante == 3) rilascia();
    };
    // Without events the lock would stay: it goes after a while all the same, so that the test ends.
    std::thread riserva([&] {
      for (int i = 0; i < 100 && !libera; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      rilascia();
    });
    const std::string valore = tutte ? "3" : "2";
    const bool scritta = tutte ? Scrivi_Ini_Tutte({{"Opzioni", "B", valore}}) : Scrivi_Ini("Opzioni", "B", valore);
    riserva.join();
    host.on_pump = nullptr;
    EXPECT_TRUE(scritta);
    EXPECT_GE(durante, 3) << "the window's events did not run while the write waited";
    EXPECT_EQ(ini::IniFile(File_Ini).Read("Opzioni", "B", ""), valore);
    EXPECT_EQ(ini::IniFile(File_Ini).Read("Opzioni", "A", ""), "1");
  }
}

}  // namespace
}  // namespace kyx
