/*
 * Syncs a list of sources one after another and turns what their streams do into one final session
 * state. run() sets up a Run, works through the items, winds down, records the results and settles
 * the state, in that order. The Run holds what belongs to one pass; the class keeps the token,
 * profile and stop flag of the latest one. Cancelling the gate's token cancels that of the source
 * in progress, and the way its stream then ends yields the result. Timer and stream callbacks hold
 * weak pointers, so a late one finds nothing to act on.
 */
#include "core/sync/boot_sync_gate.h"

#include <algorithm>
#include <chrono>

#include <QObject>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/errors/describe_exception.h"
#include "core/sync/sync_cancellation.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

namespace {

constexpr Millis kVisibilityDelay{400};
// The text of kStalled spells this limit out as 45s, so the two have to change together.
constexpr Millis kWatchdog{45000};
constexpr Millis kHeartbeat{10000};
constexpr Millis kBackgroundDoneHold{3000};

constexpr const char* kStalled = "No progress for 45s";
constexpr const char* kBudgetExceeded = "Source budget exceeded";
constexpr const char* kGateCancelled = "Boot sync interrupted";
constexpr const char* kTimeCapReached = "Boot sync time cap reached";
constexpr const char* kEndedWithoutResult = "Sync ended without a result";

// A source's outcome while its stream runs.
struct SourceRun {
  // These flags record why the token was cancelled, which the way the stream ends does not tell by
  // itself.
  bool gateCancelled = false;
  bool stalled = false;
  bool budgetExceeded = false;
  CancelToken token;
  CancelToken::Subscription gateWatch;
  std::unique_ptr<ClockTimer> watchdog;
  std::unique_ptr<ClockTimer> budget;
  std::optional<BootSyncResult> result;
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  state::StreamSubscription subscription;

