/*
 * Decides at start-up, and again during the session, which sources need work, and starts it: a
 * push of a catalogue already on the device, a blocking gate, a background gate or a first import.
 * run() and reevaluate() read the sources, the profile and the sync times, split the due items and
 * hand the full ones to runAutomaticWork. Flags such as running_ and reevaluating_ keep these
 * roads apart, and requests that must wait sit in pending fields until drainReevaluation starts
 * one. A session change moves the epoch, so a coroutine that resumes with an old one gives up.
 * start() attaches the services read through env(), so it comes before run().
 */
#include "core/sync/boot_sync_workflow.h"

#include <algorithm>
#include <utility>

#include <QMetaObject>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

constexpr Millis kOneHour{3600000};

// Every full item's source was synced on this device before: the gate then
// bounds its time.
bool allLocallySynced(const std::optional<std::set<std::string>>& synced,
                      const std::vector<SourceSyncWorkItem>& items) {
  // No set means the local rows could not be read; nothing then proves an earlier sync, so the
  // gate gets no time limit from here.
  if (!synced) return false;
  return std::all_of(items.begin(), items.end(),
                     [&](const SourceSyncWorkItem& i) { return synced->count(i.source.id) != 0; });
}

LastSyncedByType typedLastSynced(const std::map<std::string, ContentSyncStates>& bySource) {
  LastSyncedByType typed;
  for (const auto& [id, states] : bySource) {
    // The entry is made even when none of the source's types has a time, so the source appears
    // with an empty map.
    auto& times = typed[id];
    for (const auto& [type, row] : states) {
      if (row.lastSyncAt) times[type] = *row.lastSyncAt;
    }
  }
  return typed;
}

// The data of a source's "Startup source decision" log line.
nlohmann::ordered_json startupDecisionData(const Source& source,
                                           const std::vector<SourceSyncWorkItem>& work,
                                           const std::map<std::string, DateTime>& lastErrors,
                                           DateTime now, bool tv) {
  nlohmann::ordered_json startupTypes = nlohmann::ordered_json::array();
  if (source.autoSyncLiveOnStartup) startupTypes.push_back("live");
  if (source.autoSyncMovieOnStartup) startupTypes.push_back("movie");
  if (source.autoSyncSeriesOnStartup) startupTypes.push_back("series");
  nlohmann::ordered_json selected = nlohmann::ordered_json::array();
  bool pushOnly = false;
  // A source may own several items; their types are gathered into one list, and one push-only item
  // is enough to set the flag.
  for (const auto& item : work) {
    if (item.source.id != source.id) continue;
    for (CatalogueContentType type : item.contentTypes)
      selected.push_back(std::string(toName(type)));
    pushOnly = pushOnly || item.pushOnly;
  }
  const auto error = lastErrors.find(source.id);
  return {{"source_id", source.id},
          {"tv", tv},
          {"active", source.isActive},
          {"remote_busy", serverSyncRunsNow(source, now)},
          {"startup_types", startupTypes},
          {"last_local_error", error == lastErrors.end()
                                   ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(error->second.toIso8601String())},
          {"selected_types", selected},
          {"push_only", pushOnly}};
}

}  // namespace

// Joins the schedule fields of each source into one comparable text. An active M3U source "a" with
// connection version 3, no intervals and live sync on start-up gives
// "a:true:m3u:3:null:null:null:null:true:false:false". Fields left out, such as the name, can
// change without causing a new decision.
std::string bootSyncScheduleSignature(const std::vector<Source>& sources) {
  auto text = [](const std::optional<int64_t>& v) {
    return v ? std::to_string(*v) : std::string("null");
  };
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  std::vector<std::string> parts;
  parts.reserve(sources.size());
  for (const Source& s : sources) {
    // The definition version stands in only when there is no connection version; with one present,
    // a change of the definition version alone leaves the signature as it was.
    const std::optional<int64_t> version =
        s.connectionVersion ? s.connectionVersion : s.definitionVersion;
    parts.push_back(s.id + ":" + flag(s.isActive) + ":" + (s.isXtream() ? "xtream" : "m3u") + ":" +
                    text(version) + ":" + text(s.autoSyncEveryDays) + ":" +
                    text(s.autoSyncLiveEveryDays) + ":" + text(s.autoSyncMovieEveryDays) + ":" +
                    text(s.autoSyncSeriesEveryDays) + ":" + flag(s.autoSyncLiveOnStartup) + ":" +
                    flag(s.autoSyncMovieOnStartup) + ":" + flag(s.autoSyncSeriesOnStartup));
  }
  // Sorting makes the signature independent of the list's order, so a mere reordering of the
  // sources does not count as a changed schedule.
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "|";
    out += parts[i];
  }
  return out;
}

