/*
 * Turns fractions reported by worker threads into row counts told on the UI thread. Each fraction
 * is posted to the anchor's event loop and lands in State::tell, which opens the storing phase if
 * needed and drops counts that would repeat or go back. A repeating timer feeds tell with
 * estimates in between. Posted reports and the timer hold State weakly, so those that arrive after
 * the relay is gone do nothing.
 */
#include "core/sync/store_progress_relay.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"

namespace ombrix {

StoreProgressRelay::StoreProgressRelay(int steps, QObject* anchor, std::weak_ptr<bool> alive,
                                       Callbacks callbacks, std::function<int64_t()> rowsStaged,
                                       std::string label, std::chrono::milliseconds interval,
                                       Clock* clock)
    : state_(std::make_shared<State>()) {
  state_->callbacks = std::move(callbacks);
  state_->rowsStaged = std::move(rowsStaged);
  state_->label = std::move(label);
  std::weak_ptr<State> weak = state_;
  progress_ = std::make_shared<db::WorkProgress>(
      steps, 1,
      [anchor, alive = std::move(alive), weak](double fraction) {
        QMetaObject::invokeMethod(
            anchor,
            [alive, weak, fraction] {
              if (!alive.lock()) return;
              if (auto state = weak.lock()) state->tell(fraction);
            },
            Qt::QueuedConnection);
      },
      interval);
  // With no interval every stretch of work is told as it happens.
  if (interval.count() <= 0) return;
  Clock& time = clock ? *clock : Clock::system();
  std::weak_ptr<db::WorkProgress> plan = progress_;
  estimating_ = time.schedule(
      interval,
      [&time, weak, plan] {
        auto state = weak.lock();
        auto progress = plan.lock();
        // Not before the work's own first report has ended the parse.
        if (!state || !progress || !state->storing || state->closed) return;
        state->tell(progress->estimateAt(time.monotonic()));
      },
      true);
}

StoreProgressRelay::~StoreProgressRelay() = default;

void StoreProgressRelay::State::startStoring(int64_t parsedRows) {
  if (storing) return;
  storing = true;
  if (callbacks.onParsed) callbacks.onParsed(parsedRows, label);
  if (callbacks.onStoringStarted) callbacks.onStoringStarted();
}

void StoreProgressRelay::State::tell(double fraction) {
  if (closed) return;
  if (!storing) startStoring(rowsStaged ? rowsStaged() : 0);
  const int64_t total = rows > 0 ? rows : (rowsStaged ? rowsStaged() : 0);
  if (total <= 0) return;
  // With 300 rows, 0.5 tells 150; a later 0.4 gives 120, is raised back to 150 and so is not told
  // again. The first report passes even at 0.
  const int64_t stored =
      std::min(total, std::max(told, static_cast<int64_t>(std::floor(fraction * double(total)))));
  if (stored <= told && toldAny) return;
  told = stored;
  toldAny = true;
  if (callbacks.onStored) callbacks.onStored(stored, total);
}

void StoreProgressRelay::stagingFinished(int64_t rows) {
  state_->rows = rows;
  // Earlier reports were measured against a staged count that could still change; told must not
  // exceed the final total.
  state_->told = std::min(state_->told, rows);
  state_->startStoring(rows);
  progress_->setRowsPerStep(rows);
}

void StoreProgressRelay::finished() {
  // Tells the full total before closing, since tell does nothing once closed.
  state_->tell(1.0);
  close();
}

void StoreProgressRelay::close() {
  state_->closed = true;
  estimating_.reset();
}

}  // namespace ombrix