  std::optional<std::string> flagText() const {
    // The first flag in this order wins. A source that stalls and then also runs over its budget
    // before its stream ends is reported as "No progress for 45s".
    if (stalled) return kStalled;
    if (budgetExceeded) return kBudgetExceeded;
    if (gateCancelled) return kGateCancelled;
    return std::nullopt;
  }
  void finish(BootSyncResult r) {
    // The first result stays, and a later value, error or end of the stream changes nothing. The
    // timers are dropped before the waiter is woken, so they cannot cancel a source that has
    // finished.
    if (result) return;
    result = std::move(r);
    watchdog.reset();
    budget.reset();
    done->complete();
  }
};

bool isErrorValue(const SyncProgress& value) {
  // A message marks an error whatever the phase is, but a value that carries a result is not an
  // error even with a message.
  return !value.result && (value.phase == "error" || value.message.has_value());
}

// Rethrowing is how the type inside an exception_ptr is found. A set flag turns these two types
// into a timeout; another exception stays an error even after a cancel.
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

BootSyncRunning runningState(const BootSyncGate::Request& request) {
  BootSyncRunning running;
  running.background = request.background;
  // Hidden at first; showWhenStillRunning() reveals a foreground gate that lasts long enough.
  running.visible = false;
  running.currentIndex = 1;
  running.totalSources = static_cast<int>(request.items.size());
  // Needs at least one item, which run() checks before it calls begin().
  running.currentSourceName = request.items.front().source.name;
  running.phase = "connecting";
  running.canCancel = request.cancellable;
  return running;
}

// The source's token follows the gate's: cancelled with it, or at once when
// the gate's already is.
void followGateToken(const std::shared_ptr<SourceRun>& run, const CancelToken& gateToken) {
  if (gateToken.isCancelled()) {
    run->gateCancelled = true;
    run->token.cancel("boot_sync_gate_cancelled");
    return;
  }
  // The subscription is stored in the run itself, so a strong pointer in its callback would let
  // the run keep itself alive.
  std::weak_ptr<SourceRun> weakRun = run;
  run->gateWatch = gateToken.onCancel([weakRun](const std::string&) {
    if (auto r = weakRun.lock()) {
      r->gateCancelled = true;
      r->token.cancel("boot_sync_gate_cancelled");
    }
  });
}

void startBudget(const std::shared_ptr<SourceRun>& run, Millis budget, Clock& clock) {
  std::weak_ptr<SourceRun> weakRun = run;
  // Unlike the watchdog, this timer is not restarted by progress. On expiry it sets the flag and
  // cancels; the result is formed when the stream reacts, and the flag then makes it a timeout.
  run->budget = clock.schedule(budget, [weakRun] {
    if (auto r = weakRun.lock()) {
      r->budgetExceeded = true;
      r->token.cancel("boot_sync_per_source_budget");
    }
  });
}

// Starts the 45 s of silence after which the source counts as stalled again.
void restartWatchdog(const std::weak_ptr<SourceRun>& watched, Clock* clock) {
  auto run = watched.lock();
  if (!run) return;
  // Assigning the new timer destroys the old one, so silence is measured from the latest value.
  // With the start at 0 s and a value at 30 s, the source stalls at 75 s, not at 45 s.
  run->watchdog = clock->schedule(kWatchdog, [watched] {
    if (auto stalled = watched.lock()) {
      stalled->stalled = true;
      stalled->token.cancel("boot_sync_per_source_timeout");
    }
  });
}

BootSyncResult succeeded(const Source& source) {
  return {source.id, source.name, BootSyncOutcome::success, std::nullopt, false, {}};
}

// An "error" value: a timeout when a flag is set, the value's error otherwise.
BootSyncResult resultOfErrorValue(const SourceRun& run, const Source& source,
                                  const SyncProgress& value) {
  const bool fromShare = source.share.has_value();
  // The flag is asked first because a stream cut off by this gate can report that as an error
  // value of its own.
  if (const auto flag = run.flagText()) {
    return {source.id, source.name, BootSyncOutcome::timeout, *flag, fromShare, nullptr};
  }
  return {source.id, source.name, BootSyncOutcome::error, value.message.value_or(""),
          fromShare, value.error};
}

// A failure the stream raised.
BootSyncResult resultOfFailure(const SourceRun& run, const Source& source,
                               const std::exception_ptr& error) {
  const bool fromShare = source.share.has_value();
  if (isRequestError(error)) {
    if (const auto flag = run.flagText()) {
      return {source.id, source.name, BootSyncOutcome::timeout, *flag, false, nullptr};
    }
    // No flag is set at this point, so the cancellation did not come from the gate's token, the
    // budget or the watchdog.
    if (isSyncCancellation(error)) {
      return {source.id, source.name, BootSyncOutcome::error, "Cancelled", fromShare, nullptr};
    }
  }
  return {source.id, source.name, BootSyncOutcome::error, describeException(error),
          fromShare, error};
}

// The stream ended without a terminal value.
BootSyncResult resultOfEnd(const SourceRun& run, const Source& source) {
  if (const auto flag = run.flagText()) {
    return {source.id, source.name, BootSyncOutcome::timeout, *flag, false, nullptr};
  }
  // A stream that stops without its last value did not publish anything
  // this gate could vouch for.
  return {source.id, source.name, BootSyncOutcome::error, kEndedWithoutResult, false, nullptr};
}

// The running state after a progress value: a new phase without counts
// drops the old counts and texts; the same phase keeps the texts a value
// leaves out.
BootSyncRunning::Changes progressChanges(const BootSyncRunning& current, const SyncProgress& value,
                                         int index, const std::string& sourceName) {
  const bool phaseChanged = current.phase != value.phase;
  BootSyncRunning::Changes changes;
  changes.currentIndex = index;
  changes.currentSourceName = sourceName;
  changes.phase = value.phase;
  changes.processed = value.current;
  changes.totalUnits = value.total;
  changes.knownTotal = value.knownTotal;
  changes.subLabel = value.subLabel;
  changes.byteMessage = value.byteMessage;
  changes.downloadFraction = value.downloadFraction;
  // Moving from "connecting" to a phase with a total of 0 drops the old count, while a total of
  // 200 brings its own count along. Another value of the same phase with a total of 0 does not ask
  // for the count to be dropped.
  changes.clearProcessed = phaseChanged && value.total == 0;
  changes.clearSubLabel = phaseChanged && !value.subLabel;
  changes.clearByteMessage = phaseChanged && !value.byteMessage;
  // The fraction is treated more strictly than the texts: a value without one clears it within the
  // same phase too.
  changes.clearDownloadFraction = !value.downloadFraction;
  return changes;
}

// Forms the source's result from its stream; every other value goes to
// `onProgress`.
state::StreamObserver<SyncProgress> observeSource(
    const std::shared_ptr<SourceRun>& run, const Source& source, Clock* clock,
    const std::function<void(const SyncProgress&)>& onProgress) {
  std::weak_ptr<SourceRun> weakRun = run;
  state::StreamObserver<SyncProgress> observer;
  observer.onValue = [weakRun, source, clock, onProgress](const SyncProgress& value) {
    auto r = weakRun.lock();
    // A value after the result must not get past this line, or it would start the watchdog of a
    // finished source again.
    if (!r || r->result) return;
    restartWatchdog(weakRun, clock);
    if (isErrorValue(value)) {
      r->watchdog.reset();
      r->finish(resultOfErrorValue(*r, source, value));
    } else if (value.result) {
      r->finish(succeeded(source));
    } else {
      onProgress(value);
    }
  };
  observer.onError = [weakRun, source](const std::exception_ptr& error) {
    auto r = weakRun.lock();
    if (r && !r->result) r->finish(resultOfFailure(*r, source, error));
  };
  observer.onDone = [weakRun, source] {
    auto r = weakRun.lock();
    if (r && !r->result) r->finish(resultOfEnd(*r, source));
  };
  return observer;
}

// Publication and the profile's record of synced sources are fed from this list, so errors and
// timeouts stay out of both.
std::vector<std::string> succeededIds(const std::vector<BootSyncResult>& results) {
  std::vector<std::string> ids;
  for (const auto& r : results) {
    if (r.outcome == BootSyncOutcome::success) ids.push_back(r.sourceId);
  }
  return ids;
}

}  // namespace