// Each part is built from the ones before it. Members are initialised in the order of their
// declaration, so the class must declare session_, publication_, gate_ and firstImport_ in this
// order.
BootSyncWorkflow::BootSyncWorkflow(BootSyncStateHost& host)
    : session_(std::make_shared<BootSyncSession>(host)),
      publication_(std::make_shared<BootSyncPublication>(session_)),
      gate_(std::make_shared<BootSyncGate>(session_, publication_)),
      firstImport_(std::make_shared<BootSyncFirstImport>(session_, gate_)) {}

void BootSyncWorkflow::start(std::shared_ptr<const BootSyncServices> services, Clock& clock) {
  // The services go in first, because the steps below and the snapshot callback rely on what is
  // attached here.
  session_->env().attach(std::move(services), clock);
  session_->setDecisionTime(clock.now());
  stopped_ = false;
  context_ = std::make_unique<QObject>();
  publication_->start();
  // weak_from_this() needs the workflow to be owned by a shared_ptr already. The weak reference
  // keeps the subscription, which the workflow itself holds, from keeping its owner alive in a
  // cycle.
  std::weak_ptr<BootSyncWorkflow> weak = weak_from_this();
  sourcesSubscription_ = env().watchSources([weak](const std::vector<Source>& sources) {
    if (auto self = weak.lock()) self->onScheduleSnapshot(sources);
  });
}

void BootSyncWorkflow::stop() {
  // A second call does nothing, so the teardown below runs once for each start().
  if (stopped_) return;
  stopped_ = true;
  // The subscription goes before context_, so that no new snapshot arrives to queue a drain.
  // Destroying context_ then discards a drain still waiting in the event loop.
  sourcesSubscription_.reset();
  publication_->stop();
  context_.reset();
  gate_->dispose();
}

// ---- The start-up decision

QCoro::Task<void> BootSyncWorkflow::run() {
  // The coroutine frame holds this reference, so the workflow outlives each suspension even when
  // its owner lets go of it. The other coroutines here do the same.
  auto self = shared_from_this();
  if (!session_->mounted()) co_return;
  env().logInfo("Startup requested", {{"tv", env().isTv()},
                                      {"already_decided", session_->decided()},
                                      {"running", running_},
                                      {"session_epoch", session_->epoch()}});
  // One decision is taken per session: once decided is set, later calls end here until the flag is
  // cleared, as drainReevaluation does before a rerun.
  if (session_->decided() || ownsFirstImport() || isBootSyncRunning(session_->state()) || running_)
    co_return;
  // A reevaluation still deciding may start a gate: the start-up decision
  // follows it instead of racing it.
  if (reevaluating_) {
    rerunPending_ = true;
    co_return;
  }
  running_ = true;
  try {
    auto ready = session_->ensureReady();
    co_await std::move(ready);
    auto deciding = decideAtStartup();
    co_await std::move(deciding);
  } catch (...) {
    const auto error = std::current_exception();
    // A failure also ends in a final state, so that no view keeps waiting for a decision. The
    // decided flag is not set here: after a failure that came before startDecidedWork set it, a
    // later run() can decide again.
    session_->setState(BootSyncDone{});
    env().logWarning("Startup deferred", {{"error_type", bootSyncErrorTypeName(error)}});
    print("[auto-sync] startup deferred: " + describeException(error));
  }
  // Cleared before the drain, which returns at once while running_ is set and would leave the
  // queued work where it is.
  running_ = false;
  drainReevaluation();
}

