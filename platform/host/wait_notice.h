#pragma once
// What a wait is waiting for, in the status bar's "Stato" panel, with the seconds waited so far:
// the text is written when the second changes, and the text the panel showed before comes back
// when the wait ends, however it ends.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/host/host.h"

namespace kyx::host {

class WaitNotice {
 public:
  // `text` makes the panel's text for the seconds waited.
  explicit WaitNotice(std::function<std::string(int64_t seconds)> text) : text_(std::move(text)) {}
  ~WaitNotice() {
    if (shown_) host().SetPanel("Stato", before_);
  }
  WaitNotice(const WaitNotice&) = delete;
  WaitNotice& operator=(const WaitNotice&) = delete;

  void Show(int64_t seconds) {
    if (shown_ && seconds == seconds_) return;
    if (!shown_) before_ = host().Panel("Stato");
    shown_ = true;
    seconds_ = seconds;
    host().SetPanel("Stato", text_(seconds));
  }

 private:
  std::function<std::string(int64_t)> text_;
  bool shown_ = false;
  int64_t seconds_ = -1;
  std::string before_;
};

}  // namespace kyx::host
