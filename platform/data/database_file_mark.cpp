/*
 * Takes a mark of an SQLite file on disk without opening it as a database. No mark is given when
 * the file is missing, is not a regular file, has a -journal or -wal file beside it, is shorter
 * than its 100-byte header, lacks the format text, or is in write-ahead mode.
 */
#include "platform/data/database_file_mark.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "platform/text/path_text.h"

namespace kyx::data {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

DatabaseFileMark MarkOfDatabaseFile(const std::string& path) {
  const std::string file = text::path_to_utf8(path);
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (Exists(file + "-journal") || Exists(file + "-wal")) return {};
  std::ifstream in(file, std::ios::binary);
  char header[100];
  if (!in.read(header, sizeof header)) return {};
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return {};
  // Bytes 18 and 19 are 2 in write-ahead mode, whose commits leave the counter where it was.
  if (header[18] == 2 || header[19] == 2) return {};
  const auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(header[i])); };
  DatabaseFileMark mark;
  mark.length = static_cast<int64_t>(st.st_size);
  // The header stores the change counter in bytes 24 to 27, most significant byte first.
  mark.changes = byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
  return mark;
}

}  // namespace kyx::data
