// Existence tests, single-file operations and whole-file reading and writing.
#include <fcntl.h>
#include <cstdlib>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "platform/files/atomic_file.h"
#include "platform/files/files.h"

namespace kyx::files {
namespace {

std::function<void()> commit_hold;  // see SetCommitHoldForTest

bool stat_path(std::string_view path, struct stat& st) {
  const std::string p = native_path(path);
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write lands on: a symbolic link is followed to its target (also a target that does
// not exist yet), so that replacing the file never replaces the link itself.
std::string write_target(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : folder_of(path) + "/" + link;
  }
  return path;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string temporary_name(std::string_view target, long pid, unsigned long counter, unsigned long long stamp) {
  return "." + std::string(target) + ".tmp" + std::to_string(pid) + "_" + std::to_string(counter) + "_" +
         std::to_string(stamp);
}

long writer_of_temporary(std::string_view name, std::string_view target) {
  // "." + target + ".tmp" + three runs of digits with "_" between them, and nothing after. Each
  // length is checked before a part is taken: a folder holds hidden names of every length (".x",
  // ".ssh", ".bashrc" in a home folder).
  constexpr std::string_view kTmp = ".tmp";
  if (name.size() < 2 || name.front() != '.') return 0;
  std::size_t tmp;
  if (target.empty()) {
    tmp = name.rfind(kTmp);
    if (tmp == std::string_view::npos || tmp < 2) return 0;
  } else {
    tmp = 1 + target.size();
    if (name.size() < tmp + kTmp.size() || name.substr(1, target.size()) != target ||
        name.substr(tmp, kTmp.size()) != kTmp)
      return 0;
  }
  const std::string_view rest = name.substr(tmp + kTmp.size());
  std::size_t runs = 0, digits = 0;
  for (const char c : rest) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '_' && digits > 0 && runs < 2) {
      ++runs;
      digits = 0;
    } else {
      return 0;
    }
  }
  if (runs != 2 || digits == 0) return 0;
  // A process number is what a pid_t holds: a longer run of digits names no writer of ours.
  long pid = 0;
  for (const char c : rest.substr(0, rest.find('_'))) {
    pid = pid * 10 + (c - '0');
    if (pid > std::numeric_limits<pid_t>::max()) return 0;
  }
  return pid;
}

namespace {

// Creates a temporary of the one naming next to `target` with `create` (an exclusive creation
// of the path it is given: false with errno EEXIST when the name is taken, another errno when the
// folder refuses it), trying fresh names while one is taken. True with the path in `temp_path`.
bool create_temporary(const std::string& target, std::string& temp_path,
                      const std::function<bool(const std::string&)>& create) {
  static std::atomic<unsigned> counter{0};
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    temp_path = folder + temporary_name(name, ::getpid(), counter++, stamp % 1000000);
    if (create(temp_path)) return true;
    if (errno != EEXIST) break;
  }
  temp_path.clear();
  return false;
}

// A fresh, exclusively created temporary file next to `target`; -1 when the folder refuses it.
int create_temporary_file(const std::string& target, mode_t mode, std::string& temp_path) {
  int fd = -1;
  create_temporary(target, temp_path, [&](const std::string& path) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return fd >= 0;
  });
  return fd;
}

// Removes the temporaries in `folder` (of the target named `target`, or of any target when it is
// empty) whose writers were killed before their commit or discard: the name carries the writer's
// process number, and only those of processes that no longer exist go (another running copy of
// the program may be writing the same file). A temporary folder goes with what it holds; a
// symbolic link of that name goes itself, never what it points to.
void remove_orphans(const std::string& folder, std::string_view target) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = writer_of_temporary(it->path().filename().string(), target);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code rm;
    std::filesystem::remove_all(it->path(), rm);  // never through a link: a link goes itself
  }
}

// The temporaries that killed writers of `target` left beside it.
void remove_stale_temporaries(const std::string& target) {
  const auto slash = target.rfind('/');
  remove_orphans(slash == std::string::npos ? std::string(".") : target.substr(0, slash),
                 slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1));
}

}  // namespace

void remove_orphan_temporaries(std::string_view folder, bool with_subfolders) {
  const std::string f = native_path(folder);
  if (f.empty()) return;
  remove_orphans(f, {});
  if (!with_subfolders) return;
  const std::string base = f.back() == '/' ? f : f + "/";
  for (const std::string& name : list_folders(f)) remove_orphan_temporaries(base + name, true);
}

