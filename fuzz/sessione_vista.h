#pragma once
// What the data server's session harness (dataserver_session_fuzz.cpp) saw of its last input, for
// the replay of its corpus among the tests (tests/fuzz), which checks where its seeds lead: each
// request the session read, decoded through the code table, and the status of each answer (the
// greeting's first), decoded too; and the harness's server, for a replay that arms a fault.
#include <string>
#include <vector>

namespace kyx::dataserver {
class DataServer;
}

namespace kyx::fuzz {

struct Sessione_Vista {
  std::vector<std::string> richieste;
  std::string stati;
};

const Sessione_Vista& Ultima_Sessione();

// The server of the harness's sessions (made with the first input), whose faults a replay may arm;
// a session that does not end gets the next inputs a new one.
dataserver::DataServer& Server_Della_Sessione();

}  // namespace kyx::fuzz
