#include "providers/boot_sync_cells.h"

#include <cxxabi.h>
#include <algorithm>
#include <typeinfo>

#include <QMetaObject>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "models/catalogue_content_type.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/named_port_registry.h"

namespace ombrix {

namespace {

constexpr Millis kOneHour{3600000};
constexpr Millis kPreferenceSyncWait{2000};

}  // namespace

std::string bootSyncErrorTypeName(const std::exception_ptr& error) {
  if (!error) return "unknown";
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    type = &typeid(e);
  } catch (...) {
    return "unknown";
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type->name();
  std::free(demangled);
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

std::string bootSyncScheduleSignature(const std::vector<Source>& sources) {
  auto text = [](const std::optional<int64_t>& v) {
    return v ? std::to_string(*v) : std::string("null");
  };
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  std::vector<std::string> parts;
  parts.reserve(sources.size());
  for (const Source& s : sources) {
    const std::optional<int64_t> version =
        s.connectionVersion ? s.connectionVersion : s.definitionVersion;
    parts.push_back(s.id + ":" + flag(s.isActive) + ":" + (s.isXtream() ? "xtream" : "m3u") + ":" +
                    text(version) + ":" + text(s.autoSyncEveryDays) + ":" +
                    text(s.autoSyncLiveEveryDays) + ":" + text(s.autoSyncMovieEveryDays) + ":" +
                    text(s.autoSyncSeriesEveryDays) + ":" + flag(s.autoSyncLiveOnStartup) + ":" +
                    flag(s.autoSyncMovieOnStartup) + ":" + flag(s.autoSyncSeriesOnStartup));
  }
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "|";
    out += parts[i];
  }
  return out;
}

// ---- frame

BootSyncStateNotifier::BootSyncStateNotifier()
    : sessionReady_(std::make_shared<SharedCompletion>()),
      decisionTime_(Clock::system().now()),
      publicationQueue_(std::make_shared<SharedCompletion>()) {
  sessionReady_->complete();
  publicationQueue_->complete();
}

BootSyncStateNotifier::~BootSyncStateNotifier() { dispose(); }

Clock& BootSyncStateNotifier::clock() const {
  if (services_ && services_->clock) return *services_->clock;
  return container_ ? container_->clock() : Clock::system();
}

void BootSyncStateNotifier::print(const std::string& line) const {
  if (services_ && services_->print) services_->print(line);
}

bool BootSyncStateNotifier::playerActive() const {
  AppLifecycleTracker* tracker =
      services().lifecycle ? services().lifecycle : &AppLifecycleTracker::instance();
  return tracker->playerActive();
}

void BootSyncStateNotifier::setBootState(BootSyncState next) {
  if (mounted()) setState(std::move(next));
}

BootSyncState BootSyncStateNotifier::build(state::Ref& ref) {
  container_ = &ref.container();
  services_ = ref.read(bootSyncServicesProvider);
  decisionTime_ = clock().now();
  disposed_ = false;
  context_ = std::make_unique<QObject>();
  // The window becoming active again checks for foreign publications.
  AppLifecycleTracker* tracker =
      services().lifecycle ? services().lifecycle : &AppLifecycleTracker::instance();
  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  QObject::connect(tracker, &AppLifecycleTracker::lifecycleChanged, context_.get(),
                   [weak](AppLifecycleState lifecycle) {
                     auto self = weak.lock();
                     if (self && lifecycle == AppLifecycleState::resumed)
                       self->queuePublicationCheck();
                   });
  registerPort();
  queuePublicationCheck(true);
  if (services().watchSources) {
    sourcesSubscription_ = services().watchSources([weak](const std::vector<Source>& sources) {
      if (auto self = weak.lock()) self->onScheduleSnapshot(sources);
    });
  }
  ref.onDispose([weak] {
    if (auto self = weak.lock()) self->dispose();
  });
  return BootSyncIdle{};
}

void BootSyncStateNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  sourcesSubscription_.reset();
  if (publicationPortHeld_) {
    NamedPortRegistry::instance().removePort(kBootSyncPublicationPort);
    publicationPortHeld_ = false;
  }
  context_.reset();
  visibilityTimer_.reset();
  backgroundDoneTimer_.reset();
  if (gateToken_) gateToken_->cancel("BootSyncStateNotifier disposed");
}

