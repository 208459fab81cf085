#include "platform/host/heaps.h"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kyx::host {

void ShareHeaps() {
#if defined(__GLIBC__)
  // Two, not one: the window's thread and one thread of long work allocate at once without
  // waiting on each other's lock.
  (void)mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace kyx::host
