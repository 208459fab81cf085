// Every input of a fuzz harness's corpus (KYX_CORPUS: fuzz/corpus/<KYX_HARNESS>) through the harness
// itself, built without libFuzzer: the harness's own findings (each harness says what it checks)
// fail the input, as do the exceptions that stand for them here (KYX_FUZZ_RIPETI). The seeds and
// the inputs that once found a fault keep running clean, and the harness keeps building with the
// code it drives. Under tools/sanitize.sh the sanitizers watch the same runs. ctest runs one input
// at a time, named by KYX_CORPUS_INPUT (tests/fuzz/corpus_tests.cmake lists the folder when it runs);
// without it the program replays the whole folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kyx {
namespace {

// The paths of the inputs to replay.
std::vector<std::string> Input_Del_Corpus() {
  if (const char* uno = std::getenv("KYX_CORPUS_INPUT")) return {std::filesystem::absolute(uno).string()};
  std::vector<std::string> nomi;
  for (const auto& f : std::filesystem::directory_iterator(KYX_CORPUS)) {
    if (f.is_regular_file()) nomi.push_back(f.path().string());
  }
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

class Corpus : public ::testing::TestWithParam<std::string> {
 protected:
  // A harness may write files into the current folder.
  void SetUp() override {
    prima_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(prima_); }

 private:
  test::TempDir dir_;
  std::filesystem::path prima_;
};

TEST_P(Corpus, RunsClean) {
  std::ifstream in(GetParam(), std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(input.empty()) << GetParam() << " is missing or empty";
  EXPECT_NO_THROW(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

INSTANTIATE_TEST_SUITE_P(KYX_HARNESS, Corpus, ::testing::ValuesIn(Input_Del_Corpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string nome = std::filesystem::path(info.param).filename().string();
                           for (char& c : nome) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return nome;
                         });

}  // namespace
}  // namespace kyx