bool BootSyncStateNotifier::ownsFirstImport() const {
  if (!services_) return false;
  if (services().firstSetupImport) {
    if (const auto setup = services().firstSetupImport(); setup && setup->importAfterCustomization)
      return true;
  }
  if (!services().pendingCustomization) return false;
  const auto pending = services().pendingCustomization();
  if (!pending || !pending->importPending) return false;
  const auto owner = services().cachedTokenOwner ? services().cachedTokenOwner() : std::nullopt;
  return owner && *owner == pending->ownerId;
}

void BootSyncStateNotifier::interrupt(bool wasRunning) {
  ++sessionEpoch_;
  pendingFirstImport_.reset();
  requestedWork_.clear();
  rerunPending_ = false;
  deferredBackgroundWork_.clear();
  deferredBackgroundProfileId_.reset();
  reevaluatePending_ = wasRunning;
  stopRequested_ = true;
  if (gateToken_) gateToken_->cancel("sync_session_changed");
  alreadyDecided_ = false;
  setBootState(BootSyncDone{});
}

QCoro::Task<void> BootSyncStateNotifier::resetForSessionChange() {
  auto self = shared_from_this();
  const bool wasRunning = running_ || reevaluating_ || (mounted() && isBootSyncRunning(state()));
  interrupt(wasRunning);
  auto previous = sessionReady_;
  auto next = std::make_shared<SharedCompletion>();
  sessionReady_ = next;
  detach(chainRevocation(previous, self, next), "auto-sync");
  co_await next->wait();
}

QCoro::Task<void> BootSyncStateNotifier::chainRevocation(
    std::shared_ptr<SharedCompletion> previous, std::shared_ptr<BootSyncStateNotifier> self,
    std::shared_ptr<SharedCompletion> next) {
  try {
    co_await previous->wait();
  } catch (...) {
    // The previous revocation's failure does not hold this one back.
  }
  try {
    auto revoking = self->revokeSession();
    co_await std::move(revoking);
    next->complete();
  } catch (...) {
    next->fail(std::current_exception());
  }
}

QCoro::Task<void> BootSyncStateNotifier::ensureSessionReady() {
  auto self = shared_from_this();
  auto ready = sessionReady_;
  try {
    co_await ready->wait();
    co_return;
  } catch (...) {
  }
  auto fresh = std::make_shared<SharedCompletion>();
  sessionReady_ = fresh;
  try {
    auto revoking = revokeSession();
    co_await std::move(revoking);
    fresh->complete();
  } catch (...) {
    fresh->fail(std::current_exception());
    throw;
  }
}

QCoro::Task<void> BootSyncStateNotifier::revokeSession() {
  auto self = shared_from_this();
  if (!mounted()) co_return;
  if (services().revokeSession) {
    auto revoking = services().revokeSession();
    co_await std::move(revoking);
  }
  if (services().clearForeground) {
    auto clearing = services().clearForeground(std::nullopt, std::nullopt);
    co_await std::move(clearing);
  }
}

// ---- decision

QCoro::Task<void> BootSyncStateNotifier::run() {
  auto self = shared_from_this();
  if (!mounted()) co_return;
  if (services().logInfo) {
    services().logInfo("Startup requested", {{"tv", services().isTv ? services().isTv() : false},
                                             {"already_decided", alreadyDecided_},
                                             {"running", running_},
                                             {"session_epoch", sessionEpoch_}});
  }
  if (alreadyDecided_ || ownsFirstImport() || isBootSyncRunning(state()) || running_) co_return;
  // A reevaluation still deciding may start a gate: the start-up decision
  // follows it instead of racing it.
  if (reevaluating_) {
    rerunPending_ = true;
    co_return;
  }
  running_ = true;
  try {
    auto ready = ensureSessionReady();
    co_await std::move(ready);
    auto deciding = runInternal();
    co_await std::move(deciding);
  } catch (...) {
    const auto error = std::current_exception();
    setBootState(BootSyncDone{});
    if (services().logWarning)
      services().logWarning("Startup deferred", {{"error_type", bootSyncErrorTypeName(error)}});
    print("[auto-sync] startup deferred: " + describeException(error));
  }
  running_ = false;
  drainReevaluation();
}

