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

WorkProgress::WorkProgress(int steps, int64_t rowsPerStep, Report report,
                           std::chrono::milliseconds interval)
    : steps_(std::max(steps, 1)),
      rowsPerStep_(std::max<int64_t>(rowsPerStep, 1)),
      report_(std::move(report)),
      interval_(interval) {}

double WorkProgress::fraction() const {
  return std::clamp((done_ + stepShare_) / steps_, 0.0, 1.0);
}

void WorkProgress::stepDone() {
  if (done_ < steps_) ++done_;
  stepShare_ = 0;
  stepWork_ = 0;
  stepCounted_ = false;
  countedFrom_ = 0;
  rows_ = 0;
  rowsTotal_ = 0;
  slice_ = 0;
  tell(true);
}

void WorkProgress::rowsDone(int64_t done, int64_t total) {
  if (!stepCounted_) {
    // The rows take the step from where the estimate of its first
    // statements left it.
    stepCounted_ = true;
    countedFrom_ = stepShare_;
  }
  if (total <= 0) return;
  done = std::clamp<int64_t>(done, 0, total);
  if (done > rows_) {
    slice_ = done - rows_;
    rows_ = done;
  }
  rowsTotal_ = total;
  stepWork_ = 0;
  setCountedShare(double(rows_));
}

void WorkProgress::setCountedShare(double rows) {
  const double share =
      countedFrom_ + (1.0 - countedFrom_) * std::min(1.0, rows / double(rowsTotal_));
  stepShare_ = std::max(stepShare_, std::min(kOpenStepShare, share));
  tell(false);
}

void WorkProgress::addWork(int64_t instructions) {
  stepWork_ += instructions;
  if (stepCounted_) {
    // Within the next slice, sized as the last one: never past it.
    if (rowsTotal_ <= 0 || slice_ <= 0) return;
    const double expected = double(kInstructionsPerRow) * double(slice_);
    setCountedShare(double(rows_) + double(slice_) * kOpenStepShare *
                                        (1.0 - std::exp(-double(stepWork_) / expected)));
    return;
  }
  const double expected = double(kInstructionsPerRow) * double(rowsPerStep_);
  const double share = std::min(kOpenStepShare, 1.0 - std::exp(-double(stepWork_) / expected));
  stepShare_ = std::max(stepShare_, share);
  tell(false);
}

void WorkProgress::tell(bool stepEnded) {
  if (!report_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!stepEnded && lastTold_ && now - *lastTold_ < interval_) return;
  const double f = std::max(told_, fraction());
  if (f <= told_ && lastTold_) return;
  told_ = f;
  lastTold_ = now;
  report_(f);
}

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
