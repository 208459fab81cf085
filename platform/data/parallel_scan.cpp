#include "platform/data/parallel_scan.h"

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/data/sqlite_connection.h"
#include "platform/host/threads.h"

namespace kyx::data {

namespace {

constexpr int kBlockRows = 1024;
// Blocks read ahead of the caller per range: enough to keep the readers busy while the caller
// works on one, few enough that the rows in hand stay a few megabytes.
constexpr int kBlocksPerRange = 4;

struct Block {
  std::vector<Value> cells;  // row by row
  int rows = 0;
};

struct BlockRow final : Row {
  const Value* cells = nullptr;
  int columns = 0;
  const Value& Field(int ordinal) const override {
    static const Value kNull;
    return ordinal >= 0 && ordinal < columns ? cells[ordinal] : kNull;
  }
};

// One range with its connection and its read.
struct Reader {
  SqliteConnection cn;
  std::unique_ptr<Statement> read;
  std::thread thread;
  bool done = false;  // under the exchange's lock
  Status status;
};

// The blocks passed between the readers and the caller.
class Exchange {
 public:
  explicit Exchange(int columns, size_t most) : columns_(columns), most_(most) {}

  // An empty block for a reader; nullptr once the pass is stopped.
  std::unique_ptr<Block> Empty() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return stop_ || !free_.empty() || made_ < most_; });
    if (stop_) return nullptr;
    if (free_.empty()) {
      ++made_;
      auto b = std::make_unique<Block>();
      b->cells.resize(static_cast<size_t>(kBlockRows) * static_cast<size_t>(columns_));
      return b;
    }
    auto b = std::move(free_.back());
    free_.pop_back();
    return b;
  }

  void Full(std::unique_ptr<Block> b) {
    {
      std::lock_guard lock(m_);
      ready_.push_back(std::move(b));
    }
    cv_.notify_all();
  }

  void Finished(Reader& r, Status s) {
    {
      std::lock_guard lock(m_);
      r.status = std::move(s);
      r.done = true;
    }
    cv_.notify_all();
  }

  // The next block read; nullptr when every reader is done and every block taken, or at once
  // (when `wait` is false) when none is ready. While it waits, `waiting` is called every 40 ms.
  std::unique_ptr<Block> Next(const std::vector<std::unique_ptr<Reader>>& readers, bool wait,
                              const std::function<void()>& waiting) {
    std::unique_lock lock(m_);
    const auto all_done = [&] {
      return std::all_of(readers.begin(), readers.end(),
                         [](const auto& r) { return r->done || !r->thread.joinable(); });
    };
    const auto ready = [&] { return !ready_.empty() || all_done(); };
    while (wait && !cv_.wait_for(lock, std::chrono::milliseconds(40), ready)) {
      if (!waiting) continue;
      lock.unlock();
      waiting();
      lock.lock();
    }
    if (ready_.empty()) return nullptr;
    auto b = std::move(ready_.front());
    ready_.pop_front();
    return b;
  }

  void Give_Back(std::unique_ptr<Block> b) {
    {
      std::lock_guard lock(m_);
      b->rows = 0;
      free_.push_back(std::move(b));
    }
    cv_.notify_all();
  }

  void Stop() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  const int columns_;
  const size_t most_;
  size_t made_ = 0;
  bool stop_ = false;
  std::deque<std::unique_ptr<Block>> ready_;
  std::vector<std::unique_ptr<Block>> free_;
};

// Reads up to a block of rows of `r` into `b`; false at the range's end or on an error (in
// `r.status`).
bool Read_Block(Reader& r, int columns, Block& b) {
  bool have = false;
  while (b.rows < kBlockRows) {
    if (!(r.status = r.read->Step(&have)).ok() || !have) return false;
    Value* row = &b.cells[static_cast<size_t>(b.rows) * static_cast<size_t>(columns)];
    for (int c = 0; c < columns; ++c) r.read->Read(c, &row[c]);
    ++b.rows;
  }
  return true;
}

// A reader's thread: its range a block at a time, until its end, an error or the pass's stop.
void Read_Range(Reader& r, int columns, Exchange& x) {
  while (true) {
    std::unique_ptr<Block> b = x.Empty();
    if (!b) break;
    const bool more = Read_Block(r, columns, *b);
    if (b->rows > 0) x.Full(std::move(b));
    else x.Give_Back(std::move(b));
    if (!more) break;
  }
  r.read->Reset();
  x.Finished(r, r.status);
}