QCoro::Task<BootSyncStateNotifier::SyncPicture> BootSyncStateNotifier::readSyncPicture(
    std::string profileId, bool reevaluating) {
  auto self = shared_from_this();
  SyncPicture picture;
  try {
    auto reading = services().localSyncStates();
    const auto rows = co_await std::move(reading);
    picture.locallySynced.emplace();
    for (const auto& [id, row] : rows) {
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
  } catch (...) {
    picture = SyncPicture{};
    print((reevaluating ? "boot_sync: reevaluate local sync state read failed ("
                        : "boot_sync: local sync state read failed, falling back (") +
          describeException(std::current_exception()) + ")");
  }
  try {
    auto reading = services().profileSyncedIds(profileId);
    picture.profileSynced = co_await std::move(reading);
  } catch (...) {
    print((reevaluating ? "boot_sync: reevaluate per-profile sync tracker read failed ("
                        : "boot_sync: per-profile sync tracker read failed (") +
          describeException(std::current_exception()) + ")");
  }
  try {
    auto reading = services().contentSyncStates();
    const auto bySource = co_await std::move(reading);
    if (!bySource.empty()) {
      LastSyncedByType typed;
      for (const auto& [id, states] : bySource) {
        auto& times = typed[id];
        for (const auto& [type, row] : states) {
          if (row.lastSyncAt) times[type] = *row.lastSyncAt;
        }
      }
      picture.lastSyncedByType = std::move(typed);
    }
  } catch (...) {
    print((reevaluating
               ? "boot_sync: reevaluate typed content state read failed, using source timestamp ("
               : "boot_sync: typed content sync state read failed, using source timestamp (") +
          describeException(std::current_exception()) + ")");
  }
  co_return picture;
}

std::vector<SourceSyncWorkItem> BootSyncStateNotifier::dueWork(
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

namespace {

struct SplitWork {
  std::vector<Source> pushOnly;
  std::vector<SourceSyncWorkItem> full;
};

SplitWork splitWork(const std::vector<SourceSyncWorkItem>& work) {
  SplitWork split;
  for (const auto& item : work) {
    if (item.pushOnly) {
      split.pushOnly.push_back(item.source);
    } else {
      split.full.push_back(item);
    }
  }
  return split;
}

// Every full item's source was synced on this device before.
bool allLocallySynced(const std::optional<std::set<std::string>>& synced,
                      const std::vector<SourceSyncWorkItem>& items) {
  if (!synced) return false;
  return std::all_of(items.begin(), items.end(),
                     [&](const SourceSyncWorkItem& i) { return synced->count(i.source.id) != 0; });
}

}  // namespace

QCoro::Task<void> BootSyncStateNotifier::runInternal() {
  auto self = shared_from_this();
  const uint64_t epoch = sessionEpoch_;
  decisionTime_ = clock().now();
  std::vector<Source> sources;
  try {
    auto reading = services().sources();
    sources = co_await std::move(reading);
  } catch (...) {
    print("boot_sync: cannot resolve sources, skipping gate (" +
          describeException(std::current_exception()) + ")");
    setBootState(BootSyncDone{});
    co_return;
  }
  std::string profileId;
  try {
    auto reading = services().currentProfile();
    profileId = (co_await std::move(reading)).id;
  } catch (...) {
    print("boot_sync: cannot resolve profile, skipping gate (" +
          describeException(std::current_exception()) + ")");
    setBootState(BootSyncDone{});
    co_return;
  }
  if (!isCurrentEpoch(epoch)) co_return;
  if (ownsFirstImport()) co_return;
  auto registering = registerBackgroundDefaults(sources, profileId);
  co_await std::move(registering);
  if (!isCurrentEpoch(epoch)) co_return;

  auto backgroundReading = backgroundSourceIds(profileId);
  const bool interactive = !(co_await std::move(backgroundReading)).empty();
  if (services().hydrateSortMetadata) services().hydrateSortMetadata(sources, interactive);

  auto pictureReading = readSyncPicture(profileId, false);
  const SyncPicture picture = co_await std::move(pictureReading);
  const DateTime now = clock().now();
  const auto work = dueWork(sources, picture, true, now, startupTypesFor(profileId));

  if (services().logInfo) {
    const bool tv = services().isTv ? services().isTv() : false;
    for (const Source& source : sources) {
      nlohmann::ordered_json startupTypes = nlohmann::ordered_json::array();
      if (source.autoSyncLiveOnStartup) startupTypes.push_back("live");
      if (source.autoSyncMovieOnStartup) startupTypes.push_back("movie");
      if (source.autoSyncSeriesOnStartup) startupTypes.push_back("series");
      nlohmann::ordered_json selected = nlohmann::ordered_json::array();
      bool pushOnly = false;
      for (const auto& item : work) {
        if (item.source.id != source.id) continue;
        for (CatalogueContentType type : item.contentTypes)
          selected.push_back(std::string(toName(type)));
        pushOnly = pushOnly || item.pushOnly;
      }
      const auto error = picture.lastErrors.find(source.id);
      services().logInfo(
          "Startup source decision",
          {{"source_id", source.id},
           {"tv", tv},
           {"active", source.isActive},
           {"remote_busy", (source.contentSyncInProgress || source.liveSyncInProgress) &&
                               source.hasFreshSyncProgress(now)},
           {"startup_types", startupTypes},
           {"last_local_error", error == picture.lastErrors.end()
                                    ? nlohmann::ordered_json(nullptr)
                                    : nlohmann::ordered_json(error->second.toIso8601String())},
           {"selected_types", selected},
           {"push_only", pushOnly}});
    }
  }

  SplitWork split = splitWork(work);
  if (!isCurrentEpoch(epoch)) co_return;
  if (split.pushOnly.empty() && split.full.empty()) {
    alreadyDecided_ = true;
    setBootState(BootSyncDone{});
    co_return;
  }
  if (playerActive()) {
    auto checking = canRunAllInBackground(profileId, split.full, picture.locallySynced);
    if (!co_await std::move(checking)) {
      alreadyDecided_ = true;
      setBootState(BootSyncDone{});
      co_return;
    }
  }
  alreadyDecided_ = true;
  if (!split.pushOnly.empty()) {
    auto pushing = runPushOnly(profileId, split.pushOnly);
    co_await std::move(pushing);
    if (!isCurrentEpoch(epoch)) co_return;
  }
  if (split.full.empty()) {
    setBootState(BootSyncDone{});
    co_return;
  }
  print("boot_sync: " + std::to_string(split.full.size()) +
        " source(s) due \xE2\x80\x94 blocking gate");
  const bool enforceCaps = allLocallySynced(picture.locallySynced, split.full);
  auto working = runAutomaticWork(profileId, split.full, enforceCaps,
                                  picture.locallySynced.value_or(std::set<std::string>{}), epoch);
  co_await std::move(working);
}

QCoro::Task<void> BootSyncStateNotifier::runAutomaticWork(std::string profileId,
                                                          std::vector<SourceSyncWorkItem> items,
                                                          bool enforceCaps,
                                                          std::set<std::string> locallySynced,
                                                          uint64_t epoch) {
  auto self = shared_from_this();
  reserveRequestedWork(profileId, items);
  auto reading = backgroundSourceIds(profileId);
  const std::set<std::string> backgroundIds = co_await std::move(reading);
  auto [background, foreground] = partitionAutomaticSyncWork(items, backgroundIds, locallySynced);
  if (!isCurrentEpoch(epoch)) co_return;
  if (!foreground.empty()) {
    auto gate = runGate(profileId, foreground, enforceCaps);
    co_await std::move(gate);
    if (stopRequested_ || !isCurrentEpoch(epoch)) co_return;
    if (isBootSyncRecap(state())) {
      deferredBackgroundWork_ = std::move(background);
      deferredBackgroundProfileId_ = profileId;
      co_return;
    }
  }
  if (!background.empty()) {
    auto gate = runGate(profileId, background, true, true);
    co_await std::move(gate);
  }
}

QCoro::Task<void> BootSyncStateNotifier::runPushOnly(std::string profileId,
                                                     std::vector<Source> sources) {
  auto self = shared_from_this();
  const uint64_t epoch = sessionEpoch_;
  std::vector<std::string> pushed;
  for (const Source& source : sources) {
    if (!isCurrentEpoch(epoch)) break;
    try {
      auto pushing = services().pushUserCatalogFromLocal(profileId, source.id);
      const int64_t items = co_await std::move(pushing);
      print("boot_sync: push-only OK for " + source.id + " (" + source.name + ") \xE2\x80\x94 " +
            std::to_string(items) + " items");
      pushed.push_back(source.id);
    } catch (...) {
      print("boot_sync: push-only FAILED for " + source.id + ": " +
            describeException(std::current_exception()));
    }
  }
  for (const std::string& id : pushed) {
    try {
      auto marking = services().markSyncedForProfile(profileId, id);
      co_await std::move(marking);
    } catch (...) {
      print("boot_sync: profile sync tracker write failed for " + profileId + ":" + id + ": " +
            describeException(std::current_exception()));
    }
  }
  if (!pushed.empty() && isCurrentEpoch(epoch) && services().invalidateAfterPush)
    services().invalidateAfterPush();
}

QCoro::Task<void> BootSyncStateNotifier::reevaluate() {
  auto self = shared_from_this();
  if (!mounted() || ownsFirstImport()) co_return;
  const DateTime now = clock().now();
  if (reevaluating_ || running_) {
    const auto current =
        services().currentProfileIdNow ? services().currentProfileIdNow() : std::nullopt;
    if (gateProfileId_ && current != gateProfileId_) interrupt(true);
    co_return;
  }
  if (isBootSyncRunning(state())) co_return;
  reevaluating_ = true;
  try {
    auto ready = ensureSessionReady();
    co_await std::move(ready);
    const uint64_t epoch = sessionEpoch_;
    decisionTime_ = clock().now();
    bool finished = false;
    std::vector<Source> sources;
    std::string profileId;
    try {
      auto reading = services().sources();
      sources = co_await std::move(reading);
    } catch (...) {
      print("boot_sync: reevaluate cannot resolve sources (" +
            describeException(std::current_exception()) + ")");
      finished = true;
    }
    if (!finished) {
      try {
        auto reading = services().currentProfile();
        profileId = (co_await std::move(reading)).id;
      } catch (...) {
        print("boot_sync: reevaluate cannot resolve profile (" +
              describeException(std::current_exception()) + ")");
        finished = true;
      }
    }
    if (!finished && (!isCurrentEpoch(epoch) || ownsFirstImport())) finished = true;
    if (!finished) {
      auto registering = registerBackgroundDefaults(sources, profileId);
      co_await std::move(registering);
      finished = !isCurrentEpoch(epoch);
    }
    if (!finished) {
      auto pictureReading = readSyncPicture(profileId, true);
      const SyncPicture picture = co_await std::move(pictureReading);
      std::vector<SourceSyncWorkItem> work;
      for (auto& item : dueWork(sources, picture, false, now, {})) {
        const auto last = lastAutomaticAttempt_.find(item.source.id);
        if (last == lastAutomaticAttempt_.end() || now.difference(last->second) >= kOneHour)
          work.push_back(std::move(item));
      }
      SplitWork split = splitWork(work);
      bool go = isCurrentEpoch(epoch) && !(split.pushOnly.empty() && split.full.empty());
      if (go && playerActive()) {
        auto checking = canRunAllInBackground(profileId, split.full, picture.locallySynced);
        go = co_await std::move(checking);
      }
      if (go && isBootSyncRunning(state())) go = false;
      // A start-up run arriving while this decided was queued; it decides
      // again after this work.
      if (go) {
        for (const auto& item : split.full) lastAutomaticAttempt_[item.source.id] = now;
        for (const auto& source : split.pushOnly) lastAutomaticAttempt_[source.id] = now;
        if (!split.pushOnly.empty()) {
          auto pushing = runPushOnly(profileId, split.pushOnly);
          co_await std::move(pushing);
        }
        if (isCurrentEpoch(epoch) && !split.full.empty()) {
          print("boot_sync: reevaluate \xE2\x80\x94 " + std::to_string(split.full.size()) +
                " source(s) due");
          const bool enforceCaps = allLocallySynced(picture.locallySynced, split.full);
          auto working =
              runAutomaticWork(profileId, split.full, enforceCaps,
                               picture.locallySynced.value_or(std::set<std::string>{}), epoch);
          co_await std::move(working);
        }
      }
    }
  } catch (...) {
    const auto error = std::current_exception();
    setBootState(BootSyncDone{});
    if (mounted() && services().logWarning)
      services().logWarning("Reevaluation deferred",
                            {{"error_type", bootSyncErrorTypeName(error)}});
    print("[auto-sync] reevaluation deferred: " + describeException(error));
  }
  reevaluating_ = false;
  drainReevaluation();
}

QCoro::Task<void> BootSyncStateNotifier::registerBackgroundDefaults(std::vector<Source> sources,
                                                                    std::string profileId) {
  auto self = shared_from_this();
  try {
    if (services().profilePreferencesSync) {
      try {
        auto syncing = withTimeout(services().profilePreferencesSync(), kPreferenceSyncWait,
                                   "profile preferences", clock());
        co_await std::move(syncing);
      } catch (const TimeoutException&) {
        // Waited long enough: the defaults go on without the pulled values.
      }
    }
    if (services().registerBackgroundSources) {
      auto registering = services().registerBackgroundSources(sources, profileId);
      co_await std::move(registering);
    }
  } catch (...) {
    if (services().logWarning) {
      services().logWarning("Background sync defaults deferred",
                            {{"error_type", bootSyncErrorTypeName(std::current_exception())}});
    }
  }
}

QCoro::Task<std::set<std::string>> BootSyncStateNotifier::backgroundSourceIds(
    std::string profileId) {
  auto self = shared_from_this();
  if (!services().backgroundSourceIds) co_return std::set<std::string>{};
  try {
    auto reading = services().backgroundSourceIds(profileId);
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::set<std::string>{};
  }
}

QCoro::Task<bool> BootSyncStateNotifier::canRunAllInBackground(
    std::string profileId, std::vector<SourceSyncWorkItem> items,
    std::optional<std::set<std::string>> locallySynced) {
  auto self = shared_from_this();
  if (items.empty()) co_return true;
  auto reading = backgroundSourceIds(profileId);
  const auto background = co_await std::move(reading);
  for (const auto& item : items) {
    if (!background.count(item.source.id)) co_return false;
    if (!locallySynced || !locallySynced->count(item.source.id)) co_return false;
  }
  co_return true;
}

void BootSyncStateNotifier::reserveRequestedWork(const std::string& profileId,
                                                 const std::vector<SourceSyncWorkItem>& items) {
  for (const auto& item : items) {
    if (item.contentTypes.empty()) continue;
    auto& types = requestedWork_[profileId + ":" + item.source.id];
    types.insert(item.contentTypes.begin(), item.contentTypes.end());
  }
}

std::map<std::string, CatalogueContentTypeSet> BootSyncStateNotifier::startupTypesFor(
    const std::string& profileId) const {
  std::map<std::string, CatalogueContentTypeSet> out;
  const std::string prefix = profileId + ":";
  for (const auto& [key, types] : requestedWork_) {
    if (key.rfind(prefix, 0) == 0) out[key.substr(prefix.size())] = types;
  }
  return out;
}

void BootSyncStateNotifier::drainReevaluation() {
  if (!mounted() || running_ || reevaluating_ || isBootSyncRunning(state())) return;
  if (pendingFirstImport_) {
    const PendingFirstImport pending = *pendingFirstImport_;
    pendingFirstImport_.reset();
    detach(runFirstImport(pending.profileId, pending.sourceId, pending.resume), "auto-sync");
    return;
  }
  if (isBootSyncRecap(state())) return;
  if (rerunPending_) {
    rerunPending_ = false;
    alreadyDecided_ = false;
    detach(run(), "auto-sync");
  } else if (reevaluatePending_) {
    reevaluatePending_ = false;
    detach(reevaluate(), "auto-sync");
  }
}

void BootSyncStateNotifier::onScheduleSnapshot(const std::vector<Source>& sources) {
  std::string signature = bootSyncScheduleSignature(sources);
  const bool changed = scheduleSignature_ && *scheduleSignature_ != signature;
  scheduleSignature_ = std::move(signature);
  if (!changed) return;
  rerunPending_ = true;
  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  if (!context_) return;
  QMetaObject::invokeMethod(
      context_.get(),
      [weak] {
        if (auto self = weak.lock()) self->drainReevaluation();
      },
      Qt::QueuedConnection);
}

void BootSyncStateNotifier::dismissRecap() {
  if (!mounted() || !isBootSyncRecap(state())) return;
  setBootState(BootSyncDone{});
  auto items = std::exchange(deferredBackgroundWork_, {});
  auto profileId = std::exchange(deferredBackgroundProfileId_, std::nullopt);
  if (profileId && !items.empty()) {
    running_ = true;
    detach(runHeldBackGate(*profileId, std::move(items)), "auto-sync");
  } else {
    drainReevaluation();
  }
}

QCoro::Task<void> BootSyncStateNotifier::runHeldBackGate(std::string profileId,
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

// ---- publication checks

void BootSyncStateNotifier::registerPort() {
  if (!services().registerPublicationPort || !context_) return;
  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  publicationPortHeld_ =
      NamedPortRegistry::instance().registerPort(kBootSyncPublicationPort, context_.get(), [weak] {
        if (auto self = weak.lock()) self->queuePublicationCheck();
      });
}

namespace {
QCoro::Task<void> chainedCheck(std::shared_ptr<SharedCompletion> previous,
                               std::shared_ptr<SharedCompletion> next,
                               std::function<QCoro::Task<void>()> check) {
  try {
    co_await previous->wait();
  } catch (...) {
  }
  try {
    auto checking = check();
    co_await std::move(checking);
  } catch (...) {
  }
  next->complete();
}
}  // namespace

void BootSyncStateNotifier::queuePublicationCheck(bool initial) {
  auto previous = publicationQueue_;
  auto next = std::make_shared<SharedCompletion>();
  publicationQueue_ = next;
  std::weak_ptr<BootSyncStateNotifier> weak = weak_from_this();
  std::function<QCoro::Task<void>()> check = [weak, initial]() -> QCoro::Task<void> {
    if (auto self = weak.lock()) return self->publicationCheck(nullptr, initial);
    return []() -> QCoro::Task<void> { co_return; }();
  };
  detach(chainedCheck(previous, next, std::move(check)), "auto-sync");
}

QCoro::Task<void> BootSyncStateNotifier::publicationCheck(std::shared_ptr<SharedCompletion>,
                                                          bool initial) {
  auto self = shared_from_this();
  if (!mounted()) co_return;
  if (!initial && isBootSyncRunning(state())) co_return;
  try {
    auto reading = services().publicationSnapshot();
    auto snapshot = co_await std::move(reading);
    if (!mounted()) co_return;
    std::vector<std::string> changed;
    if (!initial && publicationSnapshot_) {
      for (const auto& [id, time] : snapshot) {
        if (!time) continue;
        const auto before = publicationSnapshot_->find(id);
        if (before == publicationSnapshot_->end() || before->second != time) changed.push_back(id);
      }
    }
    if (!changed.empty()) {
      auto refreshing = invalidateAfterSuccessfulSync(changed, true);
      co_await std::move(refreshing);
    }
    publicationSnapshot_ = std::move(snapshot);
  } catch (...) {
    print("[auto-sync] publication check deferred: " + describeException(std::current_exception()));
  }
}

QCoro::Task<void> BootSyncStateNotifier::waitForPublicationQueue() {
  auto tail = publicationQueue_;
  co_await tail->wait();
}

QCoro::Task<void> BootSyncStateNotifier::invalidateAfterSuccessfulSync(
    std::vector<std::string> sourceIds, bool background) {
  auto self = shared_from_this();
  if (sourceIds.empty()) co_return;
  if (background) {
    if (services().invalidateLastSynced) {
      for (const auto& id : sourceIds) services().invalidateLastSynced(id);
    }
    if (services().publishCatalogue) {
      auto publishing = services().publishCatalogue();
      co_await std::move(publishing);
    }
    co_return;
  }
  if (services().clearResponseCache) {
    auto clearing = services().clearResponseCache();
    co_await std::move(clearing);
  }
  if (mounted() && services().invalidateFullCatalogue) services().invalidateFullCatalogue();
}

// ---- cells

const state::Provider<std::shared_ptr<const BootSyncServices>> bootSyncServicesProvider(
    [](state::Ref& ref) {
      return std::make_shared<const BootSyncServices>(defaultBootSyncServices(ref.container()));
    },
    state::ProviderOptions{}.named("bootSyncServicesProvider"));

const state::NotifierProvider<BootSyncStateNotifier> bootSyncStateProvider(
    state::ProviderOptions{}.named("bootSyncStateProvider"));

const state::FutureProvider<bool> bootSyncTriggerProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      BootSyncStateNotifier& notifier = ref.read(bootSyncStateProvider.notifier());
      auto self = notifier.shared_from_this();
      auto running = self->run();
      co_await std::move(running);
      co_return true;
    },
    state::ProviderOptions{}.named("bootSyncTriggerProvider"));

const state::Provider<bool> catalogueReadyForUseProvider(
    [](state::Ref& ref) { return catalogueReadyForUse(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("catalogueReadyForUseProvider"));

const state::Provider<bool> bootSyncCompletedProvider(
    [](state::Ref& ref) { return bootSyncCompleted(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("bootSyncCompletedProvider"));

const state::Provider<bool> automaticSyncNoticeVisibleProvider(
    [](state::Ref& ref) { return automaticSyncNoticeVisible(ref.watch(bootSyncStateProvider)); },
    state::ProviderOptions{}.named("automaticSyncNoticeVisibleProvider"));

}  // namespace ombrix
