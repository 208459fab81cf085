#pragma once
// What the harnesses that read files share: one scratch folder for the whole run, on tmpfs when
// there is one (every whole-file write of the program syncs its file), and an input put there as
// a file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kyx::fuzz {

inline const std::string& Scratch_Folder() {
  static const std::string folder = [] {
    std::string dir = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kyx-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    return dir + "/";
  }();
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

}  // namespace kyx::fuzz
