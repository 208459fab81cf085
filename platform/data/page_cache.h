#pragma once
// The page cache of a database connection kept to what a piece of work needs. A connection may
// cache up to 64 MB of pages (sqlite_connection.cpp), which a load of many rows in key order
// needs; a table read once from end to end, or a finished pass, leaves those pages in memory for
// nobody. Connections of other backends have no such cache: nothing is done for them.
#include <cstdint>
#include <memory>

#include "platform/data/connection.h"

namespace kyx::data {

// Empties the page cache of `cn` of the pages no statement holds. Their memory goes back to the
// process's allocator, not to the system: the next large piece of work of this thread is built in
// it without the system handing out fresh pages. Null: nothing.
void ReleasePageCache(Connection* cn);

// Writes the pages the open transaction of `cn` changed to the file (uncommitted still) and then
// empties the cache as ReleasePageCache does: a cache full of changed pages gives its memory back
// before a piece of work that needs little of it. Null: nothing.
void FlushPageCache(Connection* cn);

// While it lives, the page cache of `cn` holds at most `pages` pages (those it held above are
// given back at once); the connection's own setting comes back when it ends. For a read that
// visits each page once.
class PageCacheLimit {
 public:
  PageCacheLimit(Connection* cn, int64_t pages);
  ~PageCacheLimit();
  PageCacheLimit(const PageCacheLimit&) = delete;
  PageCacheLimit& operator=(const PageCacheLimit&) = delete;

 private:
  Connection* cn_ = nullptr;
  std::weak_ptr<char> life_;  // the connection still open as it was when the limit began
  int64_t previous_ = 0;
};

}  // namespace kyx::data
