#include "platform/data/page_cache.h"

#include <sqlite3.h>

#include <string>

#include "platform/data/sqlite_connection.h"

namespace kyx::data {

namespace {

sqlite3* Handle(Connection* cn) {
  auto* s = dynamic_cast<SqliteConnection*>(cn);
  return s && s->IsOpen() ? s->handle() : nullptr;
}

// The connection's cache_size setting (pages when positive, KiB when negative); 0 when unread.
int64_t CacheSize(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int64_t n = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA main.cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

void SetCacheSize(sqlite3* db, int64_t n) {
  const std::string sql = "PRAGMA main.cache_size = " + std::to_string(n);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

void ReleasePageCache(Connection* cn) {
  if (sqlite3* db = Handle(cn)) sqlite3_db_release_memory(db);
}

void FlushPageCache(Connection* cn) {
  if (sqlite3* db = Handle(cn)) {
    (void)sqlite3_db_cacheflush(db);
    sqlite3_db_release_memory(db);
  }
}

PageCacheLimit::PageCacheLimit(Connection* cn, int64_t pages) {
  sqlite3* db = Handle(cn);
  if (!db || pages <= 0) return;
  previous_ = CacheSize(db);
  if (previous_ == 0 || (previous_ > 0 && previous_ <= pages)) return;
  // A smaller cache gives back the pages it held above the new size at once.
  SetCacheSize(db, pages);
  cn_ = cn;
  life_ = cn->LifeToken();
}

PageCacheLimit::~PageCacheLimit() {
  if (!cn_ || life_.expired()) return;
  if (sqlite3* db = Handle(cn_)) SetCacheSize(db, previous_);
}

}  // namespace kyx::data
