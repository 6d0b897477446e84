// The gate of the start-up sync: one source after the other, with time
// caps, a watchdog, the foreground marker and the bookkeeping of the end;
// and the first import of a new profile, which runs as such a gate.

#include <QObject>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "core/sync/sync_cancellation.h"
#include "providers/boot_sync_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

namespace {

// A foreground gate starts hidden and is shown after this delay, so one that ends within 400 ms
// does not flash up.
constexpr Millis kVisibilityDelay{400};
// The longest silence allowed between two progress values of one source, not a limit on its whole
// run.
constexpr Millis kWatchdog{45000};
// How often the foreground marker is renewed while a gate runs.
constexpr Millis kHeartbeat{10000};
// How long the result of a background gate stays in the state before it becomes Done.
constexpr Millis kBackgroundDoneHold{3000};

// The first four texts go with the outcome timeout, the last one with error.
constexpr const char* kStalled = "No progress for 45s";
constexpr const char* kBudgetExceeded = "Source budget exceeded";
constexpr const char* kGateCancelled = "Boot sync interrupted";
constexpr const char* kTimeCapReached = "Boot sync time cap reached";
constexpr const char* kEndedWithoutResult = "Sync ended without a result";

// A source's outcome while its stream runs.
struct SourceRun {
  // The stream sees no more than a cancelled token. These flags keep the reason, so that the
  // observer can tell a timeout from a failure of the source.
  bool gateCancelled = false;
  bool stalled = false;
  bool budgetExceeded = false;
  CancelToken token;
  std::unique_ptr<ClockTimer> watchdog;
  std::unique_ptr<ClockTimer> budget;
  // Set once by finish; while it is empty the run is still open.
  std::optional<BootSyncResult> result;
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  state::StreamSubscription subscription;

  // The order is a ranking: a source that stalls and then also exceeds its budget while it winds
  // down is reported as stalled. No flag means that nothing on this side ended the stream.
  std::optional<std::string> flagText() const {
    if (stalled) return kStalled;
    if (budgetExceeded) return kBudgetExceeded;
    if (gateCancelled) return kGateCancelled;
    return std::nullopt;
  }
  // The first result wins. Both timers go before the waiter is released, so neither can cancel a
  // run that has ended, and the result is in place when syncOneSource reads it.
  void finish(BootSyncResult r) {
    if (result) return;
    result = std::move(r);
    watchdog.reset();
    budget.reset();
    done->complete();
  }
};

// A value that carries a result is not an error, whatever its phase. Without one, a message alone
// is enough: phase "connecting" with a message counts as an error.
bool isErrorValue(const SyncProgress& value) {
  return !value.result && (value.phase == "error" || value.message.has_value());
}

// The type behind an exception_ptr can be tested only by throwing it again.
bool isRequestError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException&) {
    return true;
  } catch (const CancelledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The write guard of a gate's sync: checked inside the publishing
// transaction, it refuses the write once the gate's session or profile is
// no longer current.
QCoro::Task<void> checkGateStillCurrent(std::weak_ptr<BootSyncStateNotifier> weak,
                                        std::function<bool()> current) {
  // The locked pointer keeps the notifier alive during the check. A refusal is thrown as a
  // cancelled request, so it takes the path of a cancellation.
  auto self = weak.lock();
  if (!self || !self->mounted() || !current()) {
    throw http::HttpException::cancelled("sync_session_changed");
  }
  // Makes this a coroutine, so that a refusal comes out where the task is awaited.
  co_return;
}

}  // namespace

// What one gate shares with its timers, the player listener and syncOneSource. Callbacks hold it
// by shared pointer, so it stays valid for one that runs after the gate has returned.
struct BootSyncStateNotifier::GateRun {
  std::string profileId;
  bool background = false;
  CancelToken token;
  bool totalCapReached = false;
  // Set while a marker renewal is in flight, so a slow one does not overlap with the next tick.
  bool heartbeatBusy = false;
  std::vector<BootSyncResult> results;
  std::string accountId;
};