QCoro::Task<void> BootSyncWorkflow::decideAtStartup() {
  auto self = shared_from_this();
  // Taken before the first wait. A session change in the meantime moves the session's epoch, and
  // the isCurrent checks below then drop this decision without starting work for the old session.
  const uint64_t epoch = session_->epoch();
  session_->setDecisionTime(session_->clock().now());
  auto reading = readSubject(false);
  const std::optional<Subject> subject = co_await std::move(reading);
  if (!subject) {
    session_->setState(BootSyncDone{});
    co_return;
  }
  if (!session_->isCurrent(epoch) || ownsFirstImport()) co_return;
  auto registering = env().registerBackgroundDefaults(subject->sources, subject->profileId);
  co_await std::move(registering);
  if (!session_->isCurrent(epoch)) co_return;
  auto hydrating = hydrateSortMetadata(*subject);
  co_await std::move(hydrating);
  auto pictureReading = readSyncPicture(subject->profileId, false);
  const SyncPicture picture = co_await std::move(pictureReading);
  // Read again after the waits, so that due times are judged by the moment of the decision and not
  // by the moment the reads began.
  const DateTime now = session_->clock().now();
  // On-start-up content types already requested in this session are not
  // requested again.
  const auto work =
      dueWork(subject->sources, picture, true, now, session_->startupTypesFor(subject->profileId));
  logStartupDecisions(subject->sources, work, picture, now);
  auto starting = startDecidedWork(subject->profileId, split(work), picture, epoch);
  co_await std::move(starting);
}

// Reads the sources and then the current profile; a decision needs both, so a failure of either
// gives nullopt instead of an exception. `reevaluating` changes nothing but the printed text.
QCoro::Task<std::optional<BootSyncWorkflow::Subject>> BootSyncWorkflow::readSubject(
    bool reevaluating) {
  auto self = shared_from_this();
  Subject subject;
  try {
    auto reading = env().sources();
    subject.sources = co_await std::move(reading);
  } catch (...) {
    print((reevaluating ? "boot_sync: reevaluate cannot resolve sources ("
                        : "boot_sync: cannot resolve sources, skipping gate (") +
          describeException(std::current_exception()) + ")");
    co_return std::nullopt;
  }
  try {
    auto reading = env().currentProfile();
    subject.profileId = (co_await std::move(reading)).id;
  } catch (...) {
    print((reevaluating ? "boot_sync: reevaluate cannot resolve profile ("
                        : "boot_sync: cannot resolve profile, skipping gate (") +
          describeException(std::current_exception()) + ")");
    co_return std::nullopt;
  }
  co_return subject;
}

// Starts the sort metadata of every source, in interactive mode when the
// profile has a source with background sync switched on (otherwise the
// blocking enrichment queue takes it).
QCoro::Task<void> BootSyncWorkflow::hydrateSortMetadata(Subject subject) {
  auto self = shared_from_this();
  auto reading = env().backgroundSourceIds(subject.profileId);
  const bool interactive = !(co_await std::move(reading)).empty();
  env().hydrateSortMetadata(subject.sources, interactive);
}

// Each read that fails is printed and the decision goes on with the rest:
// without local rows every source counts as never synced here, without the
// profile tracker no push-only work is made, without typed rows the source's
// last sync time stands for all three content types.
QCoro::Task<BootSyncWorkflow::SyncPicture> BootSyncWorkflow::readSyncPicture(std::string profileId,
                                                                             bool reevaluating) {
  auto self = shared_from_this();
  SyncPicture picture;
  try {
    auto reading = env().localSyncStates();
    const auto rows = co_await std::move(reading);
    picture = pictureOfRows(rows);
  } catch (...) {
    // Goes back to an empty picture, whose locallySynced has no value; the two reads below still
    // add what they can.
    picture = SyncPicture{};
    print((reevaluating ? "boot_sync: reevaluate local sync state read failed ("
                        : "boot_sync: local sync state read failed, falling back (") +
          describeException(std::current_exception()) + ")");
  }
  try {
    auto reading = env().profileSyncedIds(profileId);
    picture.profileSynced = co_await std::move(reading);
  } catch (...) {
    print((reevaluating ? "boot_sync: reevaluate per-profile sync tracker read failed ("
                        : "boot_sync: per-profile sync tracker read failed (") +
          describeException(std::current_exception()) + ")");
  }
  try {
    auto reading = env().contentSyncStates();
    const auto bySource = co_await std::move(reading);
    // This read comes last because its times replace the whole map and are not merged into it:
    // once one source has typed rows, the source-wide times from pictureOfRows are gone for all
    // sources. An empty answer leaves them in place.
    if (!bySource.empty()) picture.lastSyncedByType = typedLastSynced(bySource);
  } catch (...) {
    print((reevaluating
               ? "boot_sync: reevaluate typed content state read failed, using source timestamp ("
               : "boot_sync: typed content sync state read failed, using source timestamp (") +
          describeException(std::current_exception()) + ")");
  }
  co_return picture;
}

