#pragma once
// What tells whether a closed database file was written between two moments without opening it:
// its length and the change counter in its header, which every transaction that writes to the
// file moves on (the files are kept with a rollback journal). A file with a journal beside it (a
// write stopped half-way, which the next opening rolls back) or in write-ahead mode has no mark:
// nothing can be told of it.
#include <cstdint>
#include <string>

namespace kyx::data {

struct DatabaseFileMark {
  int64_t length = -1;  // -1: no mark
  uint32_t changes = 0;

  bool valid() const { return length >= 0; }
  // Both marks valid and equal: the file was not written in between.
  bool Same(const DatabaseFileMark& other) const {
    return valid() && other.valid() && length == other.length && changes == other.changes;
  }
};

DatabaseFileMark MarkOfDatabaseFile(const std::string& path);

}  // namespace kyx::data
