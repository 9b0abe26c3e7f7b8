#pragma once
// What a search list does around its pick list: the caller's area, record and focus remembered,
// the notifications of the caller's area and of the list's held back while the list runs (the
// list's moves are nobody's business but the list's), and the list's area selected; finish() gives
// it all back.
#include <cstdint>

#include "cases/suspension.h"
#include "rt/ui/window.h"
#include "rt/value/value.h"

namespace rt::db {
class WorkArea;
}

namespace sv::cases {

class SearchListFrame {
 public:
  explicit SearchListFrame(int listArea);
  ~SearchListFrame() { finish(false); }
  SearchListFrame(const SearchListFrame&) = delete;
  SearchListFrame& operator=(const SearchListFrame&) = delete;
  // Once: the list's notifications back and its filter cleared; the caller's area selected with its
  // notifications, its record put back when the pick was cancelled, and read again; the focus back.
  void finish(bool cancelled);

 private:
  int areaBefore_;
  std::uint32_t recBefore_ = 0;
  rt::ui::WindowPtr focusBefore_;
  NotifySuspension callerQuiet_;
  int listArea_;
  NotifySuspension listQuiet_;
  bool finished_ = false;
};

// Seeks key (a soft seek) in the first order of wa, which keeps its own order on the record found.
void seekInFirstOrder(rt::db::WorkArea& wa, const rt::Value& key);

}  // namespace sv::cases
