#pragma once
// A write cut by kill -9: `scrivi` runs in a child process, which is killed with SIGKILL as soon as
// `iniziata` says that the write is under way (polled every millisecond, for at most 30 s). Gives
// true when the child was killed before it finished: the test then looks at what it left.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kyx::test {

inline bool Uccidi_Durante(const std::function<void()>& scrivi, const std::function<bool()>& iniziata) {
  const pid_t figlio = ::fork();
  if (figlio < 0) return false;
  if (figlio == 0) {
    scrivi();
    ::_exit(0);
  }
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int stato = 0;
  while (std::chrono::steady_clock::now() < limite) {
    if (::waitpid(figlio, &stato, WNOHANG) == figlio) return false;  // it finished first
    if (iniziata()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(figlio, SIGKILL);
  ::waitpid(figlio, &stato, 0);
  return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

// The same for a write that says itself where to be killed: `scrivi` runs in the child and calls
// the function it is given at that point, which never returns (the child waits there for its
// kill). Gives true when the child was killed there.
inline bool Uccidi_Al_Punto(const std::function<void(const std::function<void()>& Qui)>& scrivi) {
  int canale[2];
  if (::pipe(canale) != 0) return false;
  const auto qui = [scrive = canale[1]] {
    (void)!::write(scrive, "x", 1);
    for (;;) ::pause();
  };
  bool arrivato = false;
  const bool ucciso = Uccidi_Durante([&] { scrivi(qui); },
                                     [&arrivato, legge = canale[0]] {
                                       pollfd p{legge, POLLIN, 0};
                                       return arrivato = ::poll(&p, 1, 0) == 1;
                                     });
  ::close(canale[0]);
  ::close(canale[1]);
  return ucciso && arrivato;
}

}  // namespace kyx::test