// One gate's run.
struct BootSyncGate::Run {
  Request request;
  uint64_t epoch = 0;
  CancelToken token;
  bool totalCapReached = false;
  bool heartbeatBusy = false;
  // Set once the start call has succeeded, so windDown() does not stop a keep-alive that did not
  // start.
  bool keepAliveStarted = false;
  std::vector<BootSyncResult> results;
  std::string accountId;  // of the foreground marker
  std::chrono::steady_clock::time_point started;
  std::unique_ptr<ClockTimer> totalCap;
  std::unique_ptr<ClockTimer> heartbeat;
  // The context object of the player connection; destroying it disconnects the handler.
  std::unique_ptr<QObject> playerWatch;
};

BootSyncGate::BootSyncGate(std::shared_ptr<BootSyncSession> session,
                           std::shared_ptr<BootSyncPublication> publication)
    : session_(std::move(session)), publication_(std::move(publication)) {}

void BootSyncGate::stop(const std::string& reason) {
  // Unlike the token, this flag is still there after wind-down: recordResults() then marks no
  // timeouts and settle() ends as Done. begin() clears it for the next gate.
  stopRequested_ = true;
  if (token_) token_->cancel(reason);
}

void BootSyncGate::dispose() {
  // Dropping the timers ends the two delayed callbacks that could still change the state.
  visibilityTimer_.reset();
  backgroundDoneTimer_.reset();
  if (token_) token_->cancel("BootSyncStateNotifier disposed");
}

QCoro::Task<void> BootSyncGate::run(Request request) {
  auto self = shared_from_this();
  // An empty list returns before the state is touched; later steps read the first item without
  // asking.
  if (request.items.empty() || !session_->mounted()) co_return;
  auto gate = begin(std::move(request));
  auto syncing = syncAll(gate);
  co_await std::move(syncing);
  // Comes before the checks below, so the timers, the player watch and the keep-alive are released
  // even when the session has changed.
  auto windingDown = windDown(gate);
  co_await std::move(windingDown);
  if (!session_->mounted()) co_return;
  // A new session or profile began while this ran: nothing of it is
  // published or recorded, and the state belongs to the new session.
  if (session_->epoch() != gate->epoch) co_return;
  auto recording = recordResults(gate);
  co_await std::move(recording);
  // Recording the results suspends, so the session can have changed since the last check, and
  // settle() would then overwrite a state that is not this gate's.
  if (!session_->isCurrent(gate->epoch)) co_return;
  settle(*gate);
}

