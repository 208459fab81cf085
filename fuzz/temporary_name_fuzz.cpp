// The names a folder holds, read as temporaries of the whole-file writers: every hidden file of a
// folder written into (a home folder's ".x", ".ssh", ".bashrc") goes through this reader before a
// write and at the program's start. The input is a file name, optionally followed by "\0" and the
// name of the target the writer looks for. The reader must agree with a model written apart (a
// regular expression of the naming), with itself for a given and for any target, and must read
// back the process number of every name the writers make.
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "platform/files/files.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("temporary_name_fuzz", testo); }

using kyx::files::temporary_name;
using kyx::files::writer_of_temporary;

// "." + target + ".tmp" + digits "_" digits "_" digits; the target is the longest that fits (the
// last ".tmp" of the name), and the process number must fit a pid_t.
long model(const std::string& name, const std::string& target) {
  static const std::regex naming(R"(^\.([\s\S]+)\.tmp([0-9]+)_[0-9]+_[0-9]+$)");
  std::smatch m;
  if (!std::regex_match(name, m, naming)) return 0;
  if (!target.empty() && m[1].str() != target) return 0;
  std::string digits = m[2].str();
  digits.erase(0, digits.find_first_not_of('0'));
  const std::string most = std::to_string(std::numeric_limits<pid_t>::max());
  if (digits.size() > most.size() || (digits.size() == most.size() && digits > most)) return 0;
  return digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto zero = input.find('\0');
  const std::string name = input.substr(0, zero);
  const std::string target = zero == std::string::npos ? std::string() : input.substr(zero + 1);

  const long given = writer_of_temporary(name, target);
  const long any = writer_of_temporary(name);
  if (given < 0 || any < 0) Guasto("a negative process number");
  if (given != model(name, target) || any != model(name, {})) Guasto("the reader and the model of the naming disagree");
  // A temporary of this target is one of some target, with the same writer.
  if (given > 0 && any != given) Guasto("a temporary of this target is read otherwise as one of any target");

  // What a writer names after this target, with numbers taken from the input, reads back.
  if (!target.empty()) {
    uint64_t bits = 0;
    for (unsigned char c : name) bits = bits * 131 + c;
    const long pid = static_cast<long>(bits % static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) + 1;
    const std::string made = temporary_name(target, pid, static_cast<unsigned long>(bits >> 20),
                                            static_cast<unsigned long long>(bits >> 7) % 1000000);
    if (writer_of_temporary(made, target) != pid || writer_of_temporary(made) != pid)
      Guasto("a name the writers make does not read back its process number");
    if (writer_of_temporary(made, target + "x") != 0)
      Guasto("a name the writers make reads as a temporary of another target");
  }
  return 0;
}
