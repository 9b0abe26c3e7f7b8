#pragma once
// Holding back the database notifications of a work area while code moves its record pointer on
// a dialog's behalf, counted in the public cBegleit (one element per work area, set up by the case
// window). Suspensions are counted: resuming undoes this holder's own suspension only.
namespace sv::cases {

class NotifySuspension {
 public:
  explicit NotifySuspension(int area);
  ~NotifySuspension() { resume(); }
  NotifySuspension(const NotifySuspension&) = delete;
  NotifySuspension& operator=(const NotifySuspension&) = delete;
  // Resumes now (once; the destructor then does nothing).
  void resume();

 private:
  int area_;
  bool held_ = true;
};

// Adds delta to cBegleit[area] when cBegleit is an array that has that element.
void countSuspension(int area, int delta);

}  // namespace sv::cases
