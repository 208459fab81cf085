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
  Status status;  // under the exchange's lock once the thread has started
};

// For tests: what a reader runs inside the exchange's lock as it hands a block over.
std::function<void()> hold_in_lock;

// The blocks passed between the readers and the caller. The readers take the lock for a few
// steps at a time, and never to allocate a block (fresh memory may wait for the system's own
// locks or for pages, the longer the busier the machine). The caller's thread runs the window's
// events meanwhile: it never waits on the lock itself, since a reader that lost its processor
// while holding it would hold the window with it; it tries the lock, and between tries calls
// `waiting` every 40 ms. For a block it waits on a bell of its own, which the readers ring.
class Exchange {
 public:
  Exchange(int columns, size_t most, const std::function<void()>& waiting)
      : columns_(columns), most_(most), waiting_(waiting), last_wait_(std::chrono::steady_clock::now()) {}

  // ---- The readers' side ----

  // An empty block for a reader; nullptr once the pass is stopped.
  std::unique_ptr<Block> Empty() {
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return stop_ || !free_.empty() || made_ < most_; });
      if (stop_) return nullptr;
      if (!free_.empty()) {
        auto b = std::move(free_.back());
        free_.pop_back();
        return b;
      }
      ++made_;
    }
    auto b = std::make_unique<Block>();
    b->cells.resize(static_cast<size_t>(kScanBlockRows) * static_cast<size_t>(columns_));
    return b;
  }

  void Full(std::unique_ptr<Block> b) {
    {
      std::lock_guard lock(m_);
      ready_.push_back(std::move(b));
      if (hold_in_lock) hold_in_lock();
    }
    Ring();
  }

  // A block read empty goes back without the caller.
  void Unused(std::unique_ptr<Block> b) {
    {
      std::lock_guard lock(m_);
      free_.push_back(std::move(b));
    }
    cv_.notify_one();
  }

  void Finished(Reader& r, Status s) {
    {
      std::lock_guard lock(m_);
      r.status = std::move(s);
      ++finished_;
    }
    Ring();
  }

  // ---- The caller's side: no wait on the lock ----

  // The next block read; nullptr when the `started` readers are all done and every block taken,
  // or at once (when `wait` is false) when none is ready.
  std::unique_ptr<Block> Next(size_t started, bool wait) {
    while (true) {
      {
        std::unique_lock lock = Take();
        if (!ready_.empty()) {
          auto b = std::move(ready_.front());
          ready_.pop_front();
          return b;
        }
        if (!wait || finished_ >= started) return nullptr;
      }
      Listen();
    }
  }

  void Give_Back(std::unique_ptr<Block> b) {
    b->rows = 0;
    {
      std::unique_lock lock = Take();
      free_.push_back(std::move(b));
    }
    // One block for one reader: waking them all would send the others back to sleep, each a
    // wait for a processor on a busy machine.
    cv_.notify_one();
  }

  // Stops the readers at their next block and waits until the `started` ones are done (their
  // threads then end at once).
  void Stop(size_t started) {
    {
      std::unique_lock lock = Take();
      stop_ = true;
    }
    cv_.notify_all();
    while (true) {
      {
        std::unique_lock lock = Take();
        if (finished_ >= started) return;
      }
      Listen();
    }
  }

 private:
  // The caller's wait: `waiting` once 40 ms have passed since it last ran.
  void Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_wait_ < std::chrono::milliseconds(40)) return;
    last_wait_ = now;
    if (waiting_) waiting_();
  }

  // The lock for the caller's thread, tried every fifth of a millisecond.
  std::unique_lock<std::mutex> Take() {
    std::unique_lock lock(m_, std::try_to_lock);
    while (!lock.owns_lock()) {
      Due();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      (void)lock.try_lock();
    }
    return lock;
  }

  // The caller waits for the bell (a block or a reader done) up to 10 ms.
  void Listen() {
    {
      std::unique_lock lock(bell_m_);
      bell_cv_.wait_for(lock, std::chrono::milliseconds(10), [&] { return rung_ != heard_; });
      heard_ = rung_;
    }
    Due();
  }

  void Ring() {
    {
      std::lock_guard lock(bell_m_);
      ++rung_;
    }
    bell_cv_.notify_one();
  }

  std::mutex m_;
  std::condition_variable cv_;  // the readers wait for an empty block
  const int columns_;
  const size_t most_;
  size_t made_ = 0;
  size_t finished_ = 0;
  bool stop_ = false;
  std::deque<std::unique_ptr<Block>> ready_;
  std::vector<std::unique_ptr<Block>> free_;
  // The bell: held by a reader only to count a ring.
  std::mutex bell_m_;
  std::condition_variable bell_cv_;
  uint64_t rung_ = 0, heard_ = 0;
  const std::function<void()>& waiting_;
  std::chrono::steady_clock::time_point last_wait_;
};

// Reads up to a block of rows of `r` into `b`; false at the range's end or on an error (in
// `r.status`).
bool Read_Block(Reader& r, int columns, Block& b) {
  bool have = false;
  while (b.rows < kScanBlockRows) {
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
    else x.Unused(std::move(b));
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

void SetReaderHoldForTest(std::function<void()> hold) { hold_in_lock = std::move(hold); }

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
  Exchange x(columns, readers.size() * kScanBlocksPerRange, waiting);
  *started = true;
  // Ranges whose thread the system refused are read here.
  std::vector<Reader*> own;
  size_t threads = 0;
  for (auto& r : readers) {
    Reader* p = r.get();
    if (host::StartThread(p->thread, [p, columns, &x] { Read_Range(*p, columns, x); })) ++threads;
    else own.push_back(p);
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
  mine.cells.resize(static_cast<size_t>(kScanBlockRows) * static_cast<size_t>(columns));
  while (go_on) {
    if (std::unique_ptr<Block> b = x.Next(threads, own.empty())) {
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
  // The readers are waited for as blocks are: their threads end once they are done.
  x.Stop(threads);
  for (auto& r : readers) {
    if (r->thread.joinable()) r->thread.join();
    if (!r->status.ok() && failed.ok()) failed = r->status;
  }
  return failed;
}

}  // namespace kyx::data