std::shared_ptr<BootSyncGate::Run> BootSyncGate::begin(Request request) {
  auto gate = std::make_shared<Run>();
  gate->epoch = session_->epoch();
  gate->request = std::move(request);
  // Kept in the class because stop(), dispose() and the write guard work without a Run at hand.
  // The next gate overwrites both values.
  profileId_ = gate->request.profileId;
  token_ = gate->token;
  stopRequested_ = false;
  session_->setState(runningState(gate->request));
  if (!gate->request.background) showWhenStillRunning();
  // Monotonic time, so a change of the wall clock during the gate does not distort the duration
  // that is logged.
  gate->started = clock().monotonic();
  startTotalCap(gate);
  followPlayer(gate);
  gate->accountId = accountFor(gate->request.items);
  return gate;
}

void BootSyncGate::showWhenStillRunning() {
  std::weak_ptr<BootSyncGate> weak = weak_from_this();
  // A gate that has wound down within 400 ms does not become visible, because windDown() drops
  // this timer. That spares the user a brief flash of the progress view.
  visibilityTimer_ = clock().schedule(kVisibilityDelay, [weak] {
    auto self = weak.lock();
    if (!self || !self->session_->mounted()) return;
    const auto* current = std::get_if<BootSyncRunning>(&self->session_->state());
    // The timer changes a running state that is still hidden and leaves a state of another kind
    // alone.
    if (current && !current->visible) {
      BootSyncRunning::Changes changes;
      changes.visible = true;
      self->session_->setState(current->copyWith(changes));
    }
  });
}

void BootSyncGate::startTotalCap(const std::shared_ptr<Run>& gate) {
  // Background gates and gates with enforceCaps off, such as a first import, have no total limit.
  // For the others the units of the items are added up and give one duration for the whole gate.
  if (!gate->request.enforceCaps || gate->request.background) return;
  int units = 0;
  for (const auto& item : gate->request.items) units += bootSyncUnits(item);
  std::weak_ptr<Run> weakRun = gate;
  gate->totalCap = clock().schedule(bootSyncTotalCap(units), [weakRun] {
    if (auto run = weakRun.lock()) {
      run->totalCapReached = true;
      run->token.cancel("boot_sync_total_cap");
    }
  });
}

void BootSyncGate::followPlayer(const std::shared_ptr<Run>& gate) {
  gate->playerWatch = std::make_unique<QObject>();
  std::weak_ptr<Run> weakRun = gate;
  QObject::connect(&session_->env().lifecycle(), &AppLifecycleTracker::playerActivityChanged,
                   gate->playerWatch.get(), [weakRun](bool active) {
                     auto run = weakRun.lock();
                     // Playback that starts cancels a foreground gate; a background gate goes on
                     // beside it. The end of playback changes nothing.
                     if (run && !run->request.background && active)
                       run->token.cancel("player_active");
                   });
}

std::string BootSyncGate::accountFor(const std::vector<SourceSyncWorkItem>& items) const {
  // The foreground marker belongs to the signed-in account: a received
  // share's owner is another account.
  std::string account = session_->env().signedInAccountId().value_or("");
  // With nobody signed in, the owner of the first source is used. The items are not empty here,
  // since run() has checked that.
  if (account.empty()) account = items.front().source.userId;
  return account;
}

QCoro::Task<void> BootSyncGate::syncAll(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  // A failure becomes a result and is not passed on, because run() must still reach windDown().
  // Results gathered earlier stay in the list.
  try {
    auto starting = startKeepAlive(gate);
    co_await std::move(starting);
    auto marking = markForeground(gate);
    co_await std::move(marking);
    auto syncing = syncItems(gate);
    co_await std::move(syncing);
  } catch (...) {
    const auto error = std::current_exception();
    // The failure may belong to no single source, for example when the marker could not be
    // written, so the first one carries it.
    const Source& first = gate->request.items.front().source;
    gate->results.push_back(BootSyncResult{first.id, first.name, BootSyncOutcome::error,
                                           describeException(error), false, error});
  }
}

