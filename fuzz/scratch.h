#pragma once
// What the harnesses share: one scratch folder for the whole run, on tmpfs when there is one
// (every whole-file write of the program syncs its file), an input put there as a file, a seed
// written into a corpus folder, the seeds written on request, and the stop at an input whose
// outcome breaks what its harness checks (or a scratch file that cannot be made: said, not only
// stopped at).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <string_view>

namespace kyx::fuzz {

// Stops at an input whose outcome breaks what the harness checks: libFuzzer keeps the input that
// aborted, the replay of the corpora among the tests (tests/fuzz, built with KYX_FUZZ_RIPETI)
// reports it as that input's failure.
[[noreturn]] inline void Fail_Input(const char* harness, const std::string& what) {
#ifdef KYX_FUZZ_RIPETI
  (void)harness;
  throw std::runtime_error(what);
#else
  std::fprintf(stderr, "%s: %s\n", harness, what.c_str());
  std::abort();
#endif
}

inline const std::string& Scratch_Folder() {
  static const std::string folder = [] {
    std::string dir = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kyx-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) Fail_Input("fuzz", "no scratch folder " + dir);
    return dir + "/";
  }();
  // Gone when the run ends normally (a run that crashes leaves it to be looked at).
  static const bool removed_at_exit = std::atexit([] {
    std::error_code e;
    std::filesystem::remove_all(Scratch_Folder(), e);
  }) == 0;
  (void)removed_at_exit;
  return folder;
}

// Writes `bytes` as the file `name` of the scratch folder and gives its path.
inline std::string Put_File(std::string_view name, std::string_view bytes) {
  std::string path = Scratch_Folder() + std::string(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  if (f != nullptr) std::fclose(f);
  if (!written) Fail_Input("fuzz", "the scratch file " + path + " cannot be written");
  return path;
}

// Writes `bytes` as the seed `name` of the folder `folder` (ending in "/").
inline void Put_Seed(const std::string& folder, std::string_view name, std::string_view bytes) {
  const std::string path = folder + std::string(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
    std::fprintf(stderr, "the seed %s cannot be written\n", path.c_str());
    std::abort();
  }
  std::fclose(f);
}

// A harness's LLVMFuzzerInitialize: with KYX_FUZZ_SEMI naming a folder, writes the harness's seeds
// there through `write` (given the folder ending in "/") and ends the program (fuzz/semi.sh).
inline int Seeds_On_Request(void (*write)(const std::string& folder)) {
  if (const char* folder = std::getenv("KYX_FUZZ_SEMI")) {
    write(std::string(folder) + "/");
    std::exit(0);
  }
  return 0;
}

}  // namespace kyx::fuzz
