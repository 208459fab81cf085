#pragma once
// The process's peak resident memory, as the kernel tells it, for tests that bound what some
// work holds at its height.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Under the checkers (tools/sanitize.sh: addresses; tools/tsan.sh: threads) each byte the program
// uses has shadow bytes of the checks beside it, and freed blocks are held back a while: the
// resident memory then says nothing of what some work holds, and the tests that bound it skip or
// allow for it. GCC says so with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KYX_MEMORIA_SOTTO_CONTROLLI 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KYX_MEMORIA_SOTTO_CONTROLLI 1
#endif
#endif
#ifndef KYX_MEMORIA_SOTTO_CONTROLLI
#define KYX_MEMORIA_SOTTO_CONTROLLI 0
#endif

namespace kyx::test {

inline constexpr bool kMemoriaSottoControlli = KYX_MEMORIA_SOTTO_CONTROLLI;

// A figure of /proc/self/status in bytes ("VmHWM:", "VmRSS:"); -1 when the system does not tell.
inline int64_t Stato_Memoria(const char* voce) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char riga[256];
  int64_t kb = -1;
  const size_t n = std::strlen(voce);
  while (std::fgets(riga, sizeof riga, f)) {
    if (std::strncmp(riga, voce, n) == 0) kb = std::atoll(riga + n);
  }
  std::fclose(f);
  return kb < 0 ? -1 : kb * 1024;
}

// The peak resident memory of this process since the last reset, in bytes; -1 when not told.
inline int64_t PiccoMemoria() { return Stato_Memoria("VmHWM:"); }
// The resident memory now, in bytes; -1 when not told.
inline int64_t MemoriaResidente() { return Stato_Memoria("VmRSS:"); }

// Resets the peak to the memory resident now (Linux: "5" into clear_refs).
inline bool AzzeraPicco() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The highest resident memory above what was resident when it was made, looked at every
// millisecond until Fine (the kernel's own peak is brought up to date only when memory is given
// back, so a short-lived height can pass it by).
class PiccoOsservato {
 public:
  PiccoOsservato() : prima_(MemoriaResidente()) {
    guarda_ = std::thread([this] {
      while (!fatto_.load()) {
        (void)Finora();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~PiccoOsservato() { Fine(); }
  PiccoOsservato(const PiccoOsservato&) = delete;
  PiccoOsservato& operator=(const PiccoOsservato&) = delete;
  // The peak in bytes so far, the looking going on.
  int64_t Finora() {
    const int64_t ora = MemoriaResidente() - prima_;
    int64_t visto = picco_.load();
    while (ora > visto && !picco_.compare_exchange_weak(visto, ora)) {
    }
    return std::max(visto, ora);
  }
  // The peak in bytes, once the looking has stopped.
  int64_t Fine() {
    fatto_ = true;
    if (guarda_.joinable()) guarda_.join();
    return Finora();
  }
  // What was resident when the looking began, in bytes.
  int64_t Prima() const { return prima_; }

 private:
  const int64_t prima_;
  std::atomic<int64_t> picco_{0};
  std::atomic<bool> fatto_{false};
  std::thread guarda_;
};

}  // namespace kyx::test
