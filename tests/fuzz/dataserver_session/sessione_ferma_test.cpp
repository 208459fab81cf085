// The harness's own failure at a session that does not end after the client has hung up: the input
// fails with what the harness found, not with the program ended by a thread left running, and the
// inputs after it are served as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/sessione_vista.h"
#include "tools/dataserver/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kyx {
namespace {

namespace ds = dataserver;

TEST(DataServerSessionHarness, ASessionThatOutlivesTheWaitFailsItsInputWithWhatItFound) {
  ds::DataServer& server = fuzz::Server_Della_Sessione();
  // The server time answered after a minute of silence, well past the harness's wait.
  server.Arm(ds::RequestKind::kTime, ds::Fault{.type = ds::FaultType::kLate, .pause_ms = 60000});
  const std::string ora = server.table().EncodeText("k00000");
  const auto Prova = [&] { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(ora.data()), ora.size()); };
  try {
    Prova();
    ADD_FAILURE() << "the input passed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the session did not end after the client hung up");
  }
  // The next input meets a server without the fault: the greeting and the server time.
  Prova();
  EXPECT_EQ(fuzz::Ultima_Sessione().stati, "00");
}

}  // namespace
}  // namespace kyx