// A connection and a read for each range; false when any cannot be had.
bool Set_Up(const ScanQuery& q, const std::vector<RowIdRange>& ranges, std::vector<std::unique_ptr<Reader>>* out) {
  out->clear();
  for (const RowIdRange& range : ranges) {
    auto r = std::make_unique<Reader>();
    if (!r->cn.OpenReader(q.path, 1024).ok()) return false;
    const std::string sql = "SELECT " + q.columns + " FROM " + q.table + (range.dense ? " NOT INDEXED" : "") +
                            " WHERE (" + q.where + ") AND rowid BETWEEN ?1 AND ?2";
    if (!r->cn.Prepare(sql, &r->read).ok() || !r->read->Bind(1, Value(range.low)).ok() ||
        !r->read->Bind(2, Value(range.high)).ok())
      return false;
    out->push_back(std::move(r));
  }
  return !out->empty();
}

}  // namespace

std::vector<RowIdRange> SplitRowIds(std::vector<int64_t> ids, int parts) {
  std::vector<RowIdRange> ranges;
  if (ids.empty() || parts < 1) return ranges;
  const size_t n = ids.size();
  parts = static_cast<int>(std::min<size_t>(static_cast<size_t>(parts), n));
  // The ids at every part's start, each found in what is left after the one before.
  size_t from = 0;
  for (int i = 0; i < parts; ++i) {
    const size_t to = n * static_cast<size_t>(i + 1) / static_cast<size_t>(parts);
    std::nth_element(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(from),
                     ids.end());
    const int64_t low = ids[from];
    int64_t high = low;
    if (to < n) {
      std::nth_element(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(to),
                       ids.end());
      high = ids[to] - 1;
    } else {
      high = *std::max_element(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.end());
    }
    // The ids held: to - from, in a span of high - low + 1 (counted in unsigned 64 bits: ids
    // run from below 0 up to 2^63 - 1).
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    ranges.push_back({low, high, span != 0 && (to - from) * 2 >= span});
    from = to;
  }
  return ranges;
}

namespace {

// Runs `step` on a thread of its own, calling `waiting` every 40 ms until it ends (here, without
// the calls, when no thread can be had).
template <typename Step>
void Beside(Step&& step, const std::function<void()>& waiting) {
  std::promise<void> done;
  std::future<void> end = done.get_future();
  std::thread t;
  if (!host::StartThread(t, [&] {
        step();
        done.set_value();
      })) {
    step();
    return;
  }
  while (end.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
    if (waiting) waiting();
  t.join();
}

}  // namespace

Status ScanRowIds(const ScanQuery& query, const std::vector<int64_t>& ids, int parts,
                  const std::function<bool(const Row&)>& each, const std::function<void()>& waiting, bool* started) {
  *started = false;
  // The split of the ids (a copy of them all) and the readers' connections beside the caller's
  // events: with the database busy elsewhere, opening a connection waits for its lock.
  std::vector<std::unique_ptr<Reader>> readers;
  bool set_up = false;
  Beside([&] { set_up = Set_Up(query, SplitRowIds(ids, parts), &readers); }, waiting);
  if (!set_up) return Status::Error(kNotSupported, "The rows cannot be read apart");
  const int columns = readers.front()->read->ColumnCount();
  Exchange x(columns, readers.size() * kBlocksPerRange);
  *started = true;
  // Ranges whose thread the system refused are read here.
  std::vector<Reader*> own;
  for (auto& r : readers) {
    Reader* p = r.get();
    if (!host::StartThread(p->thread, [p, columns, &x] { Read_Range(*p, columns, x); })) own.push_back(p);
  }
  BlockRow row;
  row.columns = columns;
  bool go_on = true;
  const auto give = [&](const Block& b) {
    for (int i = 0; i < b.rows && go_on; ++i) {
      row.cells = &b.cells[static_cast<size_t>(i) * static_cast<size_t>(columns)];
      go_on = each(row);
    }
  };
  Status failed;
  Block mine;
  mine.cells.resize(static_cast<size_t>(kBlockRows) * static_cast<size_t>(columns));
  while (go_on) {
    if (std::unique_ptr<Block> b = x.Next(readers, own.empty(), waiting)) {
      give(*b);
      x.Give_Back(std::move(b));
      continue;
    }
    if (own.empty()) break;
    Reader& r = *own.back();
    mine.rows = 0;
    const bool more = Read_Block(r, columns, mine);
    give(mine);
    if (!more) {
      r.read->Reset();
      if (!r.status.ok() && failed.ok()) failed = r.status;
      own.pop_back();
    }
    if (!failed.ok()) break;
  }
  x.Stop();
  for (auto& r : readers) {
    if (r->thread.joinable()) r->thread.join();
    if (!r->status.ok() && failed.ok()) failed = r->status;
  }
  return failed;
}

}  // namespace kyx::data
