#pragma once
// A write that meets a full disk: `lavoro` runs while this process's files cannot grow past `byte`
// bytes (RLIMIT_FSIZE). SIGXFSZ is ignored meanwhile, so a write past the limit is cut short and
// then fails (EFBIG) as on a full disk or a spent quota, instead of ending the process. Both are
// put back when `lavoro` ends, however it ends. It runs in this process, not in a forked child:
// the tests that use it have other threads (a server on loopback, the window system's), and a
// child forked while one of them held a lock (the allocator's, under the address checks) would
// wait on it for ever. The limit is on files only: pipes and sockets are not cut.
// What `lavoro` returns (the test's summary of what it saw) comes back to the caller; nullopt
// when the limit could not be set.
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>

namespace kyx::test {

// Called by `lavoro` when the room comes back (a file that filled the disk was removed): the
// files may grow again.
inline void Disco_Liberato() {
  rlimit limite{};
  ::getrlimit(RLIMIT_FSIZE, &limite);
  limite.rlim_cur = limite.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limite);
}

inline std::optional<std::string> Con_Disco_Pieno(rlim_t byte, const std::function<std::string()>& lavoro) {
  rlimit prima{};
  if (::getrlimit(RLIMIT_FSIZE, &prima) != 0) return std::nullopt;
  struct sigaction ignora {};
  struct sigaction segnale_prima {};
  ignora.sa_handler = SIG_IGN;
  if (::sigaction(SIGXFSZ, &ignora, &segnale_prima) != 0) return std::nullopt;
  struct Ripristino {
    const rlimit& limite;
    const struct sigaction& segnale;
    ~Ripristino() {
      ::setrlimit(RLIMIT_FSIZE, &limite);
      ::sigaction(SIGXFSZ, &segnale, nullptr);
    }
  } ripristino{prima, segnale_prima};
  rlimit limite = prima;
  limite.rlim_cur = byte;
  if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return std::nullopt;
  return lavoro();
}

}  // namespace kyx::test
