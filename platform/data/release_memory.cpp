#include "platform/data/release_memory.h"

#include <malloc.h>
#include <sqlite3.h>

#include "platform/data/sqlite_connection.h"

namespace kyx::data {

void ReleaseCaches(std::initializer_list<Connection*> connections) {
  for (Connection* cn : connections) {
    auto* s = dynamic_cast<SqliteConnection*>(cn);
    if (s && s->IsOpen()) sqlite3_db_release_memory(s->handle());
  }
}

void ReleaseMemory(std::initializer_list<Connection*> connections) {
  ReleaseCaches(connections);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kyx::data
