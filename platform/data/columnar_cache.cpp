#include "platform/data/columnar_cache.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <new>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <span>
#include <thread>

#include "platform/data/collation.h"
#include "platform/data/decimal.h"
#include "platform/data/open_index.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/host/threads.h"

namespace kyx::data {
namespace {

bool SameColumn(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (JetUpper(static_cast<unsigned char>(a[i])) != JetUpper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWith(std::string_view name, char letter) {
  return name.size() > 2 && (name[0] == letter || name[0] == letter + 32) && name[1] == '_';
}

// The form that every text of one collation class shares: upper case, no trailing blanks.
std::string ClassOf(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  std::string out(n, ' ');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(JetUpper(static_cast<unsigned char>(text[i])));
  return out;
}

uint64_t HashBytes(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ w) * 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Texts numbered from 1 in the order first seen, found by their bytes. A reader numbers the texts
// of one key column in one range of rows by the bytes the database stores (UTF-8): a data set
// repeats a few hundred codes over millions of rows, and almost every row is found here without
// converting, allocating or comparing more than its own bytes. Each text is kept once, in one
// block of bytes, so that a key of half a million codes read in four ranges costs some tens of
// bytes a code. A number or a blob in a key column is kept as the text a field read gives, marked
// as such. The merge numbers the exact spellings of every range in one, too.
class CodedTexts {
 public:
  uint32_t Find(std::string_view bytes, uint64_t hash, bool converted) const {
    if (slots_.empty()) return 0;
    return slots_[FindSlot(slots_, static_cast<uint32_t>(hash), [&](uint32_t c) {
                    return Text(c) == bytes && Converted(c) == converted;
                  })].code;
  }
  // Numbers `bytes`, which Find did not find.
  uint32_t Add(std::string_view bytes, uint64_t hash, bool converted) {
    MakeRoomForOne(slots_, size());
    if (ends_.empty()) ends_.push_back(0);
    const auto code = static_cast<uint32_t>(ends_.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ends_.push_back(bytes_.size() << 1 | (converted ? 1 : 0));
    const auto h = static_cast<uint32_t>(hash);
    slots_[FindSlot(slots_, h, [](uint32_t) { return false; })] = Slot{h, code};
    return code;
  }
  size_t size() const { return ends_.empty() ? 0 : ends_.size() - 1; }
  std::string_view Text(uint32_t code) const {
    const size_t from = ends_[code - 1] >> 1, to = ends_[code] >> 1;
    return {bytes_.data() + from, to - from};
  }
  // A text already converted (from a number or a blob), not the bytes of a stored text.
  bool Converted(uint32_t code) const { return (ends_[code] & 1) != 0; }
  // The texts stay; no more are found or added.
  void FreeIndex() { BulkVector<Slot>().swap(slots_); }
  void Free() {
    BulkVector<Slot>().swap(slots_);
    BulkVector<char>().swap(bytes_);
    BulkVector<uint64_t>().swap(ends_);
  }

 private:
  BulkVector<Slot> slots_;
  BulkVector<char> bytes_;
  BulkVector<uint64_t> ends_;  // per code from 1: where its bytes end, times two, plus 1 when converted
};

// Whether `text` belongs to the class `cls` (its upper case without trailing blanks).
bool InClass(std::string_view cls, std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n != cls.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (static_cast<char>(JetUpper(static_cast<unsigned char>(text[i]))) != cls[i]) return false;
  return true;
}

// Numbers the collation classes of a key's spellings (case and trailing blanks ignored) in the
// order first seen, from 1; a class is known by its first spelling.
class Classes {
 public:
  explicit Classes(const CodedTexts* spellings) : spellings_(spellings), first_(1, 0) {}
  // The class of spelling `s`.
  uint32_t Code(uint32_t s) {
    MakeRoomForOne(slots_, first_.size() - 1);
    cls_ = ClassOf(spellings_->Text(s));
    const auto hash = static_cast<uint32_t>(HashBytes(cls_));
    Slot& slot =
        slots_[FindSlot(slots_, hash, [&](uint32_t c) { return InClass(cls_, spellings_->Text(first_[c])); })];
    if (slot.code != 0) return slot.code;
    slot = Slot{hash, static_cast<uint32_t>(first_.size())};
    first_.push_back(s);
    return slot.code;
  }
  // Classes numbered, with the unused 0.
  size_t size() const { return first_.size(); }
  uint32_t First(uint32_t c) const { return first_[c]; }
  void FreeIndex() { BulkVector<Slot>().swap(slots_); }

 private:
  const CodedTexts* spellings_;
  std::vector<uint32_t> first_;  // per class: its first spelling
  BulkVector<Slot> slots_;
  std::string cls_;
};

// A key of this many texts or more is ranked, and its texts numbered, with a stop asked between
// stretches of this size: a key of a million codes takes a good part of a second to merge.
constexpr size_t kStopEvery = 65536;

// Ranks the codes of a key in collation order (Null first); false when `stopped` said so. A key of
// many codes is sorted in stretches, then merged, `stopped` asked after each.
bool Rank(ColumnarKey* key, const std::function<bool()>& stopped) {
  const size_t n = key->texts.size();
  std::vector<uint32_t> order(n > 0 ? n - 1 : 0);
  std::iota(order.begin(), order.end(), 1u);
  const auto before = [&](uint32_t a, uint32_t b) { return JetCompare(key->texts[a], key->texts[b]) < 0; };
  for (size_t from = 0; from < order.size(); from += kStopEvery) {
    const size_t to = std::min(order.size(), from + kStopEvery);
    std::sort(order.begin() + static_cast<ptrdiff_t>(from), order.begin() + static_cast<ptrdiff_t>(to), before);
    if (order.size() > kStopEvery && stopped()) return false;
  }
  for (size_t width = kStopEvery; width < order.size(); width *= 2) {
    for (size_t from = 0; from + width < order.size(); from += 2 * width) {
      const auto first = order.begin() + static_cast<ptrdiff_t>(from);
      std::inplace_merge(first, first + static_cast<ptrdiff_t>(width),
                         order.begin() + static_cast<ptrdiff_t>(std::min(order.size(), from + 2 * width)), before);
    }
    if (stopped()) return false;
  }
  key->ranks.assign(std::max<size_t>(n, 1), 0);
  for (size_t i = 0; i < order.size(); ++i) key->ranks[order[i]] = static_cast<uint32_t>(i + 1);
  return true;
}

// A value column kept as whole numbers: the fewest decimal digits that make each of its values
// d a whole number c of 32 bits whose c / 10^digits gives back d to the bit.
constexpr int kMaxDigits = 6;
constexpr double kPowers[kMaxDigits + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
constexpr double kLargestScaled = 2147483647.0;

// The whole number d * 10^digits, when it is one of 32 bits that gives back d exactly.
bool Scaled(double d, int digits, int32_t* c) {
  const double x = d * kPowers[digits];
  if (!(x > -kLargestScaled && x < kLargestScaled)) return false;  // NaN too
  const auto n = static_cast<int32_t>(x < 0 ? x - 0.5 : x + 0.5);
  const double back = static_cast<double>(n) / kPowers[digits];
  // -0.0 comes back as 0.0: not the same bits.
  if (std::memcmp(&back, &d, sizeof d) != 0) return false;
  *c = n;
  return true;
}

// One range's values of one column as whole numbers of `digits` decimal digits, written into the
// copy's array of scaled values as they are read; a value that needs more digits scales the
// range's numbers so far up (c / 10^k and 10c / 10^(k+1) are the same number, rounded the same
// way), and one that no power of ten makes a whole number of 32 bits puts the range in doubles
// of its own.
struct PartScale {
  int digits = 0;
  int64_t largest = 0;                // the largest magnitude written
  BulkVector<double> doubles;         // the range's values, once they are not all whole numbers
  bool Whole() const { return doubles.empty(); }
  // Value d of row r of the range, whose numbers go in `c`.
  void Put(int32_t* c, size_t r, size_t count, double d) {
    if (!Whole()) {
      doubles[r] = d;
      return;
    }
    int32_t n;
    if (Scaled(d, digits, &n)) {
      c[r] = n;
      largest = std::max<int64_t>(largest, n < 0 ? -int64_t{n} : n);
      return;
    }
    int more = digits + 1;
    while (more <= kMaxDigits && !Scaled(d, more, &n)) ++more;
    if (more <= kMaxDigits && ScaleUp(c, r, more)) {
      c[r] = n;
      largest = std::max<int64_t>(largest, n < 0 ? -int64_t{n} : n);
      return;
    }
    doubles.resize(count);
    for (size_t i = 0; i < r; ++i) doubles[i] = c[i] / kPowers[digits];
    doubles[r] = d;
  }
  // The first r numbers to `to` digits, when they all fit.
  bool ScaleUp(int32_t* c, size_t r, int to) {
    const auto factor = static_cast<int64_t>(kPowers[to - digits]);
    if (largest * factor > static_cast<int64_t>(kLargestScaled)) return false;
    for (size_t i = 0; i < r; ++i) c[i] = static_cast<int32_t>(c[i] * factor);
    largest *= factor;
    digits = to;
    return true;
  }
};

// One range's values of an exact column in whole thousandths, written into the copy's array of
// 32-bit numbers as they are read: amounts up to 2,147,483.647 take four bytes a row there, as a
// column of doubles does. The first value that 32 bits cannot hold puts the range's values in 64
// bits of their own.
struct PartThousandths {
  BulkVector<int64_t> wide;  // the range's values, once one needs more than 32 bits
  bool Narrow() const { return wide.empty(); }
  // Value t of row r of the range, whose 32-bit numbers go in `c`.
  void Put(int32_t* c, size_t r, size_t count, int64_t t) {
    if (Narrow()) {
      if (t >= INT32_MIN && t <= INT32_MAX) {
        c[r] = static_cast<int32_t>(t);
        return;
      }
      wide.resize(count);
      std::copy(c, c + r, wide.data());
    }
    wide[r] = t;
  }
};

// What tells one state of a database file from another.
struct Stamp {
  std::string path;
  uint64_t inode = 0, device = 0;
  int64_t size = 0, mtime_ns = 0;
  int64_t data_version = -1;
  uint64_t changes = 0;
  bool operator==(const Stamp&) const = default;
};

bool TakeStamp(Connection& cn, Stamp* out) {
  auto* sqlite = dynamic_cast<SqliteConnection*>(&cn);
  if (!sqlite || !sqlite->IsOpen() || sqlite->InTransaction()) return false;
  struct stat st {};
  if (::stat(sqlite->path().c_str(), &st) != 0) return false;
  out->path = sqlite->path();
  out->inode = st.st_ino;
  out->device = st.st_dev;
  out->size = st.st_size;
  out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->changes = cn.ChangeCounter();
  std::unique_ptr<Statement> st_version;
  bool row = false;
  if (!cn.Prepare("PRAGMA data_version", &st_version).ok() || !st_version->Step(&row).ok() || !row) return false;
  out->data_version = st_version->Read(0).AsInteger();
  return true;
}

struct Entry {
  Stamp stamp;
  std::shared_ptr<const ColumnarTable> table;
  uint64_t used = 0;  // the use counter when it was last asked for
  size_t bytes = 0;   // the copy's MemoryBytes
};

// Copies kept at once: the systems worked with last (a copy of ten million rows is some hundred
// megabytes).
constexpr size_t kMaxCopies = 2;
uint64_t uses = 0;
// The largest copy kept once its run has read what it needed (DropLarge).
constexpr size_t kKeptBytesDefault = size_t{128} << 20;
size_t kept_bytes = kKeptBytesDefault;

std::mutex registry_mutex;
std::map<std::string, Entry> registry;  // path + "|" + class of the table name
bool enabled = true;

}  // namespace

void ColumnarCodes::Reset(size_t rows, uint32_t largest) {
  BulkVector<uint32_t>().swap(wide_);
  BulkVector<uint16_t>().swap(bytes2_);
  BulkVector<uint8_t>().swap(bytes1_);
  rows_ = rows;
  width_ = WidthFor(largest);
  if (width_ == 1) bytes1_.resize(rows);
  else if (width_ == 2) bytes2_.resize(rows);
  else wide_.resize(rows);
}

void ColumnarCodes::Widen(uint32_t code, size_t filled) {
  ColumnarCodes wider;
  wider.Reset(rows_, code);
  constexpr size_t kBlock = 4096;
  uint32_t block[kBlock];
  for (size_t from = 0; from < filled; from += kBlock) {
    const size_t n = std::min(kBlock, filled - from);
    Copy(from, n, block);
    wider.Fill(from, n, block);
  }
  *this = std::move(wider);
}

void ColumnarCodes::Fill(size_t from, size_t n, const uint32_t* in) {
  if (width_ == 1) std::transform(in, in + n, bytes1_.data() + from, [](uint32_t c) { return static_cast<uint8_t>(c); });
  else if (width_ == 2) std::transform(in, in + n, bytes2_.data() + from, [](uint32_t c) { return static_cast<uint16_t>(c); });
  else std::copy_n(in, n, wide_.data() + from);
}

void ColumnarCodes::Copy(size_t from, size_t n, uint32_t* out) const {
  if (width_ == 1) std::copy_n(bytes1_.data() + from, n, out);
  else if (width_ == 2) std::copy_n(bytes2_.data() + from, n, out);
  else std::copy_n(wide_.data() + from, n, out);
}

int ColumnarTable::KeyIndex(std::string_view name) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (SameColumn(keys[i].name, name)) return static_cast<int>(i);
  return -1;
}

int ColumnarTable::ValueIndex(std::string_view name) const {
  for (size_t i = 0; i < values.size(); ++i)
    if (SameColumn(values[i].name, name)) return static_cast<int>(i);
  return -1;
}

size_t ColumnarTable::MemoryBytes() const {
  size_t n = 0;
  for (const auto& k : keys) {
    n += k.codes.MemoryBytes() + (k.ranks.capacity() + k.spellings.capacity()) * sizeof(uint32_t);
    for (const auto& t : k.texts) n += t.capacity() + sizeof(std::string);
    for (const auto& t : k.spelling_texts) n += t.capacity() + sizeof(std::string);
  }
  for (const auto& v : values)
    n += v.values.capacity() * sizeof(double) + v.scaled.capacity() * sizeof(int32_t) + v.nulls.capacity() +
         v.thousandths.capacity() * sizeof(int64_t);
  return n;
}

namespace {

// One range of the table's rows, read into its place in the copy's arrays: its keys numbered by
// their stored bytes in dictionaries of its own (coded by class once all ranges are read), its
// Null values listed apart, the decimal digits of its values found.
struct Part {
  size_t offset = 0, count = 0;  // where the range goes in the arrays, how many rows
  std::vector<CodedTexts> keys;   // per key: the range's own texts
  // Per key: each row's number in the range's own texts, in as few bytes as the texts met so far
  // need (the numbers of one range stay far below the rows it reads).
  std::vector<ColumnarCodes> codes;
  // Per value column: a flag per row of the part (1 = Null), empty while no row is Null.
  std::vector<std::vector<uint8_t>> nulls;
  std::vector<PartScale> scales;  // per value column of doubles
  std::vector<PartThousandths> exact;  // per value column of exact decimals
  Status status;
  std::atomic<size_t> read{0};  // rows read so far, for the progress of the build
};

// What the reader knows of each selected column.
struct Column {
  int key = -1;    // index of the key column, or -1
  int value = -1;  // index of the value column, or -1
  FieldType declared = FieldType::Any;
};

// Reads the rows of `sql` on `db` straight from SQLite's result columns into rows offset ..
// offset + count - 1 of `t`: a key's stored text is looked up by its bytes and numbered when it
// is new (converted to the program's characters only when the ranges are merged). Any other
// number of rows than `count` is an error (the table changed while it was read).
void ReadPart(sqlite3* db, const std::string& sql, const std::vector<Column>& columns, ColumnarTable* t, Part* part,
              const std::atomic<bool>& stop) {
  part->keys.resize(t->keys.size());
  part->codes.resize(t->keys.size());
  for (ColumnarCodes& c : part->codes) c.Reset(part->count, 0);
  part->nulls.resize(t->values.size());
  part->scales.resize(t->values.size());
  part->exact.resize(t->values.size());
  sqlite3_stmt* st = nullptr;
  const int prepared = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (prepared != SQLITE_OK) {
    part->status = SqliteError(db, prepared);
    sqlite3_finalize(st);
    return;
  }
  std::vector<int32_t*> values;
  for (auto& v : t->values) values.push_back(v.scaled.data() + part->offset);
  Value v;
  std::string converted;
  size_t r = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (r == part->count) {
      rc = SQLITE_ROW;
      break;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      const int i = static_cast<int>(c);
      const int type = sqlite3_column_type(st, i);
      if (columns[c].key >= 0) {
        const auto k = static_cast<size_t>(columns[c].key);
        CodedTexts& dictionary = part->keys[k];
        uint32_t code = 0;
        if (type == SQLITE_TEXT) {
          // The bytes as they lie in the row, without the copy a NUL-ended text would need.
          const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
          const std::string_view text(p ? p : "", p ? static_cast<size_t>(sqlite3_column_bytes(st, i)) : 0);
          const uint64_t hash = HashBytes(text);
          code = dictionary.Find(text, hash, false);
          if (code == 0) {
            code = dictionary.Add(text, hash, false);
            part->codes[k].Fit(code, r);
          }
        } else if (type != SQLITE_NULL) {
          // A number or a blob in a key column: coded by its text, as a field read gives it.
          ReadSqliteColumn(st, i, columns[c].declared, &v, &converted);
          const std::string text = v.kind() == Value::Kind::Text ? std::string(v.text()) : v.AsText();
          const uint64_t hash = HashBytes(text);
          code = dictionary.Find(text, hash, true);
          if (code == 0) {
            code = dictionary.Add(text, hash, true);
            part->codes[k].Fit(code, r);
          }
        }
        part->codes[k].Set(r, code);
      } else {
        const auto x = static_cast<size_t>(columns[c].value);
        if (t->values[x].decimal) {
          // A decimal column: whole thousandths as stored; a real there (from a literal of some
          // SQL text) is rounded to the thousandth, as a field read gives it.
          int64_t thousandths = 0;
          if (type == SQLITE_INTEGER) {
            thousandths = sqlite3_column_int64(st, i);
          } else if (type == SQLITE_NULL) {
            if (part->nulls[x].empty()) part->nulls[x].assign(part->count, 0);
            part->nulls[x][r] = 1;
          } else {
            ReadSqliteColumn(st, i, columns[c].declared, &v, &converted);
            if (ToThousandths(v, &thousandths) != DecimalConversion::Ok) thousandths = 0;
          }
          part->exact[x].Put(values[x], r, part->count, thousandths);
          continue;
        }
        double d = 0;
        if (type == SQLITE_FLOAT) {
          d = sqlite3_column_double(st, i);
        } else if (type == SQLITE_INTEGER) {
          d = static_cast<double>(sqlite3_column_int64(st, i));
        } else if (type == SQLITE_NULL) {
          if (part->nulls[x].empty()) part->nulls[x].assign(part->count, 0);
          part->nulls[x][r] = 1;
        } else {
          ReadSqliteColumn(st, i, columns[c].declared, &v, &converted);
          d = v.AsDouble();
        }
        part->scales[x].Put(values[x], r, part->count, d);
      }
    }
    if ((++r & 8191) == 0) {
      part->read.store(r, std::memory_order_relaxed);
      if (stop.load(std::memory_order_relaxed)) break;
    }
  }
  part->read.store(r, std::memory_order_relaxed);
  if (stop.load(std::memory_order_relaxed)) {
    part->status = Status::Error(kNotOpen, "The reading of the table was stopped");
  } else if (rc != SQLITE_DONE) {
    part->status = rc == SQLITE_ROW ? Status::Error(kNotOpen, "The table changed while it was read") : SqliteError(db, rc);
  } else if (r != part->count) {
    part->status = Status::Error(kNotOpen, "The table changed while it was read");
  }
  sqlite3_finalize(st);
}

int64_t ReadInteger(Connection& cn, const std::string& sql) {
  std::unique_ptr<Statement> st;
  bool row = false;
  if (!cn.Prepare(sql, &st).ok() || !st->Step(&row).ok() || !row) return -1;
  return st->Read(0).AsInteger();
}

Status Merge(std::vector<Part>& parts, size_t read, std::shared_ptr<ColumnarTable>& t,
             std::shared_ptr<const ColumnarTable>* out, const std::atomic<bool>* stop = nullptr);

constexpr int kMaxParts = 4;
std::atomic<int64_t> rows_per_part{250000};
std::function<void()> merge_hold;  // SetMergeHoldForTest

}  // namespace

Status BuildColumnarTable(Connection& cn, std::string_view table, std::shared_ptr<const ColumnarTable>* out,
                          const RowProgress& progress) {
  auto* sqlite = dynamic_cast<SqliteConnection*>(&cn);
  if (!sqlite || !sqlite->IsOpen()) return Status::Error(kNotOpen, "A columnar copy is read from a local database");
  std::vector<FieldInfo> fields;
  Status s = cn.ListColumns(table, &fields);
  if (!s.ok()) return s;
  auto t = std::make_shared<ColumnarTable>();
  t->table = std::string(table);
  std::string sql;
  std::vector<Column> columns;
  for (const FieldInfo& f : fields) {
    Column c;
    c.declared = f.type;
    if (StartsWith(f.name, 'K')) {
      c.key = static_cast<int>(t->keys.size());
      t->keys.emplace_back().name = f.name;
    } else if (StartsWith(f.name, 'V')) {
      c.value = static_cast<int>(t->values.size());
      ColumnarValue& value = t->values.emplace_back();
      value.name = f.name;
      value.decimal = f.type == FieldType::Numeric;
    } else {
      continue;
    }
    columns.push_back(c);
    sql += (sql.empty() ? "SELECT " : ", ") + cn.QuoteName(f.name);
  }
  if (sql.empty()) return Status::Error(kNotOpen, "The table " + std::string(table) + " has no key or value column");
  sql += " FROM " + cn.QuoteName(table);
  // The table is read in ranges of its row identities, each on a read-only connection of its own
  // (a large table in up to four ranges, in parallel): each counts its range, then reads it into
  // its place in the arrays, in one read transaction. The ranges follow each other, so the rows
  // keep the table's order. The reading connections keep a small page cache: a scan reads each
  // page once, and caching the whole file would only fill fresh memory.
  const std::string name = cn.QuoteName(table);
  const int64_t first = ReadInteger(cn, "SELECT min(rowid) FROM " + name);
  const int64_t last = ReadInteger(cn, "SELECT max(rowid) FROM " + name);
  // Row ids run up to 2^63 - 1: their count takes 64 unsigned bits, the bounds of the ranges more
  // (they are worked out in 128 bits below).
  const uint64_t span = last >= first && first >= 0 ? static_cast<uint64_t>(last - first) + 1 : 0;
  const int n = static_cast<int>(std::clamp<uint64_t>(
      span / static_cast<uint64_t>(std::max<int64_t>(rows_per_part.load(), 1)), 1, kMaxParts));
  std::vector<Part> parts(static_cast<size_t>(n));
  size_t read = 0;
  std::atomic<int64_t> total{0};  // the rows counted, for the progress
  std::atomic<bool> stop{false};  // the caller's progress asked to stop
  const auto allocate = [&]() noexcept {
    size_t offset = 0;
    for (Part& p : parts) {
      p.offset = offset;
      offset += p.count;
    }
    for (auto& v : t->values) v.scaled.resize(offset);
    read = offset;
    total.store(static_cast<int64_t>(offset), std::memory_order_relaxed);
  };
  std::barrier counted(n, allocate);
  const uint64_t step = span / static_cast<uint64_t>(n) + 1;
  // Reads the given ranges on this thread, on one read-only connection in one read transaction:
  // each range counted, then, once every range of the table is counted and the arrays are made,
  // each read into its place. A thread of its own reads one range; the thread that starts them
  // reads those whose thread the system refused, so that every range arrives at the barrier and
  // the copy is whole.
  const auto read_ranges = [&](std::span<const int> ranges) {
    // Without rows (min and max are Null) the only range takes the whole table.
    // A bound past the largest row id there can be is no bound: the range past it is empty, the
    // one that reaches it has no upper end.
    const auto range_of = [&](int i) -> std::string {
      if (n == 1) return {};
      constexpr __int128 kLargest = std::numeric_limits<int64_t>::max();
      const __int128 lo = static_cast<__int128>(first) + static_cast<__int128>(step) * i;
      const __int128 hi = static_cast<__int128>(first) + static_cast<__int128>(step) * (i + 1);
      if (lo > kLargest) return " WHERE 0";
      std::string where = " WHERE rowid >= " + std::to_string(static_cast<int64_t>(lo));
      if (hi <= kLargest) where += " AND rowid < " + std::to_string(static_cast<int64_t>(hi));
      return where;
    };
    SqliteConnection own;
    Status opened = own.OpenReader(sqlite->path(), 512);
    if (opened.ok()) opened = own.Execute("BEGIN");
    for (const int i : ranges) {
      Part& part = parts[static_cast<size_t>(i)];
      if (!(part.status = opened).ok()) continue;
      const int64_t c = ReadInteger(own, "SELECT count(*) FROM " + name + range_of(i));
      if (c < 0) part.status = Status::Error(kNotOpen, "The table " + std::string(table) + " cannot be counted");
      else part.count = static_cast<size_t>(c);
    }
    counted.wait(counted.arrive(static_cast<std::ptrdiff_t>(ranges.size())));
    for (const int i : ranges) {
      Part& part = parts[static_cast<size_t>(i)];
      if (part.status.ok())
        ReadPart(own.handle(), sql + range_of(i) + (n == 1 ? "" : " ORDER BY rowid"), columns, t.get(), &part, stop);
    }
    if (opened.ok()) (void)own.Execute("COMMIT");
  };
  // The copy's arrays and the readers' dictionaries are blocks mapped apart (AllocateBulk), given
  // back to the system as they are freed: nothing is left in the readers' heaps, and the heaps
  // are not trimmed here (a trim walks a heap with it locked, and the caller's thread, running
  // the window's events meanwhile, would wait on it). The values are read as whole numbers where
  // they are (PartScale), four bytes a row instead of eight.
  // The connection's own idle pages are let go here, on the thread that owns the connection.
  sqlite3_db_release_memory(sqlite->handle());
  const auto read_all = [&] {
    // Fixed places: once the first reader waits at the barrier, starting the others and taking
    // over the refused ranges allocates nothing here.
    std::array<int, kMaxParts> ranges{};
    if (n == 1) {
      read_ranges(std::span<const int>(ranges.data(), 1));
      return;
    }
    std::array<std::thread, kMaxParts> threads;
    int refused = 0;  // ranges whose thread the system refused, read here
    for (int i = 0; i < n; ++i) {
      const auto one = [&read_ranges, i] { read_ranges(std::span<const int>(&i, 1)); };
      if (!host::StartThread(threads[static_cast<size_t>(i)], one)) ranges[static_cast<size_t>(refused++)] = i;
    }
    if (refused > 0) read_ranges(std::span<const int>(ranges.data(), static_cast<size_t>(refused)));
    for (auto& th : threads)
      if (th.joinable()) th.join();
  };
  const auto rows_read = [&] {
    int64_t done = 0;
    for (const Part& p : parts) done += static_cast<int64_t>(p.read.load(std::memory_order_relaxed));
    return done;
  };
  if (!progress) {
    read_all();
    return Merge(parts, read, t, out);
  }
  // The reading and the merging on a thread of their own; this thread tells the rows read.
  Status merged;
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread worker;
  if (!host::StartThread(worker, [&] {
        read_all();
        merged = Merge(parts, read, t, out, &stop);
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        cv.notify_one();
      })) {
    // No thread to spare: all of it here, and the rows read told once, when they are.
    read_all();
    if (!progress(rows_read(), total.load(std::memory_order_relaxed)))
      return Status::Error(kNotOpen, "The reading of the table was stopped");
    return Merge(parts, read, t, out);
  }
  for (;;) {
    // Asked to stop, the readers stop at their next few thousand rows and the merge at its next
    // column; the wait goes on until they have, the progress still told (the caller's window keeps
    // its events meanwhile) but asked no more.
    if (!progress(rows_read(), total.load(std::memory_order_relaxed))) stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished; })) break;
  }
  worker.join();
  // A build asked to stop gives no copy, also when its readers had just finished.
  if (stop.load(std::memory_order_relaxed)) {
    out->reset();
    return Status::Error(kNotOpen, "The reading of the table was stopped");
  }
  return merged;
}

