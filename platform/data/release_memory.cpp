#include "platform/data/release_memory.h"

#include <malloc.h>

#include "platform/data/page_cache.h"

namespace kyx::data {

void ReleaseCaches(std::initializer_list<Connection*> connections) {
  for (Connection* cn : connections) ReleasePageCache(cn);
}

void ReleaseMemory(std::initializer_list<Connection*> connections) {
  ReleaseCaches(connections);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kyx::data
