// Every input of the definitions harness's corpus (fuzz/corpus/definizioni) through the harness
// itself: the socket login's downloads of the data server's replies, the decoders and the checks,
// or the master path's checks; the harness's own findings (a download that stored what its wire
// records do not make, a number stored that did not fit, a work file the master path refuses)
// fail the input. Under tools/sanitize.sh the sanitizers watch the same runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kyx {
namespace {

std::vector<std::string> Input_Del_Corpus() {
  std::vector<std::string> nomi;
  for (const auto& f : std::filesystem::directory_iterator(KYX_CORPUS)) {
    if (f.is_regular_file()) nomi.push_back(f.path().filename().string());
  }
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

class CorpusDefinizioni : public ::testing::TestWithParam<std::string> {
 protected:
  // The harness writes the work files into the current folder.
  void SetUp() override {
    prima_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(prima_); }

 private:
  test::TempDir dir_;
  std::filesystem::path prima_;
};

TEST_P(CorpusDefinizioni, RunsClean) {
  std::ifstream in(std::string(KYX_CORPUS) + "/" + GetParam(), std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(input.empty());
  EXPECT_NO_THROW(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

INSTANTIATE_TEST_SUITE_P(Definizioni, CorpusDefinizioni, ::testing::ValuesIn(Input_Del_Corpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string nome = info.param;
                           for (char& c : nome) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return nome;
                         });

}  // namespace
}  // namespace kyx
