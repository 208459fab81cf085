#include "platform/zip/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/host/threads.h"
#include "platform/text/path_text.h"
#include "platform/zip/zip_writer.h"

namespace kyx::zip {

namespace fs = std::filesystem;

namespace {

fs::path Native(std::string_view path) {
  std::string p = text::path_to_utf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return fs::path(p);
}

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool PackFolder(std::string_view folder, std::string_view archive, std::string* error) {
  const fs::path root = Native(folder);
  std::error_code e;
  if (!fs::is_directory(root, e)) return Fail(error, "Folder not found: " + root.string());

  // The entries in a stable order: what the folder holds, each folder before its contents.
  std::vector<fs::path> entries;
  for (fs::recursive_directory_iterator it(root, e), end; !e && it != end; it.increment(e)) entries.push_back(it->path());
  if (e) return Fail(error, "Cannot list " + root.string() + ": " + e.message());
  std::sort(entries.begin(), entries.end());

  // Written beside the archive and renamed over it when whole: an old archive stays until then.
  ZipWriter w(6);
  if (!w.Open(archive)) return Fail(error, w.error());
  std::vector<char> buffer(1 << 20);
  for (const fs::path& p : entries) {
    const std::string name = p.lexically_relative(root).generic_string();
    if (fs::is_directory(p, e)) {
      if (!w.AddFolder(name + "/")) return Fail(error, w.error());
      continue;
    }
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return Fail(error, "Cannot read " + p.string() + ": " + std::strerror(errno));
    bool ok = w.Begin(name);
    size_t n;
    while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) ok = w.Write(std::string_view(buffer.data(), n));
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) return Fail(error, w.error().empty() ? "Cannot read " + p.string() : w.error());
  }
  if (!w.Commit()) return Fail(error, w.error());
  return true;
}

int FolderItemCount(std::string_view folder) {
  std::error_code e;
  int n = 0;
  for (fs::directory_iterator it(Native(folder), e), end; !e && it != end; it.increment(e)) ++n;
  return e ? -1 : n;
}

int ArchiveItemCount(std::string_view archive) {
  int code = 0;
  zip_t* z = zip_open(Native(archive).c_str(), ZIP_RDONLY, &code);
  if (!z) return -1;
  std::set<std::string> top;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z, i, ZIP_FL_ENC_RAW);
    if (!name) continue;
    std::string s(name);
    top.insert(s.substr(0, s.find('/')));
  }
  zip_discard(z);
  return static_cast<int>(top.size());
}

std::string DocumentOpener() {
  const char* custom = std::getenv("KYX_OPEN_COMMAND");
  return custom && *custom ? custom : "xdg-open";
}

bool DocumentOpenerInstalled() {
  const std::string command = DocumentOpener();
  const auto runnable = [](const fs::path& p) {
    std::error_code e;
    return fs::is_regular_file(p, e) && ::access(p.c_str(), X_OK) == 0;
  };
  if (command.find('/') != std::string::npos) return runnable(fs::path(command));
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  for (std::size_t from = 0; from <= folders.size();) {
    std::size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    // An empty entry is the current folder, as the shell takes it.
    const std::string folder = to > from ? folders.substr(from, to - from) : ".";
    if (runnable(fs::path(folder) / command)) return true;
    from = to + 1;
  }
  return false;
}

bool OpenDocument(std::string_view path, std::string* error) {
  const std::string command = DocumentOpener();
  // Started through a shell in the background, a command that is not there would fail unseen.
  if (!DocumentOpenerInstalled()) return Fail(error, "The command " + command + " that opens documents is not installed");
  const std::string file = Native(path).string();
  // A shell started without a copy of the program's memory (a fork of a program holding hundreds
  // of megabytes stalls it while its page tables are copied) puts the command in the background,
  // in a session of its own, and ends at once: nothing is left to wait for and the program goes on.
  posix_spawn_file_actions_t azioni;
  posix_spawnattr_t attributi;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attributi);
  posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETSID);
  // A command removed since the check above ends the shell quietly.
  std::string sh = "sh", c = "-c", script = "command -v \"$0\" >/dev/null 2>&1 && \"$0\" \"$1\" &";
  std::string comando = command, documento = file;
  char* argv[] = {sh.data(), c.data(), script.data(), comando.data(), documento.data(), nullptr};
  pid_t child = 0;
  const int esito = ::posix_spawn(&child, "/bin/sh", &azioni, &attributi, argv, environ);
  posix_spawn_file_actions_destroy(&azioni);
  posix_spawnattr_destroy(&attributi);
  if (esito != 0) return Fail(error, std::string("Cannot start ") + command + ": " + std::strerror(esito));
  // The shell still has to start, look the command up and put it in the background: tenths of a
  // second on a busy machine, which the caller (the window, at the end of an export) does not wait
  // for. A thread of its own waits for the shell, so that it leaves no zombie behind; without a
  // thread to be had, the wait is made here.
  const auto attendi = [child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
  std::thread attesa;
  if (host::StartThread(attesa, attendi)) attesa.detach();
  else attendi();
  return true;
}

}  // namespace kyx::zip
