#pragma once
// What the data server's session harness (dataserver_session_fuzz.cpp) saw of its last input, for
// the replay of its corpus among the tests (tests/fuzz), which checks where its seeds lead: each
// request the session read, decoded through the code table, and the status of each answer (the
// greeting's first), decoded too.
#include <string>
#include <vector>

namespace kyx::fuzz {

struct Sessione_Vista {
  std::vector<std::string> richieste;
  std::string stati;
};

const Sessione_Vista& Ultima_Sessione();

}  // namespace kyx::fuzz