// Syncs the items in order and collects their results, then takes down marker and keep-alive. If
// the session is still the same, it refreshes the cells, records timeouts and successes, and sets
// the final state. An empty list returns without touching the state.
QCoro::Task<void> BootSyncStateNotifier::runGate(std::string profileId,
                                                 std::vector<SourceSyncWorkItem> items,
                                                 bool enforceCaps, bool background) {
  // Keeps the object alive across the awaits. It can still be unmounted meanwhile, hence the
  // separate mounted() checks.
  auto self = shared_from_this();
  if (items.empty() || !mounted()) co_return;
  // Compared again after the awaits: a different value means that the state now belongs to another
  // session.
  const uint64_t epoch = sessionEpoch_;
  gateProfileId_ = profileId;
  auto gate = std::make_shared<GateRun>();
  gate->profileId = profileId;
  gate->background = background;
  // The handle through which cancel() reaches this gate.
  gateToken_ = gate->token;
  stopRequested_ = false;

  BootSyncRunning running;
  running.background = background;
  running.visible = false;
  running.currentIndex = 1;
  running.totalSources = static_cast<int>(items.size());
  running.currentSourceName = items.front().source.name;
  running.phase = "connecting";
  // Agrees with cancel(), which refuses to act during a first import.
  running.canCancel = !firstImportActive_;
  setBootState(running);

  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  if (!background) {
    visibilityTimer_ = clock().schedule(kVisibilityDelay, [weak] {
      auto n = weak.lock();
      if (!n || !n->mounted()) return;
      // The state is read anew when the timer fires, as the gate may have ended by then.
      const auto* current = std::get_if<BootSyncRunning>(&n->state());
      if (current && !current->visible) {
        BootSyncRunning::Changes changes;
        changes.visible = true;
        n->setBootState(current->copyWith(changes));
      }
    });
  }
  const auto started = clock().monotonic();

  std::unique_ptr<ClockTimer> totalCap;
  // The cap grows with the work units of all items together. Gates in the background or without
  // caps have no total limit; the watchdog of each source still applies to them.
  if (enforceCaps && !background) {
    int units = 0;
    for (const auto& item : items) units += bootSyncUnits(item);
    totalCap = clock().schedule(bootSyncTotalCap(units), [gate] {
      gate->totalCapReached = true;
      gate->token.cancel("boot_sync_total_cap");
    });
  }

  AppLifecycleTracker* tracker =
      services().lifecycle ? services().lifecycle : &AppLifecycleTracker::instance();
  // Serves as the context of the connection: destroying it disconnects the listener, so no player
  // signal reaches a gate that has ended.
  auto playerContext = std::make_unique<QObject>();
  QObject::connect(tracker, &AppLifecycleTracker::playerActivityChanged, playerContext.get(),
                   [gate](bool active) {
                     // A foreground gate gives way when the player becomes active; a background
                     // gate goes on.
                     if (!gate->background && active) gate->token.cancel("player_active");
                   });

  bool keepAliveStarted = false;
  std::unique_ptr<ClockTimer> heartbeat;
  // The foreground marker belongs to the signed-in account: a received
  // share's owner is another account.
  gate->accountId =
      services().signedInAccountId ? services().signedInAccountId().value_or("") : std::string();
  // Without a signed-in id the owner of the first source stands in.
  if (gate->accountId.empty()) gate->accountId = items.front().source.userId;

  try {
    if (background && (tracker->state() == AppLifecycleState::resumed || tracker->playerActive()) &&
        services().startKeepAlive) {
      const AppLocalizations& l10n = AppLocalizations::instance();
      auto starting = services().startKeepAlive(l10n.backgroundSyncTitle().toStdString(),
                                                l10n.backgroundSyncSubtitle().toStdString());
      co_await std::move(starting);
      // Set after the start has succeeded, so the clean-up does not stop a keep-alive that failed
      // to start.
      keepAliveStarted = true;
    }
    if (services().markForeground) {
      auto marking = services().markForeground(gate->accountId, profileId);
      co_await std::move(marking);
      heartbeat = clock().schedule(
          kHeartbeat,
          [weak, gate] {
            auto n = weak.lock();
            // Renewals end with a cancelled gate even though the timer itself lives until the
            // clean-up.
            if (!n || !n->mounted() || gate->heartbeatBusy || gate->token.isCancelled()) return;
            gate->heartbeatBusy = true;
            // The lambda captures nothing and takes its pointers as parameters. Parameters are
            // copied into the coroutine's frame, while captures would be gone with the lambda at
            // the first suspension.
            auto renew = [](std::shared_ptr<BootSyncStateNotifier> n,
                            std::shared_ptr<GateRun> gate) -> QCoro::Task<void> {
              try {
                auto marking = n->services().markForeground(gate->accountId, gate->profileId);
                co_await std::move(marking);
              } catch (...) {
                n->print("[auto-sync] foreground heartbeat failed: " +
                         describeException(std::current_exception()));
              }
              gate->heartbeatBusy = false;
            };
            detach(renew(n, gate), "auto-sync");
          },
          true);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      // Checked before each source. If a foreground gate with five sources is cancelled during the
      // second, that one gets its result from syncOneSource and the last three are entered here as
      // timeouts, which makes five results.
      if (gate->totalCapReached || gate->token.isCancelled()) {
        for (size_t j = i; j < items.size(); ++j) {
          gate->results.push_back(BootSyncResult{items[j].source.id, items[j].source.name,
                                                 BootSyncOutcome::timeout, kTimeCapReached, false,
                                                 nullptr});
        }
        break;
      }
      const SourceSyncWorkItem& item = items[i];
      if (background && services().backgroundEnabled) {
        auto reading = services().backgroundEnabled(item.source.id, profileId);
        // A source switched off for the background leaves no result, so it counts neither as a
        // success nor as a failure.
        if (!co_await std::move(reading)) continue;
      }
      std::optional<Millis> budget;
      // Foreground gates with caps limit each source too, by its own units, besides the total cap.
      if (enforceCaps && !background) budget = bootSyncPerSourceCap(bootSyncUnits(item));
      auto syncing =
          syncOneSource(gate, item.source, item.contentTypes, budget, static_cast<int>(i) + 1);
      gate->results.push_back(co_await std::move(syncing));
    }
  } catch (...) {
    // Whatever escapes the set-up or the loop ends the gate with one error under the first
    // source's name, added to the results gathered so far. The clean-up below still runs.
    const auto error = std::current_exception();
    gate->results.push_back(BootSyncResult{items.front().source.id, items.front().source.name,
                                           BootSyncOutcome::error, describeException(error), false,
                                           error});
  }

  // Listener and heartbeat go before the marker is cleared; a later tick would write it again.
  playerContext.reset();
  heartbeat.reset();
  if (mounted() && services().clearForeground) {
    try {
      auto clearing = services().clearForeground(gate->accountId, profileId);
      co_await std::move(clearing);
    } catch (...) {
      print("[auto-sync] foreground cleanup failed: " +
            describeException(std::current_exception()));
    }
  }
  if (keepAliveStarted && services().stopKeepAlive) {
    try {
      auto stopping = services().stopKeepAlive();
      co_await std::move(stopping);
    } catch (...) {
    }
  }
  totalCap.reset();
  visibilityTimer_.reset();
  // During the awaits a newer gate may have stored its own token, which must stay.
  if (gateToken_ && *gateToken_ == gate->token) gateToken_.reset();

  if (!mounted()) co_return;
  // A new session or profile began while this ran: nothing of it is
  // published or recorded, and the state belongs to the new session.
  if (sessionEpoch_ != epoch) co_return;

  std::vector<std::string> succeeded;
  int successes = 0;
  for (const auto& r : gate->results) {
    if (r.outcome == BootSyncOutcome::success) {
      succeeded.push_back(r.sourceId);
      ++successes;
    }
  }
  try {
    // The queued publications are awaited first, so that the snapshot and the refresh include
    // them.
    auto queue = waitForPublicationQueue();
    co_await std::move(queue);
    std::optional<std::map<std::string, std::optional<DateTime>>> snapshot;
    if (!succeeded.empty()) {
      // A snapshot that cannot be read is logged and does not hold up the refresh.
      try {
        auto reading = services().publicationSnapshot();
        snapshot = co_await std::move(reading);
      } catch (...) {
        print("[auto-sync] publication snapshot deferred: " +
              describeException(std::current_exception()));
      }
    }
    auto refreshing = invalidateAfterSuccessfulSync(succeeded, background);
    co_await std::move(refreshing);
    // Stored only once the refresh has succeeded; if it throws, the earlier snapshot stays in
    // place.
    if (snapshot) publicationSnapshot_ = std::move(snapshot);
  } catch (...) {
    print("boot_sync: post-sync invalidation failed: " +
          describeException(std::current_exception()));
  }
  // A stop by the user cancels the token, and the sources it cuts off end as timeouts as well.
  // Without this test they would be marked with an error the user caused on purpose.
  if (!stopRequested_ && services().markError) {
    for (const auto& r : gate->results) {
      if (r.outcome != BootSyncOutcome::timeout) continue;
      try {
        auto marking = services().markError(r.sourceId, "boot_sync_timeout");
        co_await std::move(marking);
      } catch (...) {
        print("boot_sync: markError failed for " + r.sourceId + ": " +
              describeException(std::current_exception()));
      }
    }
  }
  // Each write has its own try, so one failure does not keep the other sources from being
  // recorded.
  for (const auto& id : succeeded) {
    try {
      auto marking = services().markSyncedForProfile(profileId, id);
      co_await std::move(marking);
    } catch (...) {
      print("boot_sync: profile sync tracker write failed for " + profileId + ":" + id + ": " +
            describeException(std::current_exception()));
    }
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock().monotonic() - started);
  print("boot_sync: gate finished in " + std::to_string(elapsed.count()) + "ms \xE2\x80\x94 " +
        std::to_string(successes) + "/" + std::to_string(gate->results.size()) + " OK");
  // The bookkeeping above suspended several times, so the session is checked once more before the
  // final state is set.
  if (!isCurrentEpoch(epoch)) co_return;

  // A stop ends the gate as Done before the background and recap checks.
  if (stopRequested_) {  // NOLINT(bugprone-branch-clone)
    setBootState(BootSyncDone{});
  } else if (background) {
    BootSyncBackgroundDone done{gate->results};
    setBootState(done);
    backgroundDoneTimer_ = clock().schedule(kBackgroundDoneHold, [weak, done] {
      auto n = weak.lock();
      if (!n || !n->mounted()) return;
      const auto* current = std::get_if<BootSyncBackgroundDone>(&n->state());
      // The timer compares with its own copy of the state, so it does not remove the result of a
      // later background gate that differs.
      if (current && *current == done) n->setBootState(BootSyncDone{});
    });
  } else if (successes != static_cast<int>(gate->results.size())) {
    setBootState(BootSyncRecap{gate->results});
  } else {
    setBootState(BootSyncDone{});
  }
  queuePublicationCheck();
}

