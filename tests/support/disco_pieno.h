#pragma once
// A write that meets a full disk: `lavoro` runs in a child process whose files cannot grow past
// `byte` bytes (RLIMIT_FSIZE). SIGXFSZ is ignored there, so a write past the limit is cut short
// and then fails (EFBIG) as on a full disk or a spent quota, instead of ending the process. What
// `lavoro` returns (the test's summary of what it saw: gtest checks made in the child would not
// reach the parent) comes back to the caller; nullopt when the child did not end normally.
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace kyx::test {

// Called by `lavoro` when the room comes back (a file that filled the disk was removed): the
// files of the child may grow again.
inline void Disco_Liberato() {
  rlimit limite{};
  ::getrlimit(RLIMIT_FSIZE, &limite);
  limite.rlim_cur = limite.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limite);
}

inline std::optional<std::string> Con_Disco_Pieno(rlim_t byte, const std::function<std::string()>& lavoro) {
  int canale[2];
  if (::pipe(canale) != 0) return std::nullopt;
  const pid_t figlio = ::fork();
  if (figlio < 0) {
    ::close(canale[0]);
    ::close(canale[1]);
    return std::nullopt;
  }
  if (figlio == 0) {
    ::close(canale[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    limite.rlim_cur = byte;
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(2);
    const std::string esito = lavoro();
    // A pipe is no file: the limit does not cut the answer.
    for (std::size_t fatto = 0; fatto < esito.size();) {
      const ssize_t n = ::write(canale[1], esito.data() + fatto, esito.size() - fatto);
      if (n <= 0) ::_exit(3);
      fatto += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(canale[1]);
  std::string esito;
  char blocco[4096];
  for (ssize_t n; (n = ::read(canale[0], blocco, sizeof blocco)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    esito.append(blocco, static_cast<std::size_t>(n));
  }
  ::close(canale[0]);
  int stato = 0;
  while (::waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return std::nullopt;
  return esito;
}

}  // namespace kyx::test
