/*
 * Reads and writes saved recordset files. Writing always goes through the TableGram writer.
 * Reading maps the file and hands a TableGram to ReadAdtg through a sink that lets go of the pages
 * already passed; any other file is parsed whole as the older own format. That format is checked
 * in this order: magic, size, trailing checksum, end mark, then header, fields, row count and
 * rows, read with a Reader that stops before the end mark. Rows of either format reach the caller
 * through the same ReadSink callbacks, fields first.
 */
#include "platform/data/recordset_file.h"

#include "platform/data/adtg_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace kyx::data {

namespace {

constexpr char kMagic[8] = {'K', 'Y', 'X', 'R', 'S', 'E', 'T', '\x1A'};
constexpr uint16_t kVersion = 1;
constexpr char kEnd[4] = {'E', 'N', 'D', '!'};
constexpr uint32_t kMaxFields = 4096;
constexpr uint16_t kMaxName = 1024;  // limits of the older format, still read

// Table-driven CRC-32 over the first `n` bytes of `data`, the table built once on first use; `n`
// must not exceed data.size().
uint32_t Crc32(std::string_view data, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Cursor that never reads at or past `end_`: a read that would cross it returns false and leaves
// the position where it was.
class Reader {
 public:
  Reader(std::string_view d, size_t end) : d_(d), end_(end) {}
  template <typename T>
  bool Get(T* v) {
    if (end_ - i_ < sizeof(T)) return false;
    uint64_t x = 0;
    for (size_t k = 0; k < sizeof(T); ++k) x |= static_cast<uint64_t>(static_cast<unsigned char>(d_[i_ + k])) << (8 * k);
    i_ += sizeof(T);
    *v = static_cast<T>(x);
    return true;
  }
  bool Bytes(size_t n, std::string* out) {
    if (end_ - i_ < n) return false;
    out->assign(d_.substr(i_, n));
    i_ += n;
    return true;
  }
  size_t left() const { return end_ - i_; }
  size_t at() const { return i_; }

 private:
  std::string_view d_;
  size_t end_;
  size_t i_ = 0;
};

Status Refused(const std::string& path, const std::string& why) {
  return Status::Error(kNotRecordsetFile, "The file " + path + " is not a recordset saved by Kyx: " + why);
}

bool StartsWith(std::string_view d, std::string_view prefix) {
  return d.size() >= prefix.size() && std::string_view(d).substr(0, prefix.size()) == prefix;
}

}  // namespace

Status WriteRecordsetFile(const std::string& path, const std::vector<FieldInfo>& fields,
                          const std::vector<const std::vector<Value>*>& rows) {
  return WriteAdtgFile(path, fields, rows.size(), [&rows](size_t i) -> const std::vector<Value>& { return *rows[i]; });
}

Status WriteRecordsetFile(const std::string& path, const std::vector<FieldInfo>& fields, size_t row_count,
                          const RowSource& row, const SaveProgress& progress) {
  return WriteAdtgFile(path, fields, row_count, row, progress);
}

namespace {

// A file read through a read-only mapping; the pages before a point can be let go once read.
class MappedFile {
 public:
  ~MappedFile() {
    if (base_) ::munmap(base_, size_);
  }
  Status Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Error(kFileNotFound, "Cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    Status s;
    // Only a regular file is mapped; a zero-length file maps nothing and leaves bytes() empty with
    // an ok status, and the descriptor can close because the mapping outlives it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      s = Status::Error(kFileError, "Cannot read " + path);
    } else if (st.st_size > 0) {
      size_ = static_cast<size_t>(st.st_size);
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) s = Status::Error(kFileError, "Cannot read " + path + ": " + std::strerror(errno));
      else base_ = static_cast<char*>(p);
      if (base_) (void)::madvise(base_, size_, MADV_SEQUENTIAL);
    }
    ::close(fd);
    return s;
  }
  std::string_view bytes() const { return base_ ? std::string_view(base_, size_) : std::string_view(); }
  // The whole pages before `at` are read and not needed again: out of the process's memory.
  void Release(size_t at) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t end = at / page * page;
    // Pages are dropped in runs of at least 16 MiB to keep madvise calls few: with 4096-byte
    // pages, at = 20,000,000 rounds down to 19,996,672, past 0 + 16,777,216, so those pages go and
    // released_ moves there. A dropped page of this read-only mapping that is read again comes
    // back from the file.
    if (!base_ || end < released_ + (16u << 20)) return;
    (void)::madvise(base_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
  }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  size_t released_ = 0;
};

// The older own format, read whole (it ends with a checksum of all of it).
Status ReadOlderFile(const std::string& path, std::string_view d, std::vector<FieldInfo>* fields,
                     std::vector<std::vector<Value>>* rows);

}  // namespace

Status ReadRecordsetFile(const std::string& path, std::vector<FieldInfo>* fields,
                         std::vector<std::vector<Value>>* rows) {
  return ReadWhole([&](const ReadSink& sink) { return ReadRecordsetFile(path, sink); }, fields, rows);
}