// Opens the progress stream of one source and waits until the observer, or a failed start, calls
// finish. The timers and the gate do not end the run themselves: they set a flag and cancel the
// token, and the stream's reaction to that yields the result.
QCoro::Task<BootSyncResult> BootSyncStateNotifier::syncOneSource(
    std::shared_ptr<GateRun> gate, Source source, CatalogueContentTypeSet contentTypes,
    std::optional<Millis> budget, int index) {
  auto self = shared_from_this();
  auto run = std::make_shared<SourceRun>();
  CancelToken::Subscription gateWatch;
  // A gate cancelled before this point is handled directly, so the run has its flag from the start
  // and does not depend on a later notice.
  if (gate->token.isCancelled()) {
    run->gateCancelled = true;
    run->token.cancel("boot_sync_gate_cancelled");
  } else {
    std::weak_ptr<SourceRun> weakRun = run;
    // The gate's token outlives this run, so the callback holds the run weakly.
    gateWatch = gate->token.onCancel([weakRun](const std::string&) {
      if (auto r = weakRun.lock()) {
        // The flag is set before the cancellation, so a stream that reacts at once already finds
        // the reason.
        r->gateCancelled = true;
        r->token.cancel("boot_sync_gate_cancelled");
      }
    });
  }
  if (budget) {
    std::weak_ptr<SourceRun> weakRun = run;
    run->budget = clock().schedule(*budget, [weakRun] {
      if (auto r = weakRun.lock()) {
        r->budgetExceeded = true;
        r->token.cancel("boot_sync_per_source_budget");
      }
    });
  }
  Clock* clk = &clock();
  std::weak_ptr<SourceRun> watched = run;
  // Each call replaces the timer, which starts the 45 seconds anew. The run owns the timer, so the
  // timer's callback refers back to it weakly; a shared pointer there would keep both alive.
  auto resetWatchdog = [watched, clk] {
    auto r = watched.lock();
    if (!r) return;
    r->watchdog = clk->schedule(kWatchdog, [watched] {
      if (auto stalled = watched.lock()) {
        stalled->stalled = true;
        stalled->token.cancel("boot_sync_per_source_timeout");
      }
    });
  };
  // Armed before the stream opens, so a source that never sends a first value is caught too.
  resetWatchdog();

  const bool fromShare = source.share.has_value();
  SyncWithProgressOptions options;
  options.background = gate->background;
  options.cancelToken = run->token;
  options.contentTypes = contentTypes;
  SyncExecutionContext execution;
  execution.mode = gate->background ? SyncExecutionMode::interactive : SyncExecutionMode::blocking;
  execution.sourceName = source.name;
  execution.notBefore = decisionTime_;
  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  const CancelToken sourceToken = run->token;
  // Handed to the sync as its last check before it publishes. The write is refused when the source
  // was cancelled, when the notifier is gone or when the current profile is unknown or not the
  // gate's.
  execution.beforePublish = [weak, sourceToken]() {
    return checkGateStillCurrent(weak, [weak, sourceToken] {
      auto n = weak.lock();
      if (!n || sourceToken.isCancelled()) return false;
      const auto current =
          n->services().currentProfileIdNow ? n->services().currentProfileIdNow() : std::nullopt;
      return current.has_value() && current == n->gateProfileId_;
    });
  };
  options.execution = std::move(execution);

  std::weak_ptr<SourceRun> weakRun = run;
  const Source named = source;
  state::StreamObserver<SyncProgress> observer;
  observer.onValue = [weakRun, weak, resetWatchdog, named, index,
                      fromShare](const SyncProgress& v) {
    auto r = weakRun.lock();
    // Values that arrive after the result are ignored.
    if (!r || r->result) return;
    // Any value counts as a sign of life, whatever it contains.
    resetWatchdog();
    if (isErrorValue(v)) {
      r->watchdog.reset();
      // With a flag raised, the error follows from the cancellation and is reported as a timeout
      // with that reason. Otherwise the source's own message and exception are kept.
      if (const auto flag = r->flagText()) {
        r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::timeout, *flag, fromShare,
                                 nullptr});
      } else {
        r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::error,
                                 v.message.value_or(""), fromShare, v.error});
      }
      return;
    }
    // A delivered result is a success even if a flag was raised meanwhile, because the sync did
    // complete.
    if (v.result) {
      r->finish(
          BootSyncResult{named.id, named.name, BootSyncOutcome::success, std::nullopt, false, {}});
      return;
    }
    auto n = weak.lock();
    if (!n || !n->mounted()) return;
    const auto* current = std::get_if<BootSyncRunning>(&n->state());
    // After cancel() the state is already Done, and late progress must not bring the running state
    // back.
    if (!current) return;
    const bool phaseChanged = current->phase != v.phase;
    BootSyncRunning::Changes changes;
    changes.currentIndex = index;
    changes.currentSourceName = named.name;
    changes.phase = v.phase;
    changes.processed = v.current;
    changes.totalUnits = v.total;
    changes.knownTotal = v.knownTotal;
    changes.subLabel = v.subLabel;
    changes.byteMessage = v.byteMessage;
    changes.downloadFraction = v.downloadFraction;
    // An empty field in the changes does not remove an old value, so removal needs its own flag. A
    // new phase with total 0 drops the old count, and one without a label drops the old label;
    // within a phase both stay. The download fraction goes with the first value that lacks one.
    changes.clearProcessed = phaseChanged && v.total == 0;
    changes.clearSubLabel = phaseChanged && !v.subLabel;
    changes.clearByteMessage = phaseChanged && !v.byteMessage;
    changes.clearDownloadFraction = !v.downloadFraction;
    n->setBootState(current->copyWith(changes));
  };
  observer.onError = [weakRun, named, fromShare](const std::exception_ptr& error) {
    auto r = weakRun.lock();
    if (!r || r->result) return;
    const auto flag = r->flagText();
    // Only request errors and cancellations are weighed against the flags. Another exception, such
    // as a failed parse, remains an error even when the run was cancelled.
    if (isRequestError(error)) {
      if (flag) {
        // The exception is left out here: the reason is the flag, not the request that was cut
        // off.
        r->finish(
            BootSyncResult{named.id, named.name, BootSyncOutcome::timeout, *flag, false, nullptr});
      } else if (isSyncCancellation(error)) {
        r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::error, "Cancelled",
                                 fromShare, nullptr});
      } else {
        r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::error,
                                 describeException(error), fromShare, error});
      }
      return;
    }
    r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::error, describeException(error),
                             fromShare, error});
  };
  observer.onDone = [weakRun, named] {
    auto r = weakRun.lock();
    if (!r || r->result) return;
    if (const auto flag = r->flagText()) {
      r->finish(
          BootSyncResult{named.id, named.name, BootSyncOutcome::timeout, *flag, false, nullptr});
    } else {
      // A stream that stops without its last value did not publish
      // anything this gate could vouch for.
      r->finish(BootSyncResult{named.id, named.name, BootSyncOutcome::error, kEndedWithoutResult,
                               false, nullptr});
    }
  };
  try {
    auto stream = services().syncWithProgress(gate->profileId, source, std::move(options));
    run->subscription = stream.listen(std::move(observer));
  } catch (...) {
    // The call can throw before there is a stream. No observer would then report, and the wait
    // below would not end without this result.
    const auto error = std::current_exception();
    run->finish(BootSyncResult{source.id, source.name, BootSyncOutcome::error,
                               describeException(error), fromShare, error});
  }
  // Only finish completes this, and it stores the result first, so the result read at the end is
  // present.
  co_await run->done->wait();
  // Ends the subscription before the run is released, whether or not the stream has closed by
  // itself.
  run->subscription.cancel();
  run->watchdog.reset();
  run->budget.reset();
  co_return *run->result;
}