QCoro::Task<void> BootSyncGate::startKeepAlive(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  const AppLifecycleTracker& tracker = session_->env().lifecycle();
  // An active player counts as in view, whatever lifecycle state is reported.
  const bool inView = tracker.state() == AppLifecycleState::resumed || tracker.playerActive();
  if (!gate->request.background || !inView) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  auto starting = session_->env().startKeepAlive(l10n.backgroundSyncTitle().toStdString(),
                                                 l10n.backgroundSyncSubtitle().toStdString());
  co_await std::move(starting);
  gate->keepAliveStarted = true;
}

QCoro::Task<void> BootSyncGate::markForeground(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  auto marking = session_->env().markForeground(gate->accountId, gate->request.profileId);
  co_await std::move(marking);
  // Started after the first marker is written. If that write throws, no heartbeat runs and
  // syncAll() ends the gate before a source is synced.
  startHeartbeat(gate);
}

void BootSyncGate::startHeartbeat(const std::shared_ptr<Run>& gate) {
  std::weak_ptr<BootSyncGate> weakSelf = weak_from_this();
  std::weak_ptr<Run> weakRun = gate;
  gate->heartbeat = clock().schedule(
      kHeartbeat,
      [weakSelf, weakRun] {
        auto self = weakSelf.lock();
        auto run = weakRun.lock();
        // A beat that falls into a renewal still under way is skipped, so slow writes do not pile
        // up. After a cancel the marker is left to run out or be cleared by windDown().
        if (!self || !run || !self->session_->mounted() || run->heartbeatBusy ||
            run->token.isCancelled())
          return;
        run->heartbeatBusy = true;
        // The renewal runs detached, so it gets strong pointers that keep the gate and its Run
        // alive while it waits.
        detach(renewMarker(self, run), "auto-sync");
      },
      true);
}

QCoro::Task<void> BootSyncGate::renewMarker(std::shared_ptr<BootSyncGate> self,
                                            std::shared_ptr<Run> gate) {
  try {
    auto marking = self->session_->env().markForeground(gate->accountId, gate->request.profileId);
    co_await std::move(marking);
  } catch (...) {
    // A failed renewal does not end the gate; it is logged, and a later beat can try again.
    self->session_->print("[auto-sync] foreground heartbeat failed: " +
                          describeException(std::current_exception()));
  }
  // Reached after success and failure alike. If the flag stayed set, the later beats would be
  // skipped.
  gate->heartbeatBusy = false;
}

QCoro::Task<void> BootSyncGate::syncItems(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  const Request& request = gate->request;
  for (size_t i = 0; i < request.items.size(); ++i) {
    // Checked between sources. With four items and a cancel during the second, the third and
    // fourth get a timeout result here, while the second gets its result from its own stream.
    if (gate->totalCapReached || gate->token.isCancelled()) {
      for (size_t j = i; j < request.items.size(); ++j) {
        const Source& never = request.items[j].source;
        gate->results.push_back(BootSyncResult{never.id, never.name, BootSyncOutcome::timeout,
                                               kTimeCapReached, false, nullptr});
      }
      break;
    }
    const SourceSyncWorkItem& item = request.items[i];
    if (request.background) {
      auto reading = session_->env().backgroundEnabled(item.source.id, request.profileId);
      // A source switched off for background sync is passed over without a result, so it does not
      // count in the total that is logged at the end.
      if (!co_await std::move(reading)) continue;
    }
    std::optional<Millis> budget;
    // The budget comes from the units of this one item. Without it, silence or the gate's token
    // can still cut the source short.
    if (request.enforceCaps && !request.background) {
      budget = bootSyncPerSourceCap(bootSyncUnits(item));
    }
    auto syncing =
        syncOneSource(gate, item.source, item.contentTypes, budget, static_cast<int>(i) + 1);
    gate->results.push_back(co_await std::move(syncing));
  }
}

