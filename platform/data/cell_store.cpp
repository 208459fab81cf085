#include "platform/data/cell_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/data/collation.h"
#include "platform/data/decimal.h"
#include "platform/data/radix_sort.h"

namespace kyx::data {

namespace {

size_t LengthSize(size_t n) {
  size_t k = 1;
  while (n >= 0x80) n >>= 7, ++k;
  return k;
}

void PutLength(char* at, size_t n) {
  while (n >= 0x80) {
    *at++ = static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  *at = static_cast<char>(n);
}

// Numbers sort as doubles (as CompareForSort compares them); the bits are turned so that their
// unsigned order is the numeric order. -0 sorts as 0.
uint64_t NumberKey(double d) {
  if (d == 0) d = 0;
  const uint64_t u = std::bit_cast<uint64_t>(d);
  return (u >> 63) ? ~u : u | (uint64_t{1} << 63);
}

std::string_view TrimBlanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// The plain letters of characters 8w .. 8w + 7 of a text, big-endian, padded with zeros. Texts
// whose words differ compare as their first differing words do (the first differing plain letter
// decides, and a text that ends first is the smaller).
uint64_t PrimaryWord(std::string_view text, size_t w) {
  uint64_t k = 0;
  for (size_t i = 8 * w; i < 8 * w + 8; ++i) {
    k <<= 8;
    if (i < text.size()) k |= JetPrimary(static_cast<unsigned char>(text[i]));
  }
  return k;
}

// Ranks n texts in the JET order (rows[i] names a row, text(row) reads its text with trailing
// blanks removed). key[row] holds word 0 of each text on entry and the text's rank on return;
// while the ranking goes on it holds the word a row is sorted by, so that the working space is
// the row numbers twice over, four bytes a text each. Texts the collation holds equal share a
// rank. A most-significant-word-first radix sort: runs of texts equal so far are sorted by their
// next word, and only runs whose plain letters are equal to the end, and which hold accented
// letters, are compared character by character.
template <typename Text>
void RankTexts(uint32_t* rows, size_t n, uint32_t* scratch, uint64_t* key, const Text& text) {
  struct Run {
    size_t begin, end, word;
  };
  std::vector<Run> stack;
  const auto key_of = [key](uint32_t r) { return key[r]; };
  // Pushes the runs of equal keys in [b, e) so that the first is processed first.
  const auto push_runs = [&](size_t b, size_t e, size_t word) {
    const size_t mark = stack.size();
    for (size_t i = b; i < e;) {
      size_t j = i + 1;
      while (j < e && key[rows[j]] == key[rows[i]]) ++j;
      stack.push_back({i, j, word});
      i = j;
    }
    std::reverse(stack.begin() + static_cast<ptrdiff_t>(mark), stack.end());
  };
  RadixSortRows(rows, n, scratch, key_of);
  push_runs(0, n, 0);
  uint64_t rank = 0;
  while (!stack.empty()) {
    const Run run = stack.back();
    stack.pop_back();
    uint32_t* const at = rows + run.begin;
    const size_t count = run.end - run.begin;
    if (count == 1) {
      key[at[0]] = rank++;
      continue;
    }
    // One read of each text gives its next word and the longest text's length.
    size_t longest = 0;
    for (size_t i = 0; i < count; ++i) {
      const std::string_view t = text(at[i]);
      longest = std::max(longest, t.size());
      key[at[i]] = PrimaryWord(t, run.word + 1);
    }
    if (longest > 8 * (run.word + 1)) {
      RadixSortRows(at, count, scratch, key_of);
      push_runs(run.begin, run.end, run.word + 1);
      continue;
    }
    // Plain letters equal to the end of the longest: the shorter texts first (their padding was
    // compared with characters of code 0), then the accents decide among texts of one length.
    for (size_t i = 0; i < count; ++i) key[at[i]] = text(at[i]).size();
    RadixSortRows(at, count, scratch, key_of);
    for (size_t i = 0; i < count;) {
      size_t j = i + 1;
      while (j < count && key[at[j]] == key[at[i]]) ++j;
      bool accents = false;
      for (size_t k = i; k < j && j - i > 1 && !accents; ++k)
        for (unsigned char c : text(at[k])) accents |= c >= 0x80;
      if (!accents) {
        for (size_t k = i; k < j; ++k) key[at[k]] = rank;
      } else {
        std::sort(at + i, at + j, [&](uint32_t x, uint32_t y) { return JetCompare(text(x), text(y)) < 0; });
        for (size_t k = i; k < j; ++k) {
          if (k > i && JetCompare(text(at[k - 1]), text(at[k])) != 0) ++rank;
          key[at[k]] = rank;
        }
      }
      ++rank;
      i = j;
    }
  }
}

}  // namespace

void CellStore::Reset(size_t columns) {
  cols_.clear();
  cols_.resize(columns);
  keys_.clear();
  keys_.resize(columns);
  rows_ = 0;
  ReleaseWork();
}

CellStore CellStore::Copy() const {
  CellStore c;
  c.cols_ = cols_;
  c.keys_ = keys_;
  c.rows_ = rows_;
  return c;
}

CellStore::Column CellStore::Column::Copy() const {
  Column to;
  to.kind = kind.Copy();
  to.low = low.Copy();
  to.high = high.Copy();
  to.arena = arena.Copy();
  to.shares_texts = shares_texts;
  return to;
}

CellStore::Column& CellStore::Own(size_t c) {
  SharedColumn& col = cols_[c];
  if (!col.Alone()) col = SharedColumn(col->Copy());
  return *col;
}

std::string_view CellStore::TextAt(const Column& col, size_t r) {
  const char* p = col.arena.data() + Word(col, r);
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = static_cast<unsigned char>(*p++);
    n |= static_cast<size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return {p, n};
}

namespace {
uint32_t Low(int64_t word) { return static_cast<uint32_t>(word); }
uint32_t High(int64_t word) {
  const auto u = static_cast<uint64_t>(word);
  return static_cast<uint32_t>(u >> 32) + (static_cast<uint32_t>(u) >> 31);
}
}  // namespace

void CellStore::SetWord(Column& col, size_t r, int64_t word, size_t rows) {
  col.low.Set(r, Low(word), rows);
  col.high.Set(r, High(word), rows);
}

void CellStore::PushWord(Column& col, int64_t word, size_t rows) {
  col.low.Push(Low(word), rows);
  col.high.Push(High(word), rows);
}

// An appended text equal to the row before's is not stored again (a result repeats the
// description of a group on each of its rows): the rows share its bytes. A text replacing a text
// is written over it when it fits in the old one's bytes and the column shares none; otherwise it
// goes to the end of the arena.
int64_t CellStore::Store(Column& col, size_t r, const Value& v, bool in_place) {
  switch (v.kind()) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer: return v.integer();
    case Value::Kind::Double: return std::bit_cast<int64_t>(v.real());
    case Value::Kind::Decimal: return v.thousandths();
    case Value::Kind::Text: break;
  }
  const std::string& t = v.text();
  const size_t need = LengthSize(t.size()) + t.size();
  if (!in_place && r > 0 && col.kind[r - 1] == Value::Kind::Text && TextAt(col, r - 1) == t) {
    col.shares_texts = true;
    return Word(col, r - 1);
  }
  if (in_place && col.kind[r] == Value::Kind::Text && !col.shares_texts) {
    const std::string_view old = TextAt(col, r);
    if (need <= LengthSize(old.size()) + old.size()) {
      const int64_t word = Word(col, r);
      char* at = col.arena.data() + word;
      PutLength(at, t.size());
      std::memcpy(at + LengthSize(t.size()), t.data(), t.size());
      return word;
    }
  }
  const size_t start = col.arena.Extend(need);
  char* at = col.arena.data() + start;
  PutLength(at, t.size());
  std::memcpy(at + LengthSize(t.size()), t.data(), t.size());
  return static_cast<int64_t>(start);
}

// Row r's cell of column c rewritten with v.
void CellStore::Write(size_t c, size_t r, const Value& v) {
  keys_[c].valid = false;
  Column& col = Own(c);
  SetWord(col, r, Store(col, r, v, true), rows_);
  col.kind.Set(r, v.kind(), rows_);
}

size_t CellStore::Append(const std::vector<Value>& row) {
  static const Value kNull;
  for (size_t c = 0; c < cols_.size(); ++c) {
    Column& col = Own(c);
    const Value& v = c < row.size() ? row[c] : kNull;
    keys_[c].valid = false;
    PushWord(col, Store(col, rows_, v, false), rows_);
    col.kind.Push(v.kind(), rows_);
  }
  return rows_++;
}

namespace {
// Whether a cell read back holds `value` already (a double by its bits: -0 is not 0 here).
bool Same(const Value& old, const Value& value) {
  return old.kind() != Value::Kind::Double
             ? old == value
             : value.kind() == Value::Kind::Double &&
                   std::bit_cast<int64_t>(old.real()) == std::bit_cast<int64_t>(value.real());
}
}  // namespace

void CellStore::Replace(size_t r, const std::vector<Value>& row) {
  Value old;
  for (size_t c = 0; c < cols_.size() && c < row.size(); ++c) {
    Read(r, c, &old);
    if (!Same(old, row[c])) Write(c, r, row[c]);
  }
}

void CellStore::Replace(size_t r, size_t c, const Value& value) {
  const Column& col = *cols_[c];
  if (value.kind() == Value::Kind::Text && col.kind[r] == Value::Kind::Text) {
    if (TextAt(col, r) != value.text()) Write(c, r, value);
    return;
  }
  Value old;
  Read(r, c, &old);
  if (!Same(old, value)) Write(c, r, value);
}

void CellStore::Read(size_t r, size_t c, Value* out) const {
  const Column& col = *cols_[c];
  switch (col.kind[r]) {
    case Value::Kind::Null: out->SetNull(); break;
    case Value::Kind::Integer: out->AssignInteger(Word(col, r)); break;
    case Value::Kind::Double: out->AssignDouble(std::bit_cast<double>(Word(col, r))); break;
    case Value::Kind::Text: out->AssignText(TextAt(col, r)); break;
    case Value::Kind::Decimal: out->AssignDecimal(Word(col, r)); break;
  }
}

void CellStore::ReadRow(size_t r, std::vector<Value>* out) const {
  out->resize(cols_.size());
  for (size_t c = 0; c < cols_.size(); ++c) Read(r, c, &(*out)[c]);
}

// A text column's ranking works in space of its own, which goes back as soon as its keys are made:
// a sort that follows takes its own, and the two never stand side by side.
const CellStore::OrderKeys& CellStore::Keys(size_t c) {
  Keyed& k = keys_[c];
  if (!k.valid) BuildKeys(*cols_[c], k.keys);
  k.valid = true;
  ReleaseWork();
  return k.keys;
}

void CellStore::BuildKeys(const Column& col, OrderKeys& k) {
  const size_t rows = rows_;
  k.payload.assign(rows, 0);
  k.kind_rank.assign(rows, 0);
  bool seen[3] = {false, false, false};
  size_t texts = 0;
  // A column of decimals only (a numeric(17,3) result column) orders by their thousandths, which
  // beyond 2^53 thousandths tell apart what the nearest doubles would not.
  bool only_decimals = true;
  size_t decimals = 0;
  for (size_t r = 0; r < rows; ++r) {
    switch (col.kind[r]) {
      case Value::Kind::Null: seen[0] = true; break;
      case Value::Kind::Integer:
        k.kind_rank[r] = 1, seen[1] = true;
        k.payload[r] = NumberKey(static_cast<double>(Word(col, r)));
        only_decimals = false;
        break;
      case Value::Kind::Double:
        k.kind_rank[r] = 1, seen[1] = true;
        k.payload[r] = NumberKey(std::bit_cast<double>(Word(col, r)));
        only_decimals = false;
        break;
      case Value::Kind::Decimal:
        k.kind_rank[r] = 1, seen[1] = true;
        k.payload[r] = NumberKey(ThousandthsToDouble(Word(col, r)));
        ++decimals;
        break;
      case Value::Kind::Text:
        // The texts are ranked in working space of their own, made when the first comes.
        if (texts == 0) Grow(rows);
        k.kind_rank[r] = 2, seen[2] = true;
        k.payload[r] = PrimaryWord(TrimBlanks(TextAt(col, r)), 0);
        work_a_[texts++] = static_cast<uint32_t>(r);
        break;
    }
  }
  if (texts > 0)
    RankTexts(work_a_.data(), texts, work_b_.data(), k.payload.data(), [&col](uint32_t r) { return TrimBlanks(TextAt(col, r)); });
  if (decimals > 0 && only_decimals) {
    for (size_t r = 0; r < rows; ++r)
      if (col.kind[r] == Value::Kind::Decimal) k.payload[r] = static_cast<uint64_t>(Word(col, r)) ^ (uint64_t{1} << 63);
  }
  if (int(seen[0]) + int(seen[1]) + int(seen[2]) <= 1) k.kind_rank.clear();
}

}  // namespace kyx::data

