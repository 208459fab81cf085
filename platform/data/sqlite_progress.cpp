#include "platform/data/sqlite_progress.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/data/sqlite_connection.h"

namespace kyx::data {
namespace {

// The scopes open, on every connection, innermost last. SQLite does not say which handler a
// connection has: the layer keeps count itself. Scopes on different connections may open and end
// on different threads at once.
std::mutex scopes_mutex;
std::vector<SqliteProgress*> scopes;

}  // namespace

SqliteProgress::SqliteProgress(sqlite3* db, int steps, std::function<bool()> handler)
    : db_(db), steps_(steps), handler_(std::move(handler)) {
  if (!db_) return;
  std::lock_guard<std::mutex> lock(scopes_mutex);
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    if ((*it)->db_ != db_) continue;
    outer_ = *it;
    break;
  }
  scopes.push_back(this);
  Install();
}

SqliteProgress::SqliteProgress(SqliteConnection& cn, int steps, std::function<bool()> handler)
    : SqliteProgress(cn.handle(), steps, std::move(handler)) {}

SqliteProgress::~SqliteProgress() {
  if (!db_) return;
  std::lock_guard<std::mutex> lock(scopes_mutex);
  scopes.erase(std::find(scopes.begin(), scopes.end(), this));
  if (outer_) outer_->Install();
  else sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

void SqliteProgress::Install() { sqlite3_progress_handler(db_, steps_, &SqliteProgress::Call, this); }

int SqliteProgress::Call(void* scope) {
  auto* self = static_cast<SqliteProgress*>(scope);
  if (self->outer_ && Call(self->outer_) != 0) return 1;
  return self->handler_() ? 1 : 0;
}

}  // namespace kyx::data
