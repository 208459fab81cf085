// The program's threads allocate from two heaps, however many allocate at once.
#include "platform/host/heaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kyx::host {
namespace {

#if defined(__GLIBC__)
// The heaps the allocator has made so far, as it lists them.
int Heaps() {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  if (!f) return -1;
  malloc_info(0, f);
  std::fclose(f);
  const std::string s(text, size);
  std::free(text);
  int n = 0;
  for (size_t at = s.find("<heap nr="); at != std::string::npos; at = s.find("<heap nr=", at + 1)) ++n;
  return n;
}

TEST(Heaps, EightThreadsAllocatingShareTwoHeaps) {
  ShareHeaps();
  // Each thread's first allocation picks its heap: by default a new one per thread (up to eight
  // per core), so eight threads that live side by side would make eight more.
  std::vector<std::thread> threads;
  std::vector<void*> kept(8);
  std::latch all_allocated(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      kept[i] = std::malloc(1 << 16);
      all_allocated.arrive_and_wait();
    });
  for (std::thread& t : threads) t.join();
  for (void* p : kept) std::free(p);
  EXPECT_GE(Heaps(), 1);
  EXPECT_LE(Heaps(), 2);
}
#endif

}  // namespace
}  // namespace kyx::host
