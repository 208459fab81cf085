#pragma once
// SQLite's progress handler (sqlite3_progress_handler) for long statements: a call every so many
// steps of the statement under way, which watches it (the rows a copy has written so far) or stops
// it (an index build the user no longer waits for, a query whose client has gone). The layer's own
// work installs it on the raw handle; code above the layer names the connection.
//
// SQLite keeps one handler per connection. A scope puts its own in and, at its end, puts back the
// one it found; meanwhile it calls that one too, so that an outer scope's watch goes on and its
// stop still stops the statements run inside.
//
// A statement stopped so ends with SQLITE_INTERRUPT. For a statement that writes, SQLite then
// takes back the whole transaction it wrote in, not the statement alone: the connection is left
// usable, outside any transaction, with the database as it was before that transaction began.
#include <functional>

struct sqlite3;

namespace kyx::data {

class SqliteConnection;

class SqliteProgress {
 public:
  // `handler` is called every `steps` virtual-machine steps of each statement run on `db` while
  // the scope lasts, on the thread that runs it; true stops that statement. A closed connection
  // (no handle) runs no statement: the scope then does nothing.
  SqliteProgress(sqlite3* db, int steps, std::function<bool()> handler);
  SqliteProgress(SqliteConnection& cn, int steps, std::function<bool()> handler);
  ~SqliteProgress();
  SqliteProgress(const SqliteProgress&) = delete;
  SqliteProgress& operator=(const SqliteProgress&) = delete;

 private:
  static int Call(void* scope);
  void Install();

  sqlite3* db_;
  int steps_;
  std::function<bool()> handler_;
  SqliteProgress* outer_ = nullptr;  // the scope whose handler was in place before this one
};

}  // namespace kyx::data