// ---- first import

QCoro::Task<void> BootSyncStateNotifier::startFirstImport(std::string profileId,
                                                          std::optional<std::string> sourceId,
                                                          bool resume) {
  auto self = shared_from_this();
  // One import can run and none may wait beside another, so a repeated request is dropped.
  if (!mounted() || firstImportActive_ || pendingFirstImport_) co_return;
  if (running_ || reevaluating_ || isBootSyncRunning(state())) {
    // A busy notifier remembers the request and returns, so the end of this task does not mean
    // that the import has run.
    pendingFirstImport_ = PendingFirstImport{profileId, resume, sourceId};
    co_return;
  }
  auto importing = runFirstImport(profileId, sourceId, resume);
  co_await std::move(importing);
}

QCoro::Task<void> BootSyncStateNotifier::runFirstImport(std::string profileId,
                                                        std::optional<std::string> sourceId,
                                                        bool resume) {
  auto self = shared_from_this();
  // Asks the services anew on each call, because the setup can be completed or cleared during an
  // await.
  auto setupFor = [this, profileId]() -> std::optional<FirstSetup> {
    if (!services().firstSetupImport) return std::nullopt;
    auto setup = services().firstSetupImport();
    if (setup && setup->profileId == profileId) return setup;
    return std::nullopt;
  };
  // An import with nothing to import (the setup was completed, cleared or
  // never pending for the profile) still hands the queue on.
  if (!mounted() || !setupFor()) {
    drainReevaluation();
    co_return;
  }
  const uint64_t epoch = sessionEpoch_;
  running_ = true;
  firstImportActive_ = true;
  // An import stays valid while both the session and the pending setup for its profile are the
  // same.
  auto isCurrent = [this, epoch, setupFor] {
    return isCurrentEpoch(epoch) && setupFor().has_value();
  };
  BootSyncRunning first;
  first.background = false;
  first.visible = true;
  first.totalSources = 1;
  first.canCancel = false;
  setBootState(first);

  std::optional<Source> chosen;
  try {
    // Set after an await that found the import outdated. The remaining steps are then skipped, yet
    // control still reaches the release of the flags at the end.
    bool ended = false;
    auto ready = ensureSessionReady();
    co_await std::move(ready);
    ended = !isCurrent();
    Profile profile;
    if (!ended) {
      auto reading = services().currentProfile();
      profile = co_await std::move(reading);
      ended = !isCurrent();
    }
    if (!ended && profile.id != profileId) throw StateError("The first profile is unavailable");
    std::vector<Source> sources;
    if (!ended) {
      auto reading = services().sources();
      sources = co_await std::move(reading);
      ended = !isCurrent();
    }
    if (!ended) {
      for (const Source& s : sources) {
        // A given id is matched even if that source is inactive, which the check below turns into
        // an error. Without an id the first active source is taken.
        if (sourceId ? s.id == *sourceId : s.isActive) {
          chosen = s;
          break;
        }
      }
      if (!chosen || !chosen->isActive) throw StateError("The first profile has no active source");
      const DateTime now = clock().now();
      // A sync in progress blocks the import only while its progress is fresh; a mark left by a
      // sync that has gone silent does not.
      if (playerActive() || ((chosen->contentSyncInProgress || chosen->liveSyncInProgress) &&
                             chosen->hasFreshSyncProgress(now)))
        throw StateError("The first source is already in use");
      bool alreadySynced = false;
      // An import that resumes after an interruption asks whether the source has already been
      // synced for this profile. If so, it goes to Done without a gate and is completed below like
      // any other.
      if (resume) {
        auto reading = services().profileSyncedIds(profileId);
        alreadySynced = (co_await std::move(reading)).count(chosen->id) != 0;
      }
      ended = !isCurrent();
      if (!ended && alreadySynced) {
        setBootState(BootSyncDone{});
      } else if (!ended) {
        decisionTime_ = clock().now();
        // Recorded before the gate starts, so the attempt counts even if it fails.
        lastAutomaticAttempt_[chosen->id] = decisionTime_;
        auto registering = registerBackgroundDefaults(sources, profileId);
        co_await std::move(registering);
        ended = !isCurrent();
        if (!ended) {
          SourceSyncWorkItem item{*chosen, allCatalogueContentTypes(), false};
          reserveRequestedWork(profileId, {item});
          // Runs without time caps, as a first import may take long; the 45-second watchdog
          // remains.
          auto gate = runGate(profileId, {item}, false);
          co_await std::move(gate);
        }
      }
    }
    if (!ended && isCurrent()) {
      alreadyDecided_ = true;
      // Only Done completes the setup. After a recap it stays pending, so that the import can be
      // tried again.
      if (isBootSyncDone(state())) {
        if (const auto setup = setupFor()) {
          if (services().completeFirstImport) services().completeFirstImport(*setup);
          if (services().warmPopularRails) services().warmPopularRails();
        }
      }
    }
  } catch (...) {
    const auto error = std::current_exception();
    if (isCurrent()) {
      // A failure before the gate has no results of its own, so one is made up for the recap. It
      // names the chosen source, or just the requested id if none was found.
      BootSyncResult failed;
      failed.sourceId = chosen ? chosen->id : sourceId.value_or("");
      failed.sourceName = chosen ? chosen->name : "";
      failed.outcome = BootSyncOutcome::error;
      failed.error = error;
      setBootState(BootSyncRecap{{failed}});
    }
  }
  // Released before the queue is drained, since startFirstImport and others treat a set flag as
  // busy.
  running_ = false;
  firstImportActive_ = false;
  drainReevaluation();
}