namespace {

// A value column from its ranges: whole numbers of one scale when every range's fit it, else
// doubles.
void MergeValues(std::vector<Part>& parts, size_t v, ColumnarValue& value) {
  int digits = 0;
  bool whole = true;
  for (const Part& p : parts) {
    whole = whole && p.scales[v].Whole();
    digits = std::max(digits, p.scales[v].digits);
  }
  for (Part& p : parts) {
    PartScale& scale = p.scales[v];
    if (whole && scale.digits < digits && !scale.ScaleUp(value.scaled.data() + p.offset, p.count, digits)) whole = false;
  }
  if (whole) {
    value.scale = kPowers[digits];
    return;
  }
  value.values.resize(value.scaled.size());
  for (Part& p : parts) {
    PartScale& scale = p.scales[v];
    double* out = value.values.data() + p.offset;
    if (!scale.Whole()) {
      std::copy(scale.doubles.begin(), scale.doubles.end(), out);
      BulkVector<double>().swap(scale.doubles);
    } else {
      const int32_t* c = value.scaled.data() + p.offset;
      for (size_t r = 0; r < p.count; ++r) out[r] = c[r] / kPowers[scale.digits];
    }
  }
  BulkVector<int32_t>().swap(value.scaled);
}

// An exact column from its ranges: 32-bit thousandths when every range's fit them, else 64-bit.
void MergeThousandths(std::vector<Part>& parts, size_t v, ColumnarValue& value) {
  if (std::all_of(parts.begin(), parts.end(), [v](const Part& p) { return p.exact[v].Narrow(); })) return;
  value.thousandths.resize(value.scaled.size());
  for (Part& p : parts) {
    PartThousandths& exact = p.exact[v];
    int64_t* out = value.thousandths.data() + p.offset;
    if (!exact.Narrow()) {
      std::copy(exact.wide.begin(), exact.wide.end(), out);
      BulkVector<int64_t>().swap(exact.wide);
    } else {
      std::copy_n(value.scaled.data() + p.offset, p.count, out);
    }
  }
  BulkVector<int32_t>().swap(value.scaled);
}

// One key's texts of every part into the copy's dictionary: the parts' texts converted and
// numbered by spelling, the spellings by class (a class keeps the code of its first text), every
// row from its part's number to its class, and the rows' spellings kept too when a class has
// more than one. Each part's dictionary goes as soon as it is read. False when `stopped` said so
// (asked every so many texts).
bool MergeKey(std::vector<Part>& parts, size_t k, size_t read, ColumnarKey& key, const std::function<bool()>& stopped) {
  CodedTexts spellings;
  Classes classes(&spellings);
  std::vector<uint32_t> class_of{0};        // per spelling
  std::vector<std::vector<uint32_t>> maps;  // per part: its numbers to the spellings
  std::string converted;
  size_t seen = 0;
  for (Part& p : parts) {
    CodedTexts& local = p.keys[k];
    std::vector<uint32_t> map(local.size() + 1, 0);
    for (uint32_t c = 1; c <= local.size(); ++c) {
      if (++seen % kStopEvery == 0 && stopped()) return false;
      std::string_view text = local.Text(c);
      if (!local.Converted(c) && !IsAscii(text)) {
        Utf8ToCp1252(text, &converted);
        text = converted;
      }
      const uint64_t hash = HashBytes(text);
      map[c] = spellings.Find(text, hash, false);
      if (map[c] == 0) map[c] = spellings.Add(text, hash, false);
      if (map[c] == class_of.size()) class_of.push_back(classes.Code(map[c]));
    }
    local.Free();
    maps.push_back(std::move(map));
  }
  // Every text is numbered: the indexes that found them go before the rows are coded.
  spellings.FreeIndex();
  classes.FreeIndex();
  const bool variants = spellings.size() + 1 != classes.size();
  if (variants) key.spellings.resize(read);
  const auto largest = static_cast<uint32_t>(classes.size() - 1);
  bool identity = parts.size() == 1 && !variants;
  for (size_t c = 0; identity && c < maps[0].size(); ++c) identity = class_of[maps[0][c]] == c;
  if (identity && parts[0].codes[k].width() == ColumnarCodes::WidthFor(largest)) {
    // One range without variants: its numbers are the classes already.
    key.codes = std::move(parts[0].codes[k]);
  } else {
    key.codes.Reset(read, largest);
    constexpr size_t kBlock = 4096;
    std::array<uint32_t, kBlock> block;
    for (size_t i = 0; i < parts.size(); ++i) {
      Part& p = parts[i];
      const std::vector<uint32_t>& map = maps[i];
      uint32_t* spelt = variants ? key.spellings.data() + p.offset : nullptr;
      for (size_t from = 0; from < p.count; from += kBlock) {
        const size_t n = std::min(kBlock, p.count - from);
        p.codes[k].Copy(from, n, block.data());
        for (size_t r = 0; r < n; ++r) {
          const uint32_t g = map[block[r]];
          if (spelt) spelt[from + r] = g;
          block[r] = class_of[g];
        }
        key.codes.Fill(p.offset + from, n, block.data());
      }
      p.codes[k] = ColumnarCodes();
    }
  }
  // Each class shows its first spelling; without variants that is every spelling, numbered alike.
  key.texts.reserve(classes.size());
  key.texts.emplace_back();
  for (uint32_t c = 1; c < classes.size(); ++c) key.texts.emplace_back(spellings.Text(classes.First(c)));
  if (variants) {
    key.spelling_texts.reserve(spellings.size() + 1);
    key.spelling_texts.emplace_back();
    for (uint32_t c = 1; c <= spellings.size(); ++c) key.spelling_texts.emplace_back(spellings.Text(c));
  }
  spellings.Free();
  return Rank(&key, stopped);
}

// The parts read into one copy: the values first (the doubles of a column that needs none go),
// then the keys one after the other.
Status Merge(std::vector<Part>& parts, size_t read, std::shared_ptr<ColumnarTable>& t,
             std::shared_ptr<const ColumnarTable>* out, const std::atomic<bool>* stop) {
  for (const Part& p : parts)
    if (!p.status.ok()) return p.status;
  const std::function<bool()> stopped = [stop] {
    if (merge_hold) merge_hold();
    return stop != nullptr && stop->load(std::memory_order_relaxed);
  };
  const Status stopped_status = Status::Error(kNotOpen, "The reading of the table was stopped");
  for (size_t v = 0; v < t->values.size(); ++v) {
    if (stopped()) return stopped_status;
    ColumnarValue& value = t->values[v];
    for (const Part& p : parts) {
      if (p.nulls[v].empty()) continue;
      if (value.nulls.empty()) value.nulls.assign(read, 0);
      std::memcpy(value.nulls.data() + p.offset, p.nulls[v].data(), p.count);
    }
    if (value.decimal) MergeThousandths(parts, v, value);
    else MergeValues(parts, v, value);
  }
  for (Part& p : parts) std::vector<std::vector<uint8_t>>().swap(p.nulls);
  for (size_t k = 0; k < t->keys.size(); ++k) {
    if (stopped() || !MergeKey(parts, k, read, t->keys[k], stopped)) return stopped_status;
  }
  t->rows = static_cast<int64_t>(read);
  *out = std::move(t);
  return Status::Ok();
}

// Drops the copies used least recently until there is room for one more (the registry held).
void MakeRoom() {
  while (registry.size() >= kMaxCopies) {
    auto oldest = registry.begin();
    for (auto e = registry.begin(); e != registry.end(); ++e)
      if (e->second.used < oldest->second.used) oldest = e;
    registry.erase(oldest);
  }
}

}  // namespace

