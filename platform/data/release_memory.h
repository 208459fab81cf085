#pragma once
// Gives memory back to the system after a large piece of work (a long list or result replaced by
// a smaller one): the page caches of the given SQLite connections are emptied of pages nobody
// holds, and the allocator returns the free memory at the top of its heaps and whole free pages
// inside them. Without it a process keeps the high-water mark of its largest list for good.
#include <functional>
#include <initializer_list>

#include "platform/data/connection.h"

namespace kyx::data {

// Null entries and connections of other backends are passed over.
void ReleaseMemory(std::initializer_list<Connection*> connections);

// Only the page caches: the pages go back to the allocator, where the work that follows takes
// them again. Quick, where giving the heaps back (a walk over every free block with the heap
// locked) would hold up every other thread that allocates, the window's among them.
void ReleaseCaches(std::initializer_list<Connection*> connections);

// For tests: `hook` is called each time ReleaseMemory gives the heaps back; none when empty.
void SetTrimHookForTest(std::function<void()> hook);

}  // namespace kyx::data
