#pragma once
// Reading ahead: a long read from a source that answers slowly (a database across the network)
// runs on a thread of its own, a few blocks ahead of the window's thread, which stores each block
// as it comes. The two then take about as long as the slower of them, instead of their sum.
//
//   host::ReadAhead<Blocco> lettore([&](Blocco& b) { ... fill b from the recordset ...; return righe > 0; });
//   Blocco b;
//   while (lettore.Next(b)) { ... store b's rows, letting the window's events run ... }
//   lettore.Stop();   // before the recordset is closed or its status read
//
// While the reader runs, nothing else may touch what `read` works on (the recordset and its
// connection): the long work's scope keeps the user away from it. Without a thread to be had the
// reads run in Next, on the caller's thread, one block at a time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/host/host.h"
#include "platform/host/threads.h"

namespace kyx::host {

template <typename Block>
class ReadAhead {
 public:
  // `read` fills the block it is given (a block handed back by Next, whose room it may reuse) and
  // says whether the block holds anything: false at the end of the rows, or when the read failed
  // (the caller keeps the reason where `read` put it). `ahead`: blocks read and not yet taken.
  explicit ReadAhead(std::function<bool(Block&)> read, std::size_t ahead = 2)
      : read_(std::move(read)), ahead_(ahead < 1 ? 1 : ahead) {
    threaded_ = StartThread(thread_, [this] { Run(); });
  }
  ~ReadAhead() { Stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next block, into `block` (whose old contents go back to the reader); false at the end,
  // and after Stop.
  // While it waits for the reader the window's events run every 40 ms.
  bool Next(Block& block) {
    if (!threaded_) return !stop_ && read_(block);
    std::unique_lock<std::mutex> lock(m_);
    if (stop_) return false;
    while (full_.empty() && !end_) {
      if (cv_.wait_for(lock, std::chrono::milliseconds(40)) == std::cv_status::timeout) {
        lock.unlock();
        DoEvents();
        lock.lock();
      }
    }
    if (full_.empty()) return false;
    Block next = std::move(full_.front());
    full_.pop_front();
    free_.push_back(std::move(block));
    block = std::move(next);
    cv_.notify_all();
    return true;
  }

  // The reader ends after the block it is reading, and is waited for: from then on (as once Next
  // gave false) what `read` worked on is the caller's alone again.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      Block b;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return stop_ || full_.size() < ahead_; });
        if (stop_) break;
        if (!free_.empty()) {
          b = std::move(free_.front());
          free_.pop_front();
        }
      }
      const bool more = read_(b);
      std::lock_guard<std::mutex> lock(m_);
      if (!more) break;
      full_.push_back(std::move(b));
      cv_.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_);
    end_ = true;
    cv_.notify_all();
  }

  std::function<bool(Block&)> read_;
  const std::size_t ahead_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Block> full_, free_;  // read and not yet taken; handed back, to be filled again
  bool end_ = false, stop_ = false;
  bool threaded_ = false;
  std::thread thread_;
};

}  // namespace kyx::host
