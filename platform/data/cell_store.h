#pragma once
// The cells of a client-side recordset, kept by column: per column one kind byte and one 64-bit
// word per row (the integer, the bits of the double, or the place of a text), and one text
// arena in which every text is stored once, behind its length (rows appended in a run with the
// same text share it). The word is kept as two 32-bit halves, and the kinds and each half hold a
// single value for the whole column until a row differs from it: a column of texts or of small
// integers costs 4 bytes a row plus its texts, a column of doubles 8, a column of Null nothing,
// a column of mixed kinds 9 at most. No row is an object of its own, so a million rows are a few
// arrays. The arrays grow without being copied (bulk_memory.h): a store holds about what its
// rows need.
//
// For sorting, a column also yields one order key per row (OrderKeys): the texts ranked by the
// JET collation, the numbers as ordered bits, Null before numbers before texts, as
// CompareForSort orders values. The keys are kept until a cell of the column changes.
//
// A copy of a store shares its columns' cells with the original until either side changes a
// column: only that column is then copied. Stores that share columns may live on different
// threads as long as each changes only its own (a change copies a shared column first, and a
// column no longer shared is changed in place).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/bulk_memory.h"
#include "platform/data/criteria.h"
#include "platform/data/radix_sort.h"
#include "platform/data/value.h"

namespace kyx::data {

class CellStore {
 public:
  // Order keys of one column: row r sorts by (kind_rank[r], payload[r]) as unsigned numbers.
  // kind_rank is empty when every row has the same rank (one class of values).
  struct OrderKeys {
    std::vector<uint8_t> kind_rank;  // 0 Null, 1 number, 2 text
    std::vector<uint64_t> payload;
  };

  void Reset(size_t columns);
  // Another store with the same rows and cells: it shares their memory until either changes a
  // column (the sorts' working space is not copied).
  CellStore Copy() const;
  size_t columns() const { return cols_.size(); }
  size_t rows() const { return rows_; }

  // Adds a row (its first columns() values; missing ones are Null) and returns its index.
  size_t Append(const std::vector<Value>& row);
  // Rewrites the cells of row r that differ from `row`.
  void Replace(size_t r, const std::vector<Value>& row);
  // Rewrites the cell at row r, column c, when it differs from `value`.
  void Replace(size_t r, size_t c, const Value& value);

  // The cell at row r, column c, written into `out` (whose text buffer is reused).
  void Read(size_t r, size_t c, Value* out) const;
  void ReadRow(size_t r, std::vector<Value>* out) const;
  // The kind of the cell, and its text where it is one (empty otherwise), read where it is kept:
  // the view holds until the column changes.
  Value::Kind KindAt(size_t r, size_t c) const { return cols_[c]->kind[r]; }
  std::string_view TextAt(size_t r, size_t c) const {
    return cols_[c]->kind[r] == Value::Kind::Text ? TextAt(*cols_[c], r) : std::string_view();
  }

  // The order keys of column c, built on first use after a change of the column.
  const OrderKeys& Keys(size_t c);
  // Sorts `order` (row indexes) stably by the keys, as CompareForSort orders each key's values.
  void Sort(std::vector<int>* order, const std::vector<SortKey>& keys);

  // The columns held by the stores of the whole process (a column a copy shares counts once): a
  // column's cells are freed when the last store that holds it lets it go.
  static size_t LiveColumns() { return live_columns_.load(std::memory_order_relaxed); }

 private:
  // One value per row, held once while every row has the same: the rows' own array is made at
  // the first row that differs. Until then the array holds the one value, and a row's index is
  // masked to 0, so that reading a row costs the same, with no branch, either way.
  template <typename T>
  class Shared {
   public:
    T operator[](size_t r) const { return own_[r & mask_]; }
    // Row `rows` (the column's rows so far) added with v.
    void Push(T v, size_t rows) {
      if (mask_ == 0) {
        if (rows == 0) return own_.push_back(v);
        if (v == own_[0]) return;
        Spread(rows);
      }
      own_.push_back(v);
    }
    // Row r of `rows` set to v.
    Shared Copy() const {
      Shared s;
      s.own_ = own_.Copy();
      s.mask_ = mask_;
      return s;
    }
    void Set(size_t r, T v, size_t rows) {
      if (mask_ == 0) {
        if (v == own_[0]) return;
        Spread(rows);
      }
      own_[r] = v;
    }

