#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sources/sync_progress.h"
#include "core/sync/boot_sync_publication.h"
#include "core/sync/boot_sync_session.h"
#include "core/sync/boot_sync_state.h"
#include "core/sync/source_actions.h"
#include "core/sync/source_sync_work.h"

namespace ombrix {

// Syncs due work items one source after the other and shows it as
// BootSyncRunning: in the foreground, behind the blocking view, or in the
// background with a toast. It bounds the time of sources synced here before
// (a budget per source and a total cap), stops a source that stays silent
// for 45 s, yields a foreground gate to a player, keeps the foreground
// marker fresh so that the background task stays away, and ends with one
// result per source, their bookkeeping and the next state: BootSyncDone,
// BootSyncBackgroundDone or BootSyncRecap.
//
// One gate runs at a time; its callers see to it. Thread affinity: the UI
// thread; the timers and the player listener only set flags and cancel
// tokens. Kept in a shared_ptr: a running gate holds it.
class BootSyncGate : public std::enable_shared_from_this<BootSyncGate> {
 public:
  struct Request {
    std::string profileId;
    std::vector<SourceSyncWorkItem> items;
    bool enforceCaps = false;  // the budgets and the total cap, in the foreground
    bool background = false;
    bool cancellable = true;  // the user may cancel it
  };

  BootSyncGate(std::shared_ptr<BootSyncSession> session,
               std::shared_ptr<BootSyncPublication> publication);

  // Completes when the gate has ended and its final state is set; when the
  // session changed meanwhile it ends without state or bookkeeping. Never
  // fails.
  QCoro::Task<void> run(Request request);

  // Stops the running gate, if any, with `reason`: its running source ends
  // as interrupted, the rest as never started, no timeout is recorded and
  // the final state is BootSyncDone.
  void stop(const std::string& reason);
  // The latest gate was stopped; the work that was to follow it is dropped.
  bool stopRequested() const { return stopRequested_; }
  // The profile of the latest gate; none before the first.
  const std::optional<std::string>& profileId() const { return profileId_; }
  // Cancels the running gate and every timer, for good.
  void dispose();

 private:
  struct Run;

  Clock& clock() const { return session_->clock(); }

  std::shared_ptr<Run> begin(Request request);
  void showWhenStillRunning();
  void startTotalCap(const std::shared_ptr<Run>& gate);
  void followPlayer(const std::shared_ptr<Run>& gate);
  std::string accountFor(const std::vector<SourceSyncWorkItem>& items) const;

  QCoro::Task<void> syncAll(std::shared_ptr<Run> gate);
  QCoro::Task<void> startKeepAlive(std::shared_ptr<Run> gate);
  QCoro::Task<void> markForeground(std::shared_ptr<Run> gate);
  void startHeartbeat(const std::shared_ptr<Run>& gate);
  static QCoro::Task<void> renewMarker(std::shared_ptr<BootSyncGate> self,
                                       std::shared_ptr<Run> gate);
  QCoro::Task<void> syncItems(std::shared_ptr<Run> gate);

  QCoro::Task<BootSyncResult> syncOneSource(std::shared_ptr<Run> gate, Source source,
                                            CatalogueContentTypeSet contentTypes,
                                            std::optional<Millis> budget, int index);
  SyncWithProgressOptions syncOptions(const Run& gate, const CancelToken& sourceToken,
                                      CatalogueContentTypeSet contentTypes,
                                      const std::string& sourceName);
  static QCoro::Task<void> refuseUnlessCurrent(std::weak_ptr<BootSyncGate> weak,
                                               CancelToken sourceToken);
  bool writesStillCurrent(const CancelToken& sourceToken) const;
  void showProgress(const SyncProgress& value, int index, const std::string& sourceName);

  QCoro::Task<void> windDown(std::shared_ptr<Run> gate);
  QCoro::Task<void> recordResults(std::shared_ptr<Run> gate);
  QCoro::Task<void> markTimeouts(std::vector<BootSyncResult> results);
  void settle(const Run& gate);
  void showBackgroundDone(const std::vector<BootSyncResult>& results);

  std::shared_ptr<BootSyncSession> session_;
  std::shared_ptr<BootSyncPublication> publication_;
  std::optional<CancelToken> token_;  // the running gate's
  std::unique_ptr<ClockTimer> visibilityTimer_;
  std::unique_ptr<ClockTimer> backgroundDoneTimer_;
  bool stopRequested_ = false;
  std::optional<std::string> profileId_;
};

}  // namespace ombrix
