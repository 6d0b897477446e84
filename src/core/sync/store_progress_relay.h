#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/local/db/work_progress.h"

class QObject;

namespace ombrix {

class Clock;
class ClockTimer;

// Carries a streamed write's storing progress to the UI thread: the scratch
// file's finish, then the publication's steps, as one plan of steps told by
// `progress()` on the threads that do them. Each report arrives on the UI
// thread as the rows stored so far out of the catalogue's rows (the plan's
// share of them). The first one ends the parse: the parse is told all the
// rows staged, then the storing starts. Counts never go back, and nothing is
// told once closed. Once the storing has started, the relay also asks the
// plan every `interval` on `clock` how far its current step has come by time
// (WorkProgress::estimateAt), so that a step whose work tells nothing for a
// while (an index's sort, a commit's writes) still moves the count on.
//
// Thread affinity: made, fed and closed on the UI thread; `progress()` is
// used by one worker at a time.
class StoreProgressRelay {
 public:
  struct Callbacks {
    std::function<void(int64_t rows, const std::string& label)> onParsed;
    std::function<void()> onStoringStarted;
    std::function<void(int64_t stored, int64_t total)> onStored;
  };

  // `anchor` is the UI thread's object that reports are posted to;
  // `alive` tells whether whatever the callbacks reach still lives.
  // `rowsStaged` reads the rows staged so far (from any thread); `label` is
  // the parse's last list.
  StoreProgressRelay(int steps, QObject* anchor, std::weak_ptr<bool> alive, Callbacks callbacks,
                     std::function<int64_t()> rowsStaged, std::string label,
                     std::chrono::milliseconds interval = db::WorkProgress::kDefaultInterval,
                     Clock* clock = nullptr);
  ~StoreProgressRelay();
  StoreProgressRelay(const StoreProgressRelay&) = delete;
  StoreProgressRelay& operator=(const StoreProgressRelay&) = delete;

  const std::shared_ptr<db::WorkProgress>& progress() const { return progress_; }

  // The staging ended with `rows` items: the parse ends and the storing
  // starts now, unless a report did already; the later steps are sized by
  // `rows`.
  void stagingFinished(int64_t rows);
  // The storing is done: all its rows are told now, nothing more after.
  void finished();
  // Nothing more is told.
  void close();

 private:
  struct State {
    Callbacks callbacks;
    std::function<int64_t()> rowsStaged;
    std::string label;
    bool storing = false;
    bool closed = false;
    int64_t rows = 0;  // the catalogue's rows, once staged
    int64_t told = 0;
    bool toldAny = false;
    // The parse's end and the storing's start, once.
    void startStoring(int64_t parsedRows);
    void tell(double fraction);
  };

  std::shared_ptr<State> state_;
  std::shared_ptr<db::WorkProgress> progress_;
  std::unique_ptr<ClockTimer> estimating_;  // none when `interval` is zero
};

}  // namespace ombrix