QCoro::Task<BootSyncResult> BootSyncGate::syncOneSource(std::shared_ptr<Run> gate, Source source,
                                                        CatalogueContentTypeSet contentTypes,
                                                        std::optional<Millis> budget, int index) {
  auto self = shared_from_this();
  auto run = std::make_shared<SourceRun>();
  followGateToken(run, gate->token);
  if (budget) startBudget(run, *budget, clock());
  // Started before the stream is opened, so a source that sends nothing at all also stalls after
  // 45 s.
  restartWatchdog(run, &clock());

  std::weak_ptr<BootSyncGate> weak = weak_from_this();
  auto onProgress = [weak, index, name = source.name](const SyncProgress& value) {
    if (auto gateSelf = weak.lock()) gateSelf->showProgress(value, index, name);
  };
  try {
    auto stream = session_->env().syncWithProgress(
        gate->request.profileId, source,
        syncOptions(*gate, run->token, std::move(contentTypes), source.name));
    run->subscription = stream.listen(observeSource(run, source, &clock(), onProgress));
  } catch (...) {
    const auto error = std::current_exception();
    // Opening the stream can throw before there is anything to observe; finishing the run here
    // lets the wait below end.
    run->finish(BootSyncResult{source.id, source.name, BootSyncOutcome::error,
                               describeException(error), source.share.has_value(), error});
  }
  // During this wait the coroutine holds the strong pointer to the run, while the observer and
  // timers hold weak ones. finish() stores the result before it completes the wait, so the
  // dereference at the end is valid.
  co_await run->done->wait();
  run->subscription.cancel();
  run->watchdog.reset();
  run->budget.reset();
  co_return *run->result;
}

SyncWithProgressOptions BootSyncGate::syncOptions(const Run& gate, const CancelToken& sourceToken,
                                                  CatalogueContentTypeSet contentTypes,
                                                  const std::string& sourceName) {
  SyncWithProgressOptions options;
  options.background = gate.request.background;
  options.cancelToken = sourceToken;
  options.contentTypes = std::move(contentTypes);
  SyncExecutionContext execution;
  execution.mode =
      gate.request.background ? SyncExecutionMode::interactive : SyncExecutionMode::blocking;
  execution.sourceName = sourceName;
  // Read when the source starts, so a caller sets the session's decision time before it runs the
  // gate.
  execution.notBefore = session_->decisionTime();
  std::weak_ptr<BootSyncGate> weak = weak_from_this();
  // The guard is called later, from within the sync, so it carries its own copy of the token and a
  // weak pointer to the gate.
  execution.beforePublish = [weak, sourceToken] { return refuseUnlessCurrent(weak, sourceToken); };
  options.execution = std::move(execution);
  return options;
}

// The write guard of a gate's sync: checked inside the publishing
// transaction, it refuses the write once the gate's session or profile is
// no longer current.
QCoro::Task<void> BootSyncGate::refuseUnlessCurrent(std::weak_ptr<BootSyncGate> weak,
                                                    CancelToken sourceToken) {
  auto self = weak.lock();
  // A gate that no longer exists refuses the write as well. The exception is an HttpException,
  // which isRequestError() accepts, so a set flag can still make the result a timeout.
  if (!self || !self->writesStillCurrent(sourceToken)) {
    throw http::HttpException::cancelled("sync_session_changed");
  }
  co_return;
}

bool BootSyncGate::writesStillCurrent(const CancelToken& sourceToken) const {
  if (!session_->mounted() || sourceToken.isCancelled()) return false;
  // Read at the moment of the write and not remembered from the start, so a profile switched
  // during the sync is noticed. Having no current profile refuses too.
  const auto current = session_->env().currentProfileIdNow();
  return current.has_value() && current == profileId_;
}

void BootSyncGate::showProgress(const SyncProgress& value, int index,
                                const std::string& sourceName) {
  if (!session_->mounted()) return;
  const auto* current = std::get_if<BootSyncRunning>(&session_->state());
  // Progress updates a running state but does not bring one back once the state is of another
  // kind.
  if (!current) return;
  session_->setState(current->copyWith(progressChanges(*current, value, index, sourceName)));
}

