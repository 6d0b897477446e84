/*
 * Keeps at most one player entry and moves it between full screen, minimised and gone. Opens run
 * one after another along openChain_, each closing the shown player through closeCurrent() before
 * its factory makes the next. Other calls can run while a coroutine here is suspended, so after an
 * await the code compares generation_ (was it superseded by an open, close or discard) or entryId_
 * (is it still the same player). A close ends in dismiss(), which drops the entry, its callbacks
 * and the launch's pending onPresented_.
 */
#include "core/player/persistent_player_presentation.h"

#include <algorithm>

#include <QTimer>

#include "base/async/async.h"

namespace ombrix {

namespace {

// Completes once the events queued now have been handled: opens asked for
// together settle before either runs.
QCoro::Task<void> nextTurnOfTheEventLoop() {
  auto turn = std::make_shared<SharedCompletion>();
  QTimer::singleShot(0, [turn] { turn->complete(); });
  auto waiting = turn->wait();
  co_await std::move(waiting);
}

}  // namespace

PersistentPlayerPresentation::PersistentPlayerPresentation(QObject* parent) : QObject(parent) {}

PersistentPlayerPresentation::~PersistentPlayerPresentation() = default;

PersistentPlayerPresentation& PersistentPlayerPresentation::instance() {
  // Created on first use and not deleted here, so it takes no part in static destruction at exit.
  static auto* presentation = new PersistentPlayerPresentation();
  return *presentation;
}

void PersistentPlayerPresentation::setSourceAccess(
    std::function<bool(const std::string&)> canUse,
    std::function<void(const std::string&)> notifyBlocked) {
  canUse_ = std::move(canUse);
  notifyBlocked_ = std::move(notifyBlocked);
}

QRectF PersistentPlayerPresentation::entryRect(double width, double height, double bottomInset,
                                               bool minimized) {
  if (!minimized) return QRectF(0, 0, width, height);
  // In a 400 × 800 view with an inset of 20 the mini player is 240 × 135 at (148, 557). At 200
  // wide it shrinks to 176 × 99; below 24 wide the clamp gives zero instead of a negative size.
  const double w = std::clamp(width - 2 * kMiniSideMargin, 0.0, kMiniMaxWidth);
  const double h = w * 9.0 / 16.0;
  return QRectF(width - kMiniSideMargin - w, height - bottomInset - kMiniBottomMargin - h, w, h);
}

QCoro::Task<void> PersistentPlayerPresentation::open(EntryFactory makeEntry, Presented onPresented,
                                                     std::optional<std::string> selectionKey,
                                                     QObject* overlay) {
  // Taken before the first suspension, so a later open outdates this one while it still waits. Two
  // opens made together get, say, 1 and 2: the first finds 2 in runOpen() and returns without
  // closing anything, the second shows its player.
  const uint64_t generation = ++generation_;
  std::shared_ptr<SharedCompletion> previous = openChain_;
  auto step = std::make_shared<SharedCompletion>();
  openChain_ = step;
  if (previous) {
    try {
      auto waiting = previous->wait();
      co_await std::move(waiting);
    } catch (...) {
    }
  }
  {
    auto turning = nextTurnOfTheEventLoop();
    co_await std::move(turning);
  }
  try {
    auto running = runOpen(generation, std::move(makeEntry), std::move(onPresented),
                           std::move(selectionKey), QPointer<QObject>(overlay), overlay != nullptr);
    co_await std::move(running);
  } catch (...) {
    // One failing open never blocks the next.
  }
  step->complete();
}

QCoro::Task<void> PersistentPlayerPresentation::runOpen(uint64_t generation, EntryFactory makeEntry,
                                                        Presented onPresented,
                                                        std::optional<std::string> selectionKey,
                                                        QPointer<QObject> overlay,
                                                        bool guardOverlay) {
  if (generation != generation_) co_return;
  // Not close(): that would raise the generation and so cancel this very open.
  auto closing = closeCurrent();
  co_await std::move(closing);
  // A null QPointer alone cannot tell an overlay that was destroyed from one that was never given,
  // hence guardOverlay.
  if (generation != generation_ || (guardOverlay && overlay.isNull())) co_return;
  minimized_ = false;
  selectionKey_ = std::move(selectionKey);
  onPresented_ = std::move(onPresented);
  ++entryId_;
  ++sessions_;
  entry_ = makeEntry();
  emit changed();
}

QCoro::Task<void> PersistentPlayerPresentation::minimize() {
  if (!entry_ || minimized_) co_return;
  const uint64_t entry = entryId_;
  Presented presented = onPresented_;
  if (callbacks_.restoreOrientation) {
    auto restoring = callbacks_.restoreOrientation();
    co_await std::move(restoring);
  }
  // If the player was dismissed during the await, dismiss() has already taken the launch's
  // callback, so it must not run from here too.
  if (!entry_ || entryId_ != entry) co_return;
  minimized_ = true;
  emit changed();
  // Emptied before the callback runs, so a later dismiss() does not call it again.
  onPresented_ = {};
  if (presented) {
    auto running = presented();
    co_await std::move(running);
  }
}

QCoro::Task<void> PersistentPlayerPresentation::restore() {
  if (!entry_ || !minimized_) co_return;
  const uint64_t entry = entryId_;
  if (callbacks_.restore) {
    auto restoring = callbacks_.restore();
    co_await std::move(restoring);
  }
  if (!entry_ || entryId_ != entry) co_return;
  minimized_ = false;
  emit changed();
}

QCoro::Task<void> PersistentPlayerPresentation::close() {
  // Also cancels opens still queued, which would otherwise show their player after this close.
  ++generation_;
  auto closing = closeCurrent();
  co_await std::move(closing);
}

QCoro::Task<void> PersistentPlayerPresentation::closeCurrent() {
  // Callers that arrive during a close wait on the same completion, so the exit is not started a
  // second time.
  if (!pendingClose_) {
    auto pending = std::make_shared<SharedCompletion>();
    pendingClose_ = pending;
    // Takes parameters instead of captures: captures die with the lambda object, parameters live
    // in the coroutine's frame.
    auto run = [](PersistentPlayerPresentation* self,
                  std::shared_ptr<SharedCompletion> done) -> QCoro::Task<void> {
      try {
        auto closing = self->doClose();
        co_await std::move(closing);
        done->complete();
      } catch (...) {
        done->fail(std::current_exception());
      }
      if (self->pendingClose_ == done) self->pendingClose_.reset();
    };
    detach(run(this, pending), "Player");
  }
  std::shared_ptr<SharedCompletion> pending = pendingClose_;
  if (!pending) co_return;  // finished at once
  auto waiting = pending->wait();
  co_await std::move(waiting);
}

QCoro::Task<void> PersistentPlayerPresentation::doClose() {
  if (!entry_) co_return;
  const uint64_t entry = entryId_;
  if (callbacks_.exit) {
    auto exiting = callbacks_.exit(true, false);
    co_await std::move(exiting);
  }
  // The exit may have dismissed the player itself, or another may have taken its place, which must
  // stay.
  if (entry_ && entryId_ == entry) {
    auto dismissing = dismiss();
    co_await std::move(dismissing);
  }
}

QCoro::Task<void> PersistentPlayerPresentation::dismiss() {
  // Everything is emptied before changed() is emitted, so listeners already see no player and no
  // callbacks of the old one.
  std::unique_ptr<QObject> removed = std::move(entry_);
  callbacks_ = {};
  minimized_ = false;
  Presented presented = std::exchange(onPresented_, {});
  emit changed();
  // The removed player may be the caller: it goes once the current event
  // has been handled.
  if (removed) removed.release()->deleteLater();
  if (presented) {
    auto running = presented();
    co_await std::move(running);
  }
}

void PersistentPlayerPresentation::discard() {
  ++generation_;
  callbacks_ = {};
  onPresented_ = {};
  minimized_ = false;
  // Moved out first, so listeners of changed() see no player while the object still exists. It is
  // then deleted at once, not through deleteLater() as in dismiss().
  std::unique_ptr<QObject> removed = std::move(entry_);
  emit changed();
  removed.reset();
}

QCoro::Task<bool> PersistentPlayerPresentation::restoreLiveChannel(
    std::string channelId, std::optional<std::string> liveGroupKey,
    std::optional<std::string> selectionKey, std::string sourceId) {
  // Read but not raised: a restore does not cancel a queued open, while an open, close or discard
  // in the meantime makes unchanged() false.
  const uint64_t generation = generation_;
  const uint64_t entry = entryId_;
  if (!entry_ || !minimized_) co_return false;
  if (selectionKey && selectionKey != selectionKey_) co_return false;
  if (pendingClose_ || sourceId.empty() || channelId.empty()) co_return false;
  auto unchanged = [&] { return entry_ && entryId_ == entry && generation_ == generation; };
  try {
    std::optional<LivePlaybackIdentity> identity;
    if (callbacks_.readLiveIdentity) {
      auto reading = callbacks_.readLiveIdentity();
      identity = co_await std::move(reading);
    }
    if (!unchanged() || !minimized_ || pendingClose_ || !identity) co_return false;
    if (!identity->matches(channelId, liveGroupKey, sourceId)) co_return false;
    if (!canUse(sourceId)) {
      announceBlocked(sourceId);
      auto closing = close();
      co_await std::move(closing);
      // True although nothing came back: the request was answered with the notice and the close,
      // so the caller starts no new playback.
      co_return true;
    }
    auto restoring = restore();
    co_await std::move(restoring);
    // Access may have ended during the restore. The identity is read again because the player may
    // by now play another source, and then it stays open.
    if (unchanged() && !canUse(sourceId)) {
      std::optional<LivePlaybackIdentity> again;
      if (callbacks_.readLiveIdentity) {
        auto reading = callbacks_.readLiveIdentity();
        again = co_await std::move(reading);
      }
      if (unchanged() && again && again->sourceId == sourceId) {
        announceBlocked(sourceId);
        auto closing = close();
        co_await std::move(closing);
        co_return true;
      }
    }
    co_return unchanged() && !minimized_;
  } catch (...) {
  }
  // Placed after the handler because co_await is not allowed inside a catch block. The player is
  // still minimised, so the orientation is restored as in minimize().
  if (unchanged() && minimized_ && callbacks_.restoreOrientation) {
    try {
      auto restoring = callbacks_.restoreOrientation();
      co_await std::move(restoring);
    } catch (...) {
    }
  }
  co_return false;
}

bool PersistentPlayerPresentation::handleBack() {
  if (!entry_ || minimized_) return false;
  // Back counts as taken even when no callback is installed, so the pages below do not react to
  // it.
  if (callbacks_.back) callbacks_.back();
  return true;
}

void PersistentPlayerPresentation::requestRestore() { detach(restore(), "Player"); }
void PersistentPlayerPresentation::requestClose() { detach(close(), "Player"); }
void PersistentPlayerPresentation::requestMinimize() { detach(minimize(), "Player"); }

}  // namespace ombrix