QCoro::Task<void> BootSyncStateNotifier::retryFirstImport(std::string profileId,
                                                          std::string sourceId) {
  auto self = shared_from_this();
  if (!mounted()) co_return;
  if (services().firstSetupImport) {
    // While such a setup is pending, a retry is a complete first import and can finish the setup.
    // An empty id becomes no id, which selects the first active source.
    if (const auto setup = services().firstSetupImport();
        setup && setup->importAfterCustomization) {
      auto starting = startFirstImport(
          profileId, sourceId.empty() ? std::nullopt : std::optional<std::string>(sourceId));
      co_await std::move(starting);
      co_return;
    }
  }
  if (running_ || reevaluating_ || playerActive() || isBootSyncRunning(state())) co_return;
  // Kept so that a retry that fails before its end puts back what was shown, for example the recap
  // it was started from.
  const BootSyncState before = state();
  const uint64_t epoch = sessionEpoch_;
  running_ = true;
  try {
    auto ready = ensureSessionReady();
    co_await std::move(ready);
    auto reading = services().currentProfile();
    const Profile profile = co_await std::move(reading);
    if (isCurrentEpoch(epoch) && profile.id == profileId) {
      auto sourcesReading = services().sources();
      const auto sources = co_await std::move(sourcesReading);
      std::optional<Source> source;
      for (const Source& s : sources) {
        if (s.id == sourceId) {
          source = s;
          break;
        }
      }
      const DateTime now = clock().now();
      // The profile is compared a second time, since it may have changed while the sources were
      // read.
      const auto currentId =
          services().currentProfileIdNow ? services().currentProfileIdNow() : std::nullopt;
      // If any condition fails, nothing is started and the state stays as it is.
      const bool go = isCurrentEpoch(epoch) && currentId == profileId && !playerActive() &&
                      source && source->isActive &&
                      !((source->contentSyncInProgress || source->liveSyncInProgress) &&
                        source->hasFreshSyncProgress(now));
      if (go) {
        decisionTime_ = now;
        lastAutomaticAttempt_[source->id] = now;
        SourceSyncWorkItem item{*source, allCatalogueContentTypes(), false};
        auto gate = runGate(profileId, {item}, false);
        co_await std::move(gate);
      }
    }
  } catch (...) {
    const auto error = std::current_exception();
    if (isCurrentEpoch(epoch)) setBootState(before);
    if (services().logWarning) {
      // Logs the type of the error and not its text.
      services().logWarning("First import retry deferred",
                            {{"error_type", bootSyncErrorTypeName(error)}});
    }
  }
  running_ = false;
  drainReevaluation();
}

void BootSyncStateNotifier::cancel() {
  // A first import cannot be cancelled, and without a running sync there is nothing to stop.
  if (!mounted() || !isBootSyncRunning(state()) || firstImportActive_) return;
  // The order matters: the flag tells the gate that its timeouts are wanted, Done takes the
  // progress away at once, and then the token makes the gate wind down.
  stopRequested_ = true;
  setBootState(BootSyncDone{});
  if (gateToken_) gateToken_->cancel("user_cancelled");
}

}  // namespace ombrix