std::string make_temporary_folder(std::string_view target) {
  const std::string given = native_path(target);
  if (given.empty() || given.back() == '/') return {};
  std::string path;
  if (!create_temporary(given, path, [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }))
    return {};
  remove_stale_temporaries(given);
  return path;
}

bool file_exists(std::string_view path, Links links) {
  struct stat st;
  if (links == Links::follow) return stat_path(path, st) && S_ISREG(st.st_mode);
  const std::string p = native_path(path);
  return !p.empty() && ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(std::string_view path) {
  struct stat st;
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

bool make_folder(std::string_view path) {
  const std::string p = native_path(path);
  if (p.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return folder_exists(p);
}

int64_t file_length(std::string_view path) {
  struct stat st;
  if (!stat_path(path, st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool remove_file(std::string_view path) {
  const std::string p = native_path(path);
  if (p.empty()) return false;
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;  // Kill deletes files, never folders
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool rename_file(std::string_view from, std::string_view to) {
  const std::string a = native_path(from), b = native_path(to);
  return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
}

bool read_file(std::string_view path, std::string& bytes) {
  bytes.clear();
  const std::string p = native_path(path);
  if (p.empty()) return false;
  // Without waiting: opening a FIFO for reading would wait for a writer that may never come. The
  // flag changes nothing for the regular files read below.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool write_file_atomic(std::string_view path, std::string_view bytes, bool owner_only, int* error) {
  AtomicFile file;
  const bool ok = file.open(path, owner_only) && file.write(bytes) && file.commit();
  if (error) *error = ok ? 0 : file.error();
  return ok;
}

int append_error(std::string_view path, std::size_t bytes) {
  const int fd = ::open(native_path(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  const std::string zeros(bytes, '\0');
  int error = 0;
  for (std::size_t done = 0; done < bytes;) {
    const ssize_t n = ::write(fd, zeros.data() + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The probe's bytes go again: the file is as the writer left it.
  (void)::ftruncate(fd, st.st_size);
  ::close(fd);
  return error;
}

bool disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// ---- AtomicFile -----------------------------------------------------------------------------------

void SetCommitHoldForTest(std::function<void()> hold) { commit_hold = std::move(hold); }

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(std::string_view path, bool owner_only) {
  discard();
  error_ = 0;
  const std::string given = native_path(path);
  if (given.empty() || given.back() == '/') return fail(EINVAL);
  target_ = write_target(given);

  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // A read-only file is not replaced, as Windows refuses to open it for writing; the rename alone
  // would need only the folder's permission.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return fail(errno);

  fd_ = create_temporary_file(target_, owner_only ? 0600 : 0666, temp_);
  if (fd_ < 0) return fail(errno);
  remove_stale_temporaries(target_);
  failed_ = false;
  keep_mode_ = owner_only || exists;
  mode_ = owner_only ? 0600 : (exists ? (st.st_mode & 07777) : 0);
  buffer_.clear();
  return true;
}

bool AtomicFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

bool AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  buffer_.append(bytes);
  if (buffer_.size() >= (1u << 16)) return flush();
  return true;
}

bool AtomicFile::flush() {
  if (fd_ < 0) return fail(EBADF);
  if (!failed_ && !write_all(fd_, buffer_)) {
    failed_ = true;
    fail(errno);
  }
  buffer_.clear();
  return !failed_;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return fail(EBADF);
  bool ok = flush();
  // The replacement keeps the old file's mode (a private file stays private).
  if (ok && keep_mode_ && ::fchmod(fd_, mode_) != 0) ok = fail(errno);
  // The data must be on disk before the rename makes it the file, or a crash could leave an
  // empty file where the old one was.
  if (ok && commit_hold) commit_hold();
  if (ok && ::fsync(fd_) != 0) ok = fail(errno);
  if (::close(fd_) != 0 && ok) ok = fail(errno);
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = fail(errno);
  if (!ok) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

bool append_file(std::string_view path, std::string_view bytes) {
  const std::string target = native_path(path);
  if (target.empty() || target.back() == '/') return false;
  const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = write_all(fd, bytes);
  return (::close(fd) == 0) && ok;
}

}  // namespace kyx::files