BootSyncWorkflow::SyncPicture BootSyncWorkflow::pictureOfRows(
    const std::map<std::string, LocalSourceSyncState>& rows) {
  SyncPicture picture;
  // The set is given a value even when there are no rows, which tells "read, nothing synced" from
  // the missing value of a failed read.
  picture.locallySynced.emplace();
  for (const auto& [id, row] : rows) {
    // A row counts as synced by its last sync time alone. One that holds just an error time goes
    // into lastErrors but not into locallySynced, so its source still counts as new to this
    // device.
    if (row.lastSyncAt) {
      picture.locallySynced->insert(id);
      for (CatalogueContentType type : allCatalogueContentTypes())
        picture.lastSyncedByType[id][type] = *row.lastSyncAt;
    }
    if (row.lastSyncErrorAt) picture.lastErrors[id] = *row.lastSyncErrorAt;
    if (row.lastSyncedDefinitionVersion)
      picture.definitionVersions[id] = *row.lastSyncedDefinitionVersion;
    if (row.lastSyncedConnectionVersion)
      picture.connectionVersions[id] = *row.lastSyncedConnectionVersion;
  }
  return picture;
}

// Turns the picture into the options and maps that sourceSyncWorkItems expects. The start-up
// decision passes includeStartupRefresh as true with the types already requested; a reevaluation
// passes false and an empty map.
std::vector<SourceSyncWorkItem> BootSyncWorkflow::dueWork(
    const std::vector<Source>& sources, const SyncPicture& picture, bool includeStartupRefresh,
    DateTime now, std::map<std::string, CatalogueContentTypeSet> requested) {
  SourceSyncWorkOptions options;
  options.currentProfileSyncedSourceIds = picture.profileSynced;
  options.includeStartupRefresh = includeStartupRefresh;
  options.now = now;
  options.requestedStartupTypesBySource = std::move(requested);
  return sourceSyncWorkItems(sources, picture.lastSyncedByType, picture.lastErrors,
                             picture.connectionVersions, picture.definitionVersions,
                             picture.locallySynced.value_or(std::set<std::string>{}), options);
}

// Separates items that need a push from those that need a sync, keeping their order. A push-only
// item is reduced to its source, so its content types are not carried further.
BootSyncWorkflow::DueWork BootSyncWorkflow::split(const std::vector<SourceSyncWorkItem>& work) {
  DueWork due;
  for (const auto& item : work) {
    if (item.pushOnly) {
      due.pushOnly.push_back(item.source);
    } else {
      due.full.push_back(item);
    }
  }
  return due;
}

void BootSyncWorkflow::logStartupDecisions(const std::vector<Source>& sources,
                                           const std::vector<SourceSyncWorkItem>& work,
                                           const SyncPicture& picture, DateTime now) const {
  const bool tv = env().isTv();
  for (const Source& source : sources) {
    env().logInfo("Startup source decision",
                  startupDecisionData(source, work, picture.lastErrors, now, tv));
  }
}

// While the player is active, the work starts only when all of it can run
// in the background. Either way the start-up decision of the session is
// taken.
QCoro::Task<void> BootSyncWorkflow::startDecidedWork(std::string profileId, DueWork due,
                                                     SyncPicture picture, uint64_t epoch) {
  auto self = shared_from_this();
  if (!session_->isCurrent(epoch)) co_return;
  // Push-only work counts as well: due is empty when both of its lists are.
  bool startable = !due.empty();
  if (startable && env().playerActive()) {
    // With push-only work alone the list passed here is empty and the answer is true, so pushes
    // may start during playback.
    auto checking = canRunAllInBackground(profileId, due.full, picture.locallySynced);
    startable = co_await std::move(checking);
  }
  // Set before any push or gate and also when nothing starts, so a later run() does not take the
  // same decision again while this work goes on or after it.
  session_->setDecided(true);
  if (!startable) {
    session_->setState(BootSyncDone{});
    co_return;
  }
  // Pushes go first and are awaited, so the gate does not begin until they are through. The
  // session may have changed by then, hence the new epoch check.
  if (!due.pushOnly.empty()) {
    auto pushing = runPushOnly(profileId, due.pushOnly);
    co_await std::move(pushing);
    if (!session_->isCurrent(epoch)) co_return;
  }
  if (due.full.empty()) {
    session_->setState(BootSyncDone{});
    co_return;
  }
  print("boot_sync: " + std::to_string(due.full.size()) +
        " source(s) due \xE2\x80\x94 blocking gate");
  // The time limits apply when each full source was synced here before. With two due sources of
  // which one is new to the device, the foreground gate runs without limits for both.
  auto working =
      runAutomaticWork(profileId, due.full, allLocallySynced(picture.locallySynced, due.full),
                       picture.locallySynced.value_or(std::set<std::string>{}), epoch);
  co_await std::move(working);
}

