/*
 * Empties the given connections' page caches; ReleaseMemory then also returns free heap memory to
 * the system where glibc offers malloc_trim.
 */
#include "platform/data/release_memory.h"

#include <malloc.h>

#include "platform/data/page_cache.h"

namespace kyx::data {
namespace {
std::function<void()> trim_hook;  // SetTrimHookForTest
}  // namespace

void ReleaseCaches(std::initializer_list<Connection*> connections) {
  for (Connection* cn : connections) ReleasePageCache(cn);
}

void ReleaseMemory(std::initializer_list<Connection*> connections) {
  ReleaseCaches(connections);
  // The test hook runs before the heaps are trimmed.
  if (trim_hook) trim_hook();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void SetTrimHookForTest(std::function<void()> hook) { trim_hook = std::move(hook); }

}  // namespace kyx::data
