#pragma once
// A file written in pieces that appears under its name only when it is complete: the bytes go to
// a temporary file in the same folder, which commit() flushes to disk and renames over the
// target. Until then, and whenever a step fails, the old file (if any) stays as it was and the
// temporary file is removed, so a reader never finds a half-written file.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kyx::files {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // discards an uncommitted file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts the file `path` (system text, turned into a Linux path). The new file gets mode 0600
  // with `owner_only`, else the mode of the file it replaces (0666 less the umask for a new one).
  // A symbolic link is followed: its target is replaced, the link stays. False when the target is
  // not a regular file, an existing target is read-only (as Windows refuses to open it for
  // writing), or the folder refuses the temporary file.
  bool open(std::string_view path, bool owner_only = false);
  bool is_open() const { return fd_ >= 0; }

  // Adds bytes (buffered). False once any write has failed; the file then cannot be committed.
  bool write(std::string_view bytes);

  // Writes what is buffered, flushes to disk and renames the file over its target. False (and the
  // target untouched) when any step, or any earlier write, failed.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void discard();
  // Writes what is buffered into the temporary file, so that a reader of temporary_path() finds
  // every byte written so far (a work file that is read back and dropped, never committed). False
  // once any write has failed.
  bool flush();
  // The system's error number of the step that failed since open() (0 when none has).
  int error() const { return error_; }
  // The temporary file's path while the file is open, for a writer that can only be given a
  // file name (a printer's PDF output): it writes the temporary, commit() still makes it the file.
  const std::string& temporary_path() const { return temp_; }

 private:
  // Keeps the first failure's error number; false.
  bool fail(int error);

  int fd_ = -1;
  int error_ = 0;
  bool failed_ = false;
  bool keep_mode_ = false;
  mode_t mode_ = 0;
  std::string temp_, target_, buffer_;
};

// For tests: `hold` runs in every commit() just before its flush to the disk, on the committing
// thread (as a disk that makes the flush wait); none when empty. Set it only while no file is
// being committed.
void SetCommitHoldForTest(std::function<void()> hold);

}  // namespace kyx::files