// ---- The reevaluation

QCoro::Task<void> BootSyncWorkflow::reevaluate() {
  auto self = shared_from_this();
  if (!session_->mounted() || ownsFirstImport()) co_return;
  // Taken before the waits and used for the whole round: for what is due, for the one-hour check
  // and for the attempts noted, so the three agree with each other.
  const DateTime now = session_->clock().now();
  if (reevaluating_ || running_) {
    interruptWhenProfileMoved();
    co_return;
  }
  if (isBootSyncRunning(session_->state())) co_return;
  reevaluating_ = true;
  try {
    auto deciding = decideAgain(now);
    co_await std::move(deciding);
  } catch (...) {
    const auto error = std::current_exception();
    session_->setState(BootSyncDone{});
    if (session_->mounted()) {
      env().logWarning("Reevaluation deferred", {{"error_type", bootSyncErrorTypeName(error)}});
    }
    print("[auto-sync] reevaluation deferred: " + describeException(error));
  }
  // Reached after success and failure alike; the drain below would do nothing while the flag is
  // still set.
  reevaluating_ = false;
  drainReevaluation();
}

// A reevaluation that arrives while other work decides or runs is dropped,
// unless the current profile is no longer the latest gate's: that work is
// then interrupted and a reevaluation queued behind it.
void BootSyncWorkflow::interruptWhenProfileMoved() {
  const std::optional<std::string>& gateProfile = gate_->profileId();
  // Before the first gate there is no profile to compare with, and the call is simply dropped. If
  // the latest gate ran for profile p1 and the current one is now p2, the work is interrupted and
  // the pending flag lets the next drain decide for p2.
  if (gateProfile && env().currentProfileIdNow() != gateProfile) interrupt(true);
}

QCoro::Task<void> BootSyncWorkflow::decideAgain(DateTime now) {
  auto self = shared_from_this();
  auto ready = session_->ensureReady();
  co_await std::move(ready);
  const uint64_t epoch = session_->epoch();
  session_->setDecisionTime(session_->clock().now());
  auto reading = readSubject(true);
  const std::optional<Subject> subject = co_await std::move(reading);
  // A missing subject ends the round quietly and leaves the state alone, unlike the start-up
  // decision, which moves to BootSyncDone.
  if (!subject || !session_->isCurrent(epoch) || ownsFirstImport()) co_return;
  auto registering = env().registerBackgroundDefaults(subject->sources, subject->profileId);
  co_await std::move(registering);
  if (!session_->isCurrent(epoch)) co_return;
  auto pictureReading = readSyncPicture(subject->profileId, true);
  const SyncPicture picture = co_await std::move(pictureReading);
  // On-start-up flags play no part during the session, and a source is
  // started at most once an hour.
  std::vector<SourceSyncWorkItem> work;
  for (auto& item : dueWork(subject->sources, picture, false, now, {})) {
    // Tested per source and not per content type: a source attempted at 10:00 is left out at 10:40
    // even if another of its types has come due.
    if (!session_->attemptedWithin(item.source.id, now, kOneHour)) work.push_back(std::move(item));
  }
  DueWork due = split(work);
  bool go = session_->isCurrent(epoch) && !due.empty();
  if (go && env().playerActive()) {
    auto checking = canRunAllInBackground(subject->profileId, due.full, picture.locallySynced);
    go = co_await std::move(checking);
  }
  // A gate may have started during the waits above, so the state is looked at once more right
  // before the work begins.
  if (!go || isBootSyncRunning(session_->state())) co_return;
  auto starting = startReevaluatedWork(subject->profileId, std::move(due), picture, epoch, now);
  co_await std::move(starting);
}

