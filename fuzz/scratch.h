#pragma once
// What the harnesses that read files share: one scratch folder for the whole run, on tmpfs when
// there is one (every whole-file write of the program syncs its file), an input put there as a
// file, and a seed written into a corpus folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

namespace kyx::fuzz {

inline const std::string& Scratch_Folder() {
  static const std::string folder = [] {
    std::string dir = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kyx-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) std::abort();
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
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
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

}  // namespace kyx::fuzz
