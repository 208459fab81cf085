// The watch on renames: this rename stands in for the C library's in every test program that
// uses Prima_Di_Rinominare (a program's own definition comes before the shared library's), calls
// the watch and then the C library's own.
#include "tests/support/rinomino.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace kyx::test {
namespace {

std::function<void(const char*, const char*)>& Osservatore() {
  static std::function<void(const char*, const char*)> prima;
  return prima;
}

}  // namespace

void Prima_Di_Rinominare(std::function<void(const char* da, const char* a)> prima) {
  Osservatore() = std::move(prima);
}

}  // namespace kyx::test

extern "C" int rename(const char* da, const char* a) noexcept {
  using Rinomina = int (*)(const char*, const char*);
  static const auto vero = reinterpret_cast<Rinomina>(::dlsym(RTLD_NEXT, "rename"));
  if (const auto& prima = kyx::test::Osservatore()) prima(da, a);
  return vero(da, a);
}