QCoro::Task<void> BootSyncWorkflow::startReevaluatedWork(std::string profileId, DueWork due,
                                                         SyncPicture picture, uint64_t epoch,
                                                         DateTime now) {
  auto self = shared_from_this();
  // Attempts are noted before the work and for both kinds, so a source whose push or sync then
  // fails also waits out the hour before the next reevaluation takes it up.
  for (const auto& item : due.full) session_->noteAutomaticAttempt(item.source.id, now);
  for (const auto& source : due.pushOnly) session_->noteAutomaticAttempt(source.id, now);
  if (!due.pushOnly.empty()) {
    auto pushing = runPushOnly(profileId, due.pushOnly);
    co_await std::move(pushing);
  }
  if (!session_->isCurrent(epoch) || due.full.empty()) co_return;
  print("boot_sync: reevaluate \xE2\x80\x94 " + std::to_string(due.full.size()) + " source(s) due");
  auto working =
      runAutomaticWork(profileId, due.full, allLocallySynced(picture.locallySynced, due.full),
                       picture.locallySynced.value_or(std::set<std::string>{}), epoch);
  co_await std::move(working);
}

// ---- The roads

// For sources whose catalogue is already on the device but not yet pushed
// for this profile. A failed push is printed; its source is offered again
// by the next decision.
QCoro::Task<void> BootSyncWorkflow::runPushOnly(std::string profileId,
                                                std::vector<Source> sources) {
  auto self = shared_from_this();
  const uint64_t epoch = session_->epoch();
  std::vector<std::string> pushed;
  for (const Source& source : sources) {
    // Checked between pushes: one already under way is allowed to finish, and the remaining
    // sources are skipped once the session has changed.
    if (!session_->isCurrent(epoch)) break;
    try {
      auto pushing = env().pushUserCatalogFromLocal(profileId, source.id);
      const int64_t items = co_await std::move(pushing);
      print("boot_sync: push-only OK for " + source.id + " (" + source.name + ") \xE2\x80\x94 " +
            std::to_string(items) + " items");
      // Reached when the push did not throw, so a failed source is missing from the list and is
      // not recorded as synced for the profile.
      pushed.push_back(source.id);
    } catch (...) {
      print("boot_sync: push-only FAILED for " + source.id + ": " +
            describeException(std::current_exception()));
    }
  }
  // Also runs when the loop broke off early: pushes that did succeed are recorded under the
  // profile they were made for. The refresh below needs more, namely at least one success and a
  // session that is still current.
  auto tracking = env().recordSyncedForProfile(profileId, pushed);
  co_await std::move(tracking);
  if (!pushed.empty() && session_->isCurrent(epoch)) env().invalidateAfterPush();
}

// The foreground part first; a stop drops the background part, a recap
// holds it back until it is dismissed.
QCoro::Task<void> BootSyncWorkflow::runAutomaticWork(std::string profileId,
                                                     std::vector<SourceSyncWorkItem> items,
                                                     bool enforceCaps,
                                                     std::set<std::string> locallySynced,
                                                     uint64_t epoch) {
  auto self = shared_from_this();
  // Comes before the first wait, so the request is on record before other work on this thread gets
  // a turn.
  session_->reserveRequestedWork(profileId, items);
  auto reading = env().backgroundSourceIds(profileId);
  const std::set<std::string> backgroundIds = co_await std::move(reading);
  // The background part comes first in the returned pair, although the foreground part is run
  // first.
  auto [background, foreground] = partitionAutomaticSyncWork(items, backgroundIds, locallySynced);
  if (!session_->isCurrent(epoch)) co_return;
  if (!foreground.empty()) {
    auto gate = runGate(profileId, foreground, enforceCaps, false);
    co_await std::move(gate);
    // Two ways to end early: the gate was asked to stop, as cancel() does, or the session changed
    // while it ran. In both cases the background part is left unstarted.
    if (gate_->stopRequested() || !session_->isCurrent(epoch)) co_return;
    if (isBootSyncRecap(session_->state())) {
      // The items and their profile belong together: dismissRecap takes both and interrupt clears
      // both, so held-back work cannot start under another profile.
      deferredBackgroundWork_ = std::move(background);
      deferredBackgroundProfileId_ = profileId;
      co_return;
    }
  }
  if (!background.empty()) {
    // Limits are on here whatever enforceCaps says; that flag concerns the foreground gate alone.
    auto gate = runGate(profileId, background, true, true);
    co_await std::move(gate);
  }
}