QCoro::Task<void> BootSyncGate::windDown(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  // The heartbeat stops before the marker is cleared, or a new beat could write it again
  // afterwards.
  gate->playerWatch.reset();
  gate->heartbeat.reset();
  if (session_->mounted()) {
    // The marker and the keep-alive have separate handlers, so a failure to clear the one does not
    // prevent stopping the other.
    try {
      auto clearing = session_->env().clearForeground(gate->accountId, gate->request.profileId);
      co_await std::move(clearing);
    } catch (...) {
      session_->print("[auto-sync] foreground cleanup failed: " +
                      describeException(std::current_exception()));
    }
  }
  if (gate->keepAliveStarted) {
    try {
      auto stopping = session_->env().stopKeepAlive();
      co_await std::move(stopping);
    } catch (...) {
      // The keep-alive ends with the work it kept alive.
    }
  }
  gate->totalCap.reset();
  visibilityTimer_.reset();
  // A newer gate may have stored its own token during the waits above. That one is left in place,
  // so stop() still reaches the newer gate.
  if (token_ && *token_ == gate->token) token_.reset();
}

QCoro::Task<void> BootSyncGate::recordResults(std::shared_ptr<Run> gate) {
  auto self = shared_from_this();
  const std::vector<std::string> succeeded = succeededIds(gate->results);
  auto publishing = publication_->afterGate(succeeded, gate->request.background);
  co_await std::move(publishing);
  // After a stop no error times are written, so the sources it cut short are not held back as if
  // they had timed out.
  if (!stopRequested_) {
    auto marking = markTimeouts(gate->results);
    co_await std::move(marking);
  }
  auto tracking = session_->env().recordSyncedForProfile(gate->request.profileId, succeeded);
  co_await std::move(tracking);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock().monotonic() - gate->started);
  session_->print("boot_sync: gate finished in " + std::to_string(elapsed.count()) +
                  "ms \xE2\x80\x94 " + std::to_string(succeeded.size()) + "/" +
                  std::to_string(gate->results.size()) + " OK");
}

// A recorded error time keeps the due-work rules away from the source for
// the next 6 hours.
QCoro::Task<void> BootSyncGate::markTimeouts(std::vector<BootSyncResult> results) {
  auto self = shared_from_this();
  for (const auto& r : results) {
    if (r.outcome != BootSyncOutcome::timeout) continue;
    // Handled for each source by itself, so one mark that fails does not keep the remaining ones
    // from being written.
    try {
      auto marking = session_->env().markError(r.sourceId, "boot_sync_timeout");
      co_await std::move(marking);
    } catch (...) {
      session_->print("boot_sync: markError failed for " + r.sourceId + ": " +
                      describeException(std::current_exception()));
    }
  }
}

void BootSyncGate::settle(const Run& gate) {
  const auto successes = std::count_if(gate.results.begin(), gate.results.end(), [](const auto& r) {
    return r.outcome == BootSyncOutcome::success;
  });
  // A stop ends the gate as Done before the background and recap checks.
  if (stopRequested_) {  // NOLINT(bugprone-branch-clone)
    session_->setState(BootSyncDone{});
  } else if (gate.request.background) {
    // Taken with failures too: a background gate shows no recap and passes its results along in
    // the finished state.
    showBackgroundDone(gate.results);
  } else if (successes != static_cast<std::ptrdiff_t>(gate.results.size())) {
    // Three successes among four results lead here, four among four to Done.
    session_->setState(BootSyncRecap{gate.results});
  } else {
    session_->setState(BootSyncDone{});
  }
  // Queued after the final state is set, whichever branch set it.
  publication_->queueCheck();
}

void BootSyncGate::showBackgroundDone(const std::vector<BootSyncResult>& results) {
  BootSyncBackgroundDone done{results};
  session_->setState(done);
  std::weak_ptr<BootSyncGate> weak = weak_from_this();
  backgroundDoneTimer_ = clock().schedule(kBackgroundDoneHold, [weak, done] {
    auto self = weak.lock();
    if (!self || !self->session_->mounted()) return;
    // Compared by value, so when another gate has since finished with different results, this
    // timer does not close that state early.
    const auto* current = std::get_if<BootSyncBackgroundDone>(&self->session_->state());
    if (current && *current == done) self->session_->setState(BootSyncDone{});
  });
}

}  // namespace ombrix
