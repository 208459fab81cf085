// The document opener as the end of an export calls it on the window's thread: the shell it starts
// is reaped, but not by the caller, which goes on at once.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/threads.h"
#include "platform/zip/shell.h"

namespace {

// Every child this test program reaped, with the thread that waited for it. The definition below
// stands in for the C library's waitpid in this program (the program's own code calls it), and
// makes the same system call.
std::mutex mutex_attese;
std::vector<std::pair<pid_t, std::thread::id>> attese;

std::vector<std::pair<pid_t, std::thread::id>> Attese() {
  std::lock_guard<std::mutex> lock(mutex_attese);
  return attese;
}

}  // namespace

extern "C" pid_t waitpid(pid_t pid, int* status, int options) {
  const auto r = static_cast<pid_t>(::syscall(SYS_wait4, pid, status, options, nullptr));
  if (r > 0) {
    std::lock_guard<std::mutex> lock(mutex_attese);
    attese.emplace_back(r, std::this_thread::get_id());
  }
  return r;
}

namespace kyx::test {
namespace {

// The reaped children, once `n` of them are (the shell ends by itself within moments; the bound
// only keeps a broken build from hanging).
std::vector<std::pair<pid_t, std::thread::id>> Attendi_Raccolti(size_t n) {
  for (int i = 0; i < 2000 && Attese().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Attese();
}

// No child of this program is left, not even a zombie.
bool Nessun_Figlio() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(OpenDocument, TheShellIsReapedOffTheCallersThreadAndLeavesNoZombie) {
  setenv("KYX_OPEN_COMMAND", "true", 1);
  const std::thread::id finestra = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(mutex_attese);
    attese.clear();
  }
  std::string errore;
  ASSERT_TRUE(zip::OpenDocument("/tmp/nessuno.xlsx", &errore)) << errore;
  // The caller came back without waiting for the shell.
  for (const auto& [pid, thread] : Attese()) EXPECT_NE(thread, finestra) << "the caller waited for the shell " << pid;
  // The shell is reaped all the same, by another thread.
  const auto raccolti = Attendi_Raccolti(1);
  ASSERT_EQ(raccolti.size(), 1u);
  EXPECT_NE(raccolti[0].second, finestra);
  EXPECT_TRUE(Nessun_Figlio());

  // Without a thread to be had the caller reaps the shell itself: still no zombie.
  {
    std::lock_guard<std::mutex> lock(mutex_attese);
    attese.clear();
  }
  host::FailNextThreadStarts(1);
  ASSERT_TRUE(zip::OpenDocument("/tmp/nessuno.xlsx", &errore)) << errore;
  ASSERT_EQ(Attese().size(), 1u);
  EXPECT_EQ(Attese()[0].second, finestra);
  EXPECT_TRUE(Nessun_Figlio());
  unsetenv("KYX_OPEN_COMMAND");
}

}  // namespace
}  // namespace kyx::test