QCoro::Task<bool> BootSyncWorkflow::canRunAllInBackground(
    std::string profileId, std::vector<SourceSyncWorkItem> items,
    std::optional<std::set<std::string>> locallySynced) {
  auto self = shared_from_this();
  if (items.empty()) co_return true;
  auto reading = env().backgroundSourceIds(profileId);
  const auto background = co_await std::move(reading);
  // One source is enough to turn the answer to false: each needs background sync switched on and
  // an earlier sync on this device. Unknown local state counts as no, because a first sync would
  // need the blocking gate.
  const bool all =
      locallySynced && std::all_of(items.begin(), items.end(), [&](const SourceSyncWorkItem& i) {
        return background.count(i.source.id) != 0 && locallySynced->count(i.source.id) != 0;
      });
  co_return all;
}

QCoro::Task<void> BootSyncWorkflow::runGate(std::string profileId,
                                            std::vector<SourceSyncWorkItem> items, bool enforceCaps,
                                            bool background) {
  // This is no coroutine of its own; it moves the arguments into the request and hands the gate's
  // task to the caller. A gate made during a first import is marked as not cancellable, in line
  // with the refusal in cancel().
  return gate_->run(BootSyncGate::Request{.profileId = std::move(profileId),
                                          .items = std::move(items),
                                          .enforceCaps = enforceCaps,
                                          .background = background,
                                          .cancellable = !firstImportActive_});
}

void BootSyncWorkflow::dismissRecap() {
  if (!session_->mounted() || !isBootSyncRecap(session_->state())) return;
  // The recap has to go first, since drainReevaluation holds back reruns and reevaluations while
  // one is shown.
  session_->setState(BootSyncDone{});
  // Both fields are emptied as they are taken, so the held-back work is started once and a later
  // recap begins without leftovers.
  auto items = std::exchange(deferredBackgroundWork_, {});
  auto profileId = std::exchange(deferredBackgroundProfileId_, std::nullopt);
  if (profileId && !items.empty()) {
    // Set here and not in the coroutine, so that other requests already see the workflow as busy;
    // runHeldBackGate clears it and then drains the queue.
    running_ = true;
    detach(runHeldBackGate(*profileId, std::move(items)), "auto-sync");
  } else {
    drainReevaluation();
  }
}

QCoro::Task<void> BootSyncWorkflow::runHeldBackGate(std::string profileId,
                                                    std::vector<SourceSyncWorkItem> items) {
  auto self = shared_from_this();
  try {
    auto gate = runGate(profileId, items, true, true);
    co_await std::move(gate);
  } catch (...) {
    print("[auto-sync] held-back background work failed: " +
          describeException(std::current_exception()));
  }
  running_ = false;
  drainReevaluation();
}

void BootSyncWorkflow::cancel() {
  // A first import is exempt: its gate cannot be cancelled from here.
  if (!session_->mounted() || !isBootSyncRunning(session_->state()) || firstImportActive_) return;
  // The view goes away at once; the gate winds down behind it.
  session_->setState(BootSyncDone{});
  // runAutomaticWork sees this stop through stopRequested() and drops its background part.
  gate_->stop("user_cancelled");
}

// ---- The first import

QCoro::Task<void> BootSyncWorkflow::startFirstImport(std::string profileId,
                                                     std::optional<std::string> sourceId,
                                                     bool resume) {
  auto self = shared_from_this();
  // At most one import runs and one waits. A further request is dropped and does not replace the
  // one already waiting.
  if (!session_->mounted() || firstImportActive_ || pendingFirstImport_) co_return;
  PendingFirstImport request{std::move(profileId), resume, std::move(sourceId)};
  // A request that comes while other work decides or runs is kept for drainReevaluation, which
  // serves it before the other queued work.
  if (running_ || reevaluating_ || isBootSyncRunning(session_->state())) {
    pendingFirstImport_ = std::move(request);
    co_return;
  }
  auto importing = runFirstImport(std::move(request));
  co_await std::move(importing);
}

QCoro::Task<void> BootSyncWorkflow::runFirstImport(PendingFirstImport request) {
  auto self = shared_from_this();
  // Asked when the import starts and not when it was requested, because a queued request may have
  // lost its purpose while it waited.
  if (session_->mounted() && firstImport_->pendingSetupFor(request.profileId)) {
    running_ = true;
    // While this is set, cancel() refuses and further import requests are dropped; running_ keeps
    // the decisions and the drain out.
    firstImportActive_ = true;
    auto importing = firstImport_->run(request.profileId, request.sourceId, request.resume);
    co_await std::move(importing);
    running_ = false;
    firstImportActive_ = false;
  }
  // Also an import that found nothing to import (the setup was completed,
  // cleared or never pending for the profile) hands the queue on.
  drainReevaluation();
}