Status ReadRecordsetFile(const std::string& path, const ReadSink& sink) {
  MappedFile file;
  Status s = file.Open(path);
  if (!s.ok()) return s;
  const std::string_view d = file.bytes();
  if (IsAdtg(d)) {
    // Each row's offset first releases the pages behind it, then the row goes on to the caller's
    // callback, if it has one.
    s = ReadAdtg(d, ReadSink{sink.fields, [&](std::vector<Value>& row, size_t at, size_t total) {
                               file.Release(at);
                               if (sink.row) sink.row(row, at, total);
                             }});
    // Any ReadAdtg error becomes kNotRecordsetFile with its description appended.
    if (!s.ok()) return Refused(path, "it is damaged or truncated: " + s.description());
    return s;
  }
  std::vector<FieldInfo> fs;
  std::vector<std::vector<Value>> rs;
  // The older format is verified whole before anything is handed on, so a damaged file gives the
  // sink no fields and no rows.
  if (!(s = ReadOlderFile(path, d, &fs, &rs)).ok()) return s;
  if (sink.fields) sink.fields(fs);
  for (size_t i = 0; i < rs.size(); ++i) {
    // Progress spreads the file size evenly over the rows: a 1000-byte file with 4 rows reports
    // 250, 500, 750 and 1000; with no rows the loop never runs and nothing divides by zero.
    if (sink.row) sink.row(rs[i], d.size() * (i + 1) / rs.size(), d.size());
    // Each row's memory is freed once handed on, so this copy shrinks as the caller builds its
    // own.
    std::vector<Value>().swap(rs[i]);
  }
  return s;
}

namespace {

Status ReadOlderFile(const std::string& path, std::string_view d, std::vector<FieldInfo>* fields,
                     std::vector<std::vector<Value>>* rows) {
  // Without the magic the message says what the file seems to be: past an optional three-byte
  // prefix and any blanks, a '<' means XML.
  if (!StartsWith(d, std::string_view(kMagic, sizeof kMagic))) {
    size_t i = 0;
    if (StartsWith(d, "\xEF\xBB\xBF")) i = 3;
    while (i < d.size() && (d[i] == ' ' || d[i] == '\r' || d[i] == '\n' || d[i] == '\t')) ++i;
    if (i < d.size() && d[i] == '<')
      return Refused(path, "it is an XML file (a recordset saved in XML by another program, or another document)");
    if (d.empty()) return Refused(path, "it is empty");
    return Refused(path, "it is neither a TableGram nor an older Kyx recordset (a binary file of another program)");
  }
  // Under 20 bytes (magic, four header bytes, end mark, checksum) there is nothing to check.
  if (d.size() < sizeof kMagic + 4 + sizeof kEnd + 4) return Refused(path, "it is truncated");
  size_t body = d.size() - 4;
  uint32_t stored = 0;
  // The last four bytes hold the checksum, little-endian, of everything before them.
  for (int k = 0; k < 4; ++k) stored |= static_cast<uint32_t>(static_cast<unsigned char>(d[body + k])) << (8 * k);
  if (Crc32(d, body) != stored) return Refused(path, "it is damaged or truncated (checksum mismatch)");
  if (std::memcmp(d.data() + body - sizeof kEnd, kEnd, sizeof kEnd) != 0) return Refused(path, "its end mark is missing");

  Reader r(d, body - sizeof kEnd);
  std::string skip;
  r.Bytes(sizeof kMagic, &skip);
  uint16_t version = 0, flags = 0;
  uint32_t count = 0;
  if (!r.Get(&version) || !r.Get(&flags) || !r.Get(&count)) return Refused(path, "its header is truncated");
  if (version != kVersion) return Refused(path, "it has format version " + std::to_string(version) + ", not 1");
  if (count == 0 || count > kMaxFields) return Refused(path, "its field count is invalid");
  std::vector<FieldInfo> fs(count);
  for (FieldInfo& f : fs) {
    uint16_t len = 0;
    uint8_t type = 0;
    uint32_t size = 0;
    if (!r.Get(&len) || len > kMaxName || !r.Bytes(len, &f.name) || !r.Get(&type) || !r.Get(&size))
      return Refused(path, "its field list is damaged");
    // The type must lie within FieldType up to LongText and the size must fit a non-negative int
    // for the casts below.
    if (type > static_cast<uint8_t>(FieldType::LongText) || size > 0x7FFFFFFF)
      return Refused(path, "field " + f.name + " has an unknown type");
    f.type = static_cast<FieldType>(type);
    f.size = static_cast<int>(size);
  }
  uint64_t n = 0;
  // Every value takes at least its tag byte, so a row needs at least `count` bytes: 100 bytes left
  // with 4 fields allows at most 25 rows, which also bounds the reserve.
  if (!r.Get(&n) || n > r.left() / count) return Refused(path, "its row count is invalid");
  std::vector<std::vector<Value>> rs;
  rs.reserve(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i) {
    std::vector<Value> row(count);
    for (uint32_t c = 0; c < count; ++c) {
      uint8_t tag = 0;
      if (!r.Get(&tag)) return Refused(path, "a row is truncated");
      // Tag 0 leaves the value as constructed; 1 is a 64-bit integer, 2 a double stored as its 8
      // raw bytes, 3 a 32-bit length followed by that many text bytes.
      if (tag == 0) continue;
      if (tag == 1 || tag == 2) {
        uint64_t bits = 0;
        if (!r.Get(&bits)) return Refused(path, "a row is truncated");
        if (tag == 1) {
          row[c] = Value(static_cast<int64_t>(bits));
        } else {
          double v;
          std::memcpy(&v, &bits, sizeof v);
          row[c] = Value(v);
        }
      } else if (tag == 3) {
        uint32_t len = 0;
        std::string t;
        if (!r.Get(&len) || !r.Bytes(len, &t)) return Refused(path, "a row is truncated");
        row[c] = Value(std::move(t));
      } else {
        return Refused(path, "a value has an unknown kind");
      }
    }
    rs.push_back(std::move(row));
  }
  // The rows must end exactly at the end mark; the outputs change only after this, so a refused
  // file leaves them untouched.
  if (r.left() != 0) return Refused(path, "there are unexpected bytes after the last row");
  *fields = std::move(fs);
  *rows = std::move(rs);
  return Status::Ok();
}

}  // namespace

}  // namespace kyx::data
