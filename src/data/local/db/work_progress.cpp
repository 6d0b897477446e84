/*
 * Turns finished steps, counted rows and SQLite's instruction counts into one fraction from 0 to
 * 1, told through a callback. Watch has SQLite call addWork while statements run; rowsDone
 * replaces that guess with real counts, and stepDone closes the step and clears its state. The
 * progress state is guarded by mutex_, and the callback runs after the lock is released.
 * estimateAt keeps a separate figure for callers that poll, which also moves with time when no
 * work is told.
 */
#include "data/local/db/work_progress.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "data/local/db/connection.h"

namespace ombrix::db {

namespace {

// A step's share before `stepDone`: never quite its end.
constexpr double kOpenStepShare = 0.99;

}  // namespace

// Steps and rows per step are raised to at least 1 because both end up in divisors.
WorkProgress::WorkProgress(int steps, int64_t rowsPerStep, Report report,
                           std::chrono::milliseconds interval)
    : steps_(std::max(steps, 1)),
      rowsPerStep_(std::max<int64_t>(rowsPerStep, 1)),
      report_(std::move(report)),
      interval_(interval) {}

double WorkProgress::fraction() const {
  const std::lock_guard lock(mutex_);
  return fractionLocked();
}

// The caller must hold mutex_. With 2 of 4 steps done and a step share of 0.5, this gives 2.5 / 4
// = 0.625.
double WorkProgress::fractionLocked() const {
  return std::clamp((done_ + stepShare_) / steps_, 0.0, 1.0);
}

int WorkProgress::stepsDone() const {
  const std::lock_guard lock(mutex_);
  return done_;
}

void WorkProgress::setRowsPerStep(int64_t rows) {
  const std::lock_guard lock(mutex_);
  rowsPerStep_ = rows > 0 ? rows : 1;
}

void WorkProgress::stepDone() {
  std::optional<double> value;
  {
    const std::lock_guard lock(mutex_);
    if (done_ < steps_) ++done_;
    stepShare_ = 0;
    stepWork_ = 0;
    stepCounted_ = false;
    countedFrom_ = 0;
    rows_ = 0;
    rowsTotal_ = 0;
    slice_ = 0;
    value = tell(true);
  }
  // Outside the lock, so the callback can itself call fraction() or stepsDone().
  report(value);
}

void WorkProgress::rowsDone(int64_t done, int64_t total) {
  std::optional<double> value;
  {
    const std::lock_guard lock(mutex_);
    if (!stepCounted_) {
      // The rows take the step from where the estimate of its first
      // statements left it.
      stepCounted_ = true;
      countedFrom_ = stepShare_;
    }
    // The step is already marked as counted here, so addWork stops guessing until rows arrive with
    // a positive total.
    if (total <= 0) return;
    done = std::clamp<int64_t>(done, 0, total);
    // A repeated or lower count leaves rows_ and slice_ as they are. Going from 20 to 50 makes the
    // slice 30, which addWork takes as the size of the next one.
    if (done > rows_) {
      slice_ = done - rows_;
      rows_ = done;
    }
    rowsTotal_ = total;
    stepWork_ = 0;
    value = setCountedShare(double(rows_));
  }
  report(value);
}

std::optional<double> WorkProgress::setCountedShare(double rows) {
  // Rows fill what the estimate left open: from 0.2, 50 of 100 rows give 0.2 + 0.8 * 0.5 = 0.6.
  const double share =
      countedFrom_ + (1.0 - countedFrom_) * std::min(1.0, rows / double(rowsTotal_));
  stepShare_ = std::max(stepShare_, std::min(kOpenStepShare, share));
  return tell(false);
}

void WorkProgress::addWork(int64_t instructions) {
  std::optional<double> value;
  {
    const std::lock_guard lock(mutex_);
    stepWork_ += instructions;
    if (stepCounted_) {
      // Within the next slice, sized as the last one: never past it.
      if (rowsTotal_ <= 0 || slice_ <= 0) return;
      const double expected = double(kInstructionsPerRow) * double(slice_);
      value = setCountedShare(double(rows_) + double(slice_) * kOpenStepShare *
                                                  (1.0 - std::exp(-double(stepWork_) / expected)));
    } else {
      const double expected = double(kInstructionsPerRow) * double(rowsPerStep_);
      // The curve flattens as work grows, so a row guess that is too low slows the progress
      // instead of overrunning the step: work equal to the expected amount gives 1 - 1/e, about
      // 0.63.
      const double share = std::min(kOpenStepShare, 1.0 - std::exp(-double(stepWork_) / expected));
      stepShare_ = std::max(stepShare_, share);
      value = tell(false);
    }
  }
  report(value);
}

double WorkProgress::estimateAt(std::chrono::steady_clock::time_point now) {
  using Seconds = std::chrono::duration<double>;
  const std::lock_guard lock(mutex_);
  if (!estimate_) {
    estimate_.emplace();
    estimate_->firstAsked = now;
    estimate_->stepsBefore = done_;
  }
  Estimate& e = *estimate_;
  if (e.step != done_) {
    // A new step: from what its work told so far.
    e.step = done_;
    e.stepSeen = now;
    e.movedFrom = now;
    e.movedFromShare = e.share = stepShare_;
  } else if (stepShare_ > e.share) {
    // The work told more than the time did: on from there.
    e.movedFrom = now;
    e.movedFromShare = e.share = stepShare_;
  } else if (done_ < steps_) {
    // Steps finished since the first call set the pace: 2 steps in 10 s make 5 s expected. Until
    // one has finished, kFirstStepEstimate is used. The floor of 0.001 keeps the division below
    // from becoming 0 / 0.
    const int timed = done_ - e.stepsBefore;
    const double expected =
        std::max(0.001, timed > 0 ? Seconds(e.stepSeen - e.firstAsked).count() / timed
                                  : Seconds(kFirstStepEstimate).count());
    const double elapsed = std::max(0.0, Seconds(now - e.movedFrom).count());
    // Starts at movedFromShare and has closed half the gap to 0.99 once elapsed equals expected:
    // from 0, with 10 s expected, 10 s give 0.99 - 0.99 * 10 / 20 = 0.495.
    const double share =
        kOpenStepShare - (kOpenStepShare - e.movedFromShare) * expected / (expected + elapsed);
    e.share = std::max(e.share, share);
  }
  e.fraction = std::max(e.fraction, std::clamp((done_ + e.share) / steps_, 0.0, 1.0));
  return e.fraction;
}

// Runs under the caller's lock and records the value as told before it is delivered. A step's end
// skips the interval but still needs a higher fraction than the last one told; the first value
// passes either way.
std::optional<double> WorkProgress::tell(bool stepEnded) {
  if (!report_) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (!stepEnded && lastTold_ && now - *lastTold_ < interval_) return std::nullopt;
  const double f = std::max(told_, fractionLocked());
  if (f <= told_ && lastTold_) return std::nullopt;
  told_ = f;
  lastTold_ = now;
  return f;
}

void WorkProgress::report(std::optional<double> value) {
  if (value) report_(*value);
}

// SQLite holds one progress handler per connection, so with a null progress nothing is installed
// and the destructor leaves an existing handler in place.
WorkProgress::Watch::Watch(Connection& connection, WorkProgress* progress)
    : connection_(connection), installed_(progress != nullptr) {
  watch(connection_, progress);
}

WorkProgress::Watch::~Watch() {
  if (installed_) unwatch(connection_);
}

void WorkProgress::unwatch(Connection& connection) {
  sqlite3_progress_handler(connection.handle(), 0, nullptr, nullptr);
}

void WorkProgress::watch(Connection& connection, WorkProgress* progress) {
  if (progress == nullptr) return;
  constexpr int kInstructionsPerCall = Watch::kInstructionsPerCall;
  // SQLite keeps the raw progress pointer, so the object must live until the handler is removed or
  // replaced.
  sqlite3_progress_handler(
      connection.handle(), kInstructionsPerCall,
      [](void* p) {
        // Nothing may leave SQLite's callback; a lost report costs nothing.
        try {
          static_cast<WorkProgress*>(p)->addWork(kInstructionsPerCall);
        } catch (...) {
        }
        return 0;  // never interrupts
      },
      progress);
}

}  // namespace ombrix::db