QCoro::Task<void> BootSyncWorkflow::retryFirstImport(std::string profileId, std::string sourceId) {
  auto self = shared_from_this();
  if (!session_->mounted()) co_return;
  // While a customization import is pending, a retry takes the normal import road, with its queue.
  // An empty source id becomes no id at all.
  if (firstImport_->customizationImportPending()) {
    auto starting = startFirstImport(
        profileId, sourceId.empty() ? std::nullopt : std::optional<std::string>(sourceId), false);
    co_await std::move(starting);
    co_return;
  }
  // Unlike a first import, this retry is not queued: when something else runs or the player is
  // active, the call has no effect.
  if (running_ || reevaluating_ || env().playerActive() || isBootSyncRunning(session_->state()))
    co_return;
  running_ = true;
  auto retrying = firstImport_->retry(profileId, sourceId);
  co_await std::move(retrying);
  running_ = false;
  drainReevaluation();
}

// ---- The queue and the session

void BootSyncWorkflow::drainReevaluation() {
  if (!session_->mounted() || running_ || reevaluating_ || isBootSyncRunning(session_->state()))
    return;
  // A queued first import goes first, even while a recap is shown.
  if (pendingFirstImport_) {
    // Copied and cleared before the start, because the import can reach its own drain and would
    // otherwise find the same request again.
    const PendingFirstImport pending = *pendingFirstImport_;
    pendingFirstImport_.reset();
    detach(runFirstImport(pending), "auto-sync");
    return;
  }
  // Other queued work waits for the recap's dismissal.
  if (isBootSyncRecap(session_->state())) return;
  if (rerunPending_) {
    rerunPending_ = false;
    // Without this, run() would return at its first check, since the session has already decided.
    session_->setDecided(false);
    detach(run(), "auto-sync");
  } else if (reevaluatePending_) {
    reevaluatePending_ = false;
    detach(reevaluate(), "auto-sync");
  }
}

// A changed schedule runs the start-up decision again once nothing else
// runs; the first list only records its signature. The drain is queued, so
// that it never runs inside the source cell's own update.
void BootSyncWorkflow::onScheduleSnapshot(const std::vector<Source>& sources) {
  std::string signature = bootSyncScheduleSignature(sources);
  // An unset signature marks the first list, which must not trigger a rerun because run() takes
  // the first decision itself.
  const bool changed = scheduleSignature_ && *scheduleSignature_ != signature;
  scheduleSignature_ = std::move(signature);
  if (!changed) return;
  // Set before the context check, so that even without a queued drain the request is there for the
  // next drain that comes.
  rerunPending_ = true;
  if (!context_) return;
  std::weak_ptr<BootSyncWorkflow> weak = weak_from_this();
  // context_ as the receiver ties the call to the time between start() and stop(): once it is
  // destroyed, Qt drops the queued call.
  QMetaObject::invokeMethod(
      context_.get(),
      [weak] {
        if (auto self = weak.lock()) self->drainReevaluation();
      },
      Qt::QueuedConnection);
}

void BootSyncWorkflow::interrupt(bool wasRunning) {
  // The epoch moves first, so that work resumed from here on already finds itself outdated. The
  // queued import, the rerun and the held-back items belonged to the old session and are cleared
  // with it.
  session_->beginNewEpoch();
  pendingFirstImport_.reset();
  rerunPending_ = false;
  deferredBackgroundWork_.clear();
  deferredBackgroundProfileId_.reset();
  // Assigned and not merged: with nothing running, an earlier queued reevaluation is dropped as
  // well. running_ and reevaluating_ are left alone, because the interrupted coroutines clear them
  // as they end, and their drain then starts the reevaluation queued here.
  reevaluatePending_ = wasRunning;
  gate_->stop("sync_session_changed");
  session_->setState(BootSyncDone{});
}

QCoro::Task<void> BootSyncWorkflow::resetForSessionChange() {
  auto self = shared_from_this();
  // Has to be read before interrupt(), which sets the state to BootSyncDone and would hide a
  // running gate. The mounted check comes first because reading the state of an unmounted host
  // throws.
  const bool wasRunning =
      running_ || reevaluating_ || (session_->mounted() && isBootSyncRunning(session_->state()));
  interrupt(wasRunning);
  auto revoking = session_->revokeAfterPrevious();
  co_await std::move(revoking);
}

}  // namespace ombrix