std::shared_ptr<const ColumnarTable> ColumnarCache::Get(Connection& cn, std::string_view table, bool* built,
                                                       const RowProgress& progress) {
  if (built) *built = false;
  Stamp stamp;
  std::string id;
  {
    std::lock_guard<std::mutex> lock(registry_mutex);
    if (!enabled) return nullptr;
    if (!TakeStamp(cn, &stamp)) return nullptr;
    id = stamp.path + "|" + ClassOf(table);
    auto it = registry.find(id);
    if (it != registry.end()) {
      if (it->second.stamp == stamp) {
        it->second.used = ++uses;
        return it->second.table;
      }
      registry.erase(it);
    }
    // Room first: the old copy's memory goes before the new one is read.
    MakeRoom();
  }
  // Built without the registry held: the progress callback may run the window's events, and
  // they may ask the registry in turn.
  std::shared_ptr<const ColumnarTable> t;
  if (!BuildColumnarTable(cn, table, &t, progress).ok()) return nullptr;
  const size_t bytes = t->MemoryBytes();
  std::lock_guard<std::mutex> lock(registry_mutex);
  // Reading does not change the file; a stamp taken again tells whether something changed meanwhile.
  Stamp after;
  if (!enabled || !TakeStamp(cn, &after) || !(after == stamp)) return nullptr;
  if (registry.find(id) == registry.end()) MakeRoom();
  registry[id] = {stamp, t, ++uses, bytes};
  if (built) *built = true;
  return t;
}

void ColumnarCache::SetRowsPerPart(int64_t rows) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  rows_per_part = rows;
}

void ColumnarCache::SetMergeHoldForTest(std::function<void()> hold) { merge_hold = std::move(hold); }

void ColumnarCache::DropLarge() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::erase_if(registry, [](const auto& e) { return e.second.bytes > kept_bytes; });
}

void ColumnarCache::SetKeptBytes(size_t bytes) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  kept_bytes = bytes ? bytes : kKeptBytesDefault;
}

void ColumnarCache::Clear() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  registry.clear();
}

void ColumnarCache::SetEnabled(bool on) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  enabled = on;
  if (!on) registry.clear();
}

bool ColumnarCache::Enabled() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return enabled;
}

}  // namespace kyx::data
