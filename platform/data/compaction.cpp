/*
 * Compacts an SQLite database file by writing a vacuumed copy beside it and renaming that copy
 * over the original. The work runs in a fixed order: remove any leftover copy, measure the free
 * pages, VACUUM INTO the copy, flush it, rename it over the original, then flush the folder. The
 * optional hook is asked after each of these steps. Recovery runs the rename alone when the
 * original name is missing and a copy that passes SQLite's quick check is present. The delete and
 * replace helpers also deal with the journal, WAL and shared-memory files that sit beside a
 * database.
 */
#include "platform/data/compaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/data/value.h"
#include "platform/text/cp1252.h"
#include "platform/text/path_text.h"

namespace kyx::data {

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status FileError(const std::string& what, const std::string& path) {
  return Status::Error(kFileError, what + " " + path + ": " + std::strerror(errno));
}

// Gives the folder to flush after a rename: "a/b.mdb" gives "a", "/b.mdb" gives "/", and "b.mdb"
// gives ".".
std::string Folder(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Flushes a file or folder to the disk, so that a rename is never seen before the data.
bool Sync(const std::string& path, bool folder) {
  int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

Status RemoveIfPresent(const std::string& path) {
  // A missing file counts as removed. Any other failure is reported through errno, which FileError
  // reads at once.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FileError("Cannot delete", path);
  return Status::Ok();
}

// Whether a file is a complete SQLite database (opened read-only, quick check passed).
bool SoundDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  // A path may come converted already (native_path); converting it twice would spoil it.
  const std::string utf8 = text::path_to_utf8(path);
  // sqlite3_open_v2 may hand back a handle even when it fails, so that handle is closed on this
  // path as well.
  if (sqlite3_open_v2(utf8.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  // Registered before the check, because indexes built with this collation cannot be checked
  // without it.
  RegisterJetCollation(db);
  bool ok = false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* r = sqlite3_column_text(st, 0);
    // Only a first row that reads exactly "ok" counts. A problem row, no row or a failed prepare
    // gives false.
    ok = r && std::strcmp(reinterpret_cast<const char*>(r), "ok") == 0;
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return ok;
}

// One whole number from a PRAGMA of a raw handle.
bool PragmaNumber(sqlite3* db, const char* sql, int64_t* out) {
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
  if (ok) *out = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return ok;
}

Status MeasureHandle(sqlite3* db, FreeSpace* space) {
  *space = FreeSpace{};
  // Both counts must be read. If either fails, `space` stays zeroed and an error comes back.
  if (!PragmaNumber(db, "PRAGMA page_count", &space->pages) ||
      !PragmaNumber(db, "PRAGMA freelist_count", &space->free_pages))
    return Status::Error(kFileError, std::string("Cannot measure the free space of a database: ") + sqlite3_errmsg(db));
  return Status::Ok();
}

}  // namespace

bool SpaceToGiveBack(const FreeSpace& space) {
  // With 100 pages, 26 free gives 104 > 100, which is true, while 25 free gives 100 > 100, which
  // is false. An empty count of pages never qualifies.
  return space.pages > 0 && space.free_pages * 4 > space.pages;
}

Status MeasureFreeSpace(Connection& cn, FreeSpace* space) {
  *space = FreeSpace{};
  // A connection that is not SQLite reports zero pages with success, so SpaceToGiveBack then says
  // no.
  auto* sqlite = dynamic_cast<SqliteConnection*>(&cn);
  if (!sqlite) return Status::Ok();
  if (!sqlite->handle()) return Status::Error(kFileError, "The connection is closed");
  return MeasureHandle(sqlite->handle(), space);
}

Status CompactionCopyPath(const std::string& path, std::string* copy) {
  // The path is taken with its surrounding blanks removed, as the original did.
  size_t a = path.find_first_not_of(' ');
  size_t b = path.find_last_not_of(' ');
  // "  KYX_1.MDB " is trimmed to "KYX_1.MDB". An all-blank path becomes empty and fails the length
  // check.
  std::string trimmed = a == std::string::npos ? std::string() : path.substr(a, b - a + 1);
  if (trimmed.size() < 4) return Status::Error(kFileError, "Invalid database path for compaction: " + path);
  *copy = trimmed.substr(0, trimmed.size() - 4) + "_NEW.MDB";
  return Status::Ok();
}

Status CompactDatabase(const std::string& path, const CompactionHook& hook, bool* rewritten) {
  if (rewritten) *rewritten = false;
  std::string copy;
  Status s = CompactionCopyPath(path, &copy);
  if (!s.ok()) return s;
  // Stops only when a hook is given and it returns false; without a hook, nothing stops.
  auto stop = [&](CompactionStep step) {
    return hook && !hook(step);
  };
  const Status stopped = Status::Error(kFileError, "Compaction stopped");

  if (!IsFile(path)) return Status::Error(kFileNotFound, "Database file not found: " + path);
  // VACUUM INTO needs a target that does not yet exist, so the leftover copy and its journal go
  // first.
  if (!(s = RemoveIfPresent(copy)).ok()) return s;
  if (!(s = RemoveIfPresent(copy + "-journal")).ok()) return s;
  if (stop(CompactionStep::kLeftoverRemoved)) return stopped;

  {
    SqliteConnection source;
    if (!(s = source.Open(path, OpenMode::kExisting)).ok()) return s;
    FreeSpace space;
    if (!(s = MeasureFreeSpace(source, &space)).ok()) return s;
    // Nothing to give back: success with `rewritten` still false, after the leftover copy has
    // already been removed.
    if (!SpaceToGiveBack(space)) return Status::Ok();
    std::unique_ptr<Statement> vacuum;
    if (!(s = source.Prepare("VACUUM INTO ?", &vacuum)).ok()) return s;
    if (!(s = vacuum->Bind(1, Value(copy))).ok()) return s;
    s = vacuum->Run();
    // The statement and connection are released before the rename, so no handle stays open on the
    // file being replaced.
    vacuum.reset();
    source.Close();
    if (!s.ok()) {
      ::unlink(copy.c_str());
      return s;
    }
  }
  // The copy is flushed before the rename, so the original name never points at data still
  // unwritten.
  if (!Sync(copy, false)) return FileError("Cannot flush", copy);
  if (stop(CompactionStep::kCopied)) return stopped;

  if (::rename(copy.c_str(), path.c_str()) != 0) return FileError("Cannot rename the compacted copy over", path);
  // The folder flush result is not checked; the rename has already taken effect, so `rewritten` is
  // set.
  Sync(Folder(path), true);
  if (rewritten) *rewritten = true;
  if (stop(CompactionStep::kReplaced)) return stopped;
  return Status::Ok();
}

Status RecoverInterruptedCompaction(const std::string& path) {
  if (IsFile(path)) return Status::Ok();
  std::string copy;
  // An unusable copy path or a missing copy means there is nothing to recover, and that counts as
  // success.
  if (!CompactionCopyPath(path, &copy).ok() || !IsFile(copy)) return Status::Ok();
  if (!SoundDatabase(copy))
    return Status::Error(kNotADatabase, "The database " + path + " is missing and its compaction copy " + copy +
                                            " is damaged; neither has been changed");
  if (::rename(copy.c_str(), path.c_str()) != 0) return FileError("Cannot restore the database from", copy);
  Sync(Folder(path), true);
  return Status::Ok();
}

bool DatabaseFileExists(const std::string& path) {
  // A copy that cannot be restored still counts: the caller then opens, gets the error and
  // reports it, instead of creating an empty database that a later compaction would put in
  // place of the copy.
  if (!RecoverInterruptedCompaction(path).ok()) return true;
  return IsFile(path);
}

Status DeleteDatabaseFile(const std::string& path) {
  Status s = RemoveIfPresent(path);
  if (!s.ok()) return s;
  // Only a failure on the main file is reported; failures on the side files are ignored.
  RemoveIfPresent(path + "-journal");
  RemoveIfPresent(path + "-wal");
  RemoveIfPresent(path + "-shm");
  return Status::Ok();
}

Status ReplaceDatabaseFile(const std::string& from, const std::string& to) {
  const std::string src = text::path_to_utf8(from);
  const std::string dst = text::path_to_utf8(to);
  Status s;
  // A failure here returns before the rename, so `to` is left in place.
  if (!(s = RemoveIfPresent(dst + "-journal")).ok()) return s;
  if (!(s = RemoveIfPresent(dst + "-wal")).ok()) return s;
  if (!(s = RemoveIfPresent(dst + "-shm")).ok()) return s;
  if (::rename(src.c_str(), dst.c_str()) != 0) return FileError("Cannot rename the new database over", to);
  return Status::Ok();
}

}  // namespace kyx::data