namespace kyx::data {

void CellStore::Grow(size_t n) {
  if (work_a_.size() < n) work_a_.resize(n);
  if (work_b_.size() < n) work_b_.resize(n);
}

void CellStore::ReleaseWork() {
  BulkVector<uint32_t>().swap(work_a_);
  BulkVector<uint32_t>().swap(work_b_);
}

// Least significant key first, each key a stable radix sort by the column's order keys (the
// value, then its kind when the column holds more than one), inverted for a descending key.
void CellStore::Sort(std::vector<int>* order, const std::vector<SortKey>& keys) {
  if (keys.empty() || order->size() < 2) return;
  for (const SortKey& k : keys) Keys(static_cast<size_t>(k.field));  // before the rows are sorted
  // The row numbers are sorted, each pass reading its keys where they are: four bytes a row of
  // working space twice over, beside the result's own cells.
  const size_t n = order->size();
  BulkVector<uint32_t> rows(n), scratch(n);
  for (size_t i = 0; i < n; ++i) rows[i] = static_cast<uint32_t>((*order)[i]);
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    const OrderKeys& ok = keys_[static_cast<size_t>(k->field)].keys;
    const uint64_t flip = k->descending ? ~uint64_t{0} : 0;
    RadixSortRows(rows.data(), n, scratch.data(), [&](uint32_t r) { return ok.payload[r] ^ flip; });
    if (!ok.kind_rank.empty())
      RadixSortRows(rows.data(), n, scratch.data(), [&](uint32_t r) { return uint64_t{ok.kind_rank[r]} ^ flip; });
  }
  for (size_t i = 0; i < n; ++i) (*order)[i] = static_cast<int>(rows[i]);
}

}  // namespace kyx::data
