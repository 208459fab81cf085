// The seeds of the data server's session harness that follow the login with requests of their own:
// each is read whole by the session, past the login, and each of its requests gets its answer,
// so that the fuzzing starts from the elaboration, the data-set download, the descriptions and
// the bounds of the block requests, not from a login the server cannot read.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/sessione_vista.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kyx {
namespace {

TEST(DataServerSessionSeeds, EachGetsPastTheLoginToItsOwnRequests) {
  const struct {
    const char* seme;
    const char* richieste;  // the head of each request the session read
    const char* stati;      // of the greeting, then of each answer
  } casi[] = {
      {"dati", "u00085 l04462 e00532 f00005 f00005 f00005 f00005 f00005 f00005 f00005 f00005 k00000",
       "0000000000000"},
      {"elaborazione", "u00085 l04462 h00127 i00000 i00000", "000111"},
      // Two select lists with an empty item fail ("2"); the query after them runs.
      {"elemento_vuoto", "u00085 l04462 h00036 h00029 h00127 k00000", "0002210"},
      // A query that would run for ever, stopped by the client's hang-up and answered as failed.
      {"prodotto_cartesiano", "u00085 l04462 h00147", "0002"},
      {"descrizioni", "u00085 k00000 d00015 d00015", "00000"},
      // A block of no bytes and one past a block's bound: refused, the session going on.
      {"blocco_zero", "u00085 b00017 m00017", "0088"},
      // A head without its length: refused, and the server hangs up.
      {"testa_errata", "u00085 a0x012", "008"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.seme);
    std::ifstream in(std::string(KYX_CORPUS) + "/" + c.seme, std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(input.empty());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    const fuzz::Sessione_Vista& vista = fuzz::Ultima_Sessione();
    std::string teste;
    for (const std::string& r : vista.richieste) teste += (teste.empty() ? "" : " ") + r.substr(0, 6);
    EXPECT_EQ(teste, c.richieste);
    EXPECT_EQ(vista.stati, c.stati);
  }
}

}  // namespace
}  // namespace kyx