   private:
    void Spread(size_t rows) {
      own_.Extend(rows - 1);
      std::fill_n(own_.data() + 1, rows - 1, own_[0]);
      mask_ = ~size_t{0};
    }
    GrowingArray<T> own_;
    size_t mask_ = 0;
  };

  struct Column {
    Shared<Value::Kind> kind;
    // The word's low half, and its high half plus the low half's sign bit (modulo 2^32), so that
    // a word that fits 32 bits as a signed number has a high half of 0 (a text's place below
    // 2 GB, a small integer, Null): the high halves of such a column stay one shared value.
    Shared<uint32_t> low, high;
    GrowingArray<char> arena;    // texts: a length (7 bits a byte, high bit = more) and the bytes
    bool shares_texts = false;   // some rows share the bytes of one text: none is written over
    Column Copy() const;
  };
  // A column and the number of stores that hold it. A store changes a column in place only when
  // it is the one holder left; the others may have let it go on other threads just after reading
  // it. A holder lets go with release order and the count is read with acquire order, so every
  // read made through another store comes before the change. (std::shared_ptr reads its count
  // with no order, and the fence that would order it is one the thread checker cannot follow:
  // here the checker sees the very pair the program relies on.)
  class SharedColumn {
   public:
    SharedColumn() : p_(new Counted) {}
    explicit SharedColumn(Column&& column) : p_(new Counted(std::move(column))) {}
    SharedColumn(const SharedColumn& o) : p_(o.p_) { p_->holders.fetch_add(1, std::memory_order_relaxed); }
    SharedColumn(SharedColumn&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    SharedColumn& operator=(SharedColumn o) noexcept {
      std::swap(p_, o.p_);
      return *this;
    }
    ~SharedColumn() {
      if (p_ && p_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
    }
    Column& operator*() const { return p_->column; }
    Column* operator->() const { return &p_->column; }
    // No other store holds the column: what they read of it is done.
    bool Alone() const { return p_->holders.load(std::memory_order_acquire) == 1; }

   private:
    struct Counted {
      Counted() { live_columns_.fetch_add(1, std::memory_order_relaxed); }
      explicit Counted(Column&& c) : column(std::move(c)) { live_columns_.fetch_add(1, std::memory_order_relaxed); }
      ~Counted() { live_columns_.fetch_sub(1, std::memory_order_relaxed); }
      Counted(const Counted&) = delete;
      Counted& operator=(const Counted&) = delete;
      Column column;
      std::atomic<size_t> holders{1};
    };
    Counted* p_;
  };
  // The order keys of a column, kept by the store (a sort does not change the cells it may share).
  struct Keyed {
    OrderKeys keys;
    bool valid = false;
  };

  // The word of row r (for a text, where it starts in the arena).
  static int64_t Word(const Column& col, size_t r) {
    const uint32_t low = col.low[r];
    const uint32_t high = col.high[r] - (low >> 31);
    return static_cast<int64_t>((uint64_t{high} << 32) | low);
  }
  // Row r of a column of `rows` rows set to the word; the word added as row `rows`.
  static void SetWord(Column& col, size_t r, int64_t word, size_t rows);
  static void PushWord(Column& col, int64_t word, size_t rows);
  // The word that holds v in row r: a text is stored in the arena first (written over the row's
  // own text when `in_place` and it fits, or shared with the row before when appended).
  static int64_t Store(Column& col, size_t r, const Value& v, bool in_place);
  void Write(size_t c, size_t r, const Value& v);
  // Column c to change: its own copy first when another store shares it.
  Column& Own(size_t c);
  static std::string_view TextAt(const Column& col, size_t r);
  void BuildKeys(const Column& col, OrderKeys& k);
  void Grow(size_t n);
  void ReleaseWork();

  static inline std::atomic<size_t> live_columns_{0};

  std::vector<SharedColumn> cols_;
  std::vector<Keyed> keys_;  // by column
  size_t rows_ = 0;
  // Working space of a text column's ranking (two row numbers a text), given back when its keys
  // are made: a big result's would stand beside whatever the program builds next (another result,
  // its copy). A large one lies on large pages, so that making it again costs a fault per 2 MiB.
  BulkVector<uint32_t> work_a_, work_b_;
};

}  // namespace kyx::data
