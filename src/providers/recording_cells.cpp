/*
 * Connects the recording notifier and the background recording run to the state container.
 * recordingDependencies gathers closures that look up the profile, sources, guide, credentials and
 * tokens when they are called, and makeRecordingNotifier builds the notifier on them and ends it
 * with its provider. The background run opens a separate container for one profile id, so the same
 * providers and notifier code work there without a profile having been chosen. The sign-in and
 * sign-out hook has to be installed with the root container before it can suspend anything.
 */
#include "providers/recording_cells.h"

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/api/api_config.h"
#include "core/api/auth_state.h"
#include "core/epg/local_epg_refresh_service.h"
#include "core/recordings/recording_background.h"
#include "core/startup/startup_cache.h"
#include "core/sync/source_actions.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

const state::Provider<std::shared_ptr<RecordingBridge>> recordingBridgeProvider(
    [](state::Ref&) -> std::shared_ptr<RecordingBridge> {
      // The platform's recorder is looked up when the provider is built, so one installed later is
      // not seen until the provider is rebuilt.
      auto bridge = TokenStorage::platform().recorder;
      return bridge ? bridge : RecordingBridge::none();
    },
    state::ProviderOptions{}.named("recordingBridgeProvider"));

const state::Provider<std::shared_ptr<RecordingNotifier>> recordingProvider(
    [](state::Ref& ref) { return makeRecordingNotifier(ref); },
    state::ProviderOptions{}.named("recordingProvider"));

namespace {

// A profile that fails to load surfaces as an exception in the awaiting caller. The container is
// used before the wait and not after it.
QCoro::Task<RecordingProfile> currentRecordingProfile(state::ProviderContainer* container) {
  auto readTask = container->read(currentProfileProvider.future());
  const Profile profile = co_await std::move(readTask);
  co_return RecordingProfile{profile.id, profile.name};
}

QCoro::Task<std::vector<Source>> currentSources(state::ProviderContainer* container) {
  auto readTask = container->read(sourcesProvider.future());
  const ProfileScopedList<Source> sources = co_await std::move(readTask);
  co_return std::vector<Source>(sources.begin(), sources.end());
}

QCoro::Task<std::optional<LocalChannel>> findRecordedChannel(state::ProviderContainer* container,
                                                             std::string id) {
  auto repository = container->read(localChannelRepositoryProvider);
  auto findByIdTask = repository->findById(std::move(id));
  co_return co_await std::move(findByIdTask);
}

// Waits twice: for the actions object, then for the credentials. The local shared pointer keeps
// the actions alive during the second wait.
QCoro::Task<XtreamCredentials> recordedSourceCredentials(state::ProviderContainer* container,
                                                         std::string sourceId) {
  auto readTask = container->read(sourceActionsProvider.future());
  std::shared_ptr<SourceActions> actions = co_await std::move(readTask);
  auto getXtreamCredentialsTask = actions->getXtreamCredentials(std::move(sourceId));
  co_return co_await std::move(getXtreamCredentialsTask);
}

QCoro::Task<std::vector<LocalEpgProgram>> recordedGuide(state::ProviderContainer* container,
                                                        std::string sourceId, std::string tvgId,
                                                        DateTime from, DateTime to) {
  auto repository = container->read(localEpgRepositoryProvider);
  auto pending99 =
      repository->getProgramsForChannel(std::move(sourceId), std::move(tvgId), from, to);
  co_return co_await std::move(pending99);
}

// Takes the bridge by value so the coroutine owns it while it waits. A standard exception is
// logged and swallowed, so a recorder that cannot suspend does not break off the sign-in or
// sign-out that awaits this.
QCoro::Task<void> suspendAll(std::shared_ptr<RecordingBridge> bridge) {
  try {
    auto suspendTask = bridge->suspend();
    co_await std::move(suspendTask);
  } catch (const std::exception& e) {
    qCWarning(lcRecordings).noquote() << "[recordings] suspend skipped:" << e.what();
  }
}

// One profile of the background run: a container whose current profile is
// that profile alone.
class ContainerProfileRun final : public RecordingProfileRun {
 public:
  explicit ContainerProfileRun(std::string profileId) : profileId_(std::move(profileId)) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        currentProfileProvider.overrideWith([id = profileId_](state::Ref&) -> QCoro::Task<Profile> {
          // Only the id and a fixed creation time (the epoch) are set. Everything else keeps its
          // default, so currentRecordingProfile in this container returns the id with a default
          // name.
          Profile profile;
          profile.id = id;
          profile.createdAt = DateTime::fromMillisecondsSinceEpoch(0, true);
          co_return profile;
        }));
    container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // The result of the refresh is not passed on; an exception from it does reach the caller.
  QCoro::Task<void> refreshGuide(std::string sourceId) override {
    auto service = container_->read(localEpgRefreshServiceProvider);
    auto refreshWithOutcomeTask = service->refreshWithOutcome(std::move(sourceId), profileId_);
    co_await std::move(refreshWithOutcomeTask);
  }
  // Reading the provider builds a notifier whose closures point at this container, so it sees this
  // profile's data while using the same platform recorder as the rest of the process.
  QCoro::Task<void> reconcile() override {
    auto notifier = container_->read(recordingProvider);
    auto reconcileTask = notifier->reconcile();
    co_await std::move(reconcileTask);
  }
  // The coroutine works through this object, so the run must be kept alive until the returned task
  // has finished.
  QCoro::Task<void> dispose() override { co_await container_->dispose(); }

 private:
  std::string profileId_;
  std::unique_ptr<state::ProviderContainer> container_;
};

// The startup cache is loaded to the end before the tokens are asked about. If the load throws,
// the question is not asked and the exception goes to the caller.
QCoro::Task<bool> backgroundSignedIn() {
  auto loadTask = StartupCache::load();
  co_await std::move(loadTask);
  auto hasTokensTask = TokenStorage::hasTokens();
  co_return co_await std::move(hasTokensTask);
}

QCoro::Task<std::shared_ptr<RecordingProfileRun>> openBackgroundProfile(std::string profileId) {
  co_return std::make_shared<ContainerProfileRun>(std::move(profileId));
}

}  // namespace

RecordingNotifierDependencies recordingDependencies(state::Ref& ref) {
  // The closures below keep this raw pointer, so they must not be called once the container is
  // gone.
  state::ProviderContainer* container = &ref.container();
  RecordingNotifierDependencies deps;
  // Watched, so a new bridge rebuilds the notifier. The profile and sources are read inside
  // closures instead, so a change of profile is picked up at the next call without a rebuild.
  deps.bridge = ref.watch(recordingBridgeProvider);
  deps.clock = &ref.clock();
  deps.currentProfile = [container] { return currentRecordingProfile(container); };
  deps.sources = [container] { return currentSources(container); };
  deps.findChannel = [container](std::string id) {
    return findRecordedChannel(container, std::move(id));
  };
  deps.playbackUrl = [container](LocalChannel row, std::string profileId) {
    return resolvePlaybackUrl(std::move(row), std::move(profileId), *container);
  };
  deps.xtreamCredentials = [container](std::string sourceId) {
    return recordedSourceCredentials(container, std::move(sourceId));
  };
  deps.sourceDnsMapJson = [] { return SourceDnsPreferences::instance().nativeMapJson(); };
  // The address is fixed when the dependencies are built, while the tokens, the device id and the
  // DNS map are asked for at each call. A renewed token is therefore used without a new notifier.
  deps.apiBaseUrl = ApiConfig::baseUrl();
  deps.accessToken = [] { return TokenStorage::getAccessToken(); };
  deps.refreshToken = [] { return TokenStorage::getRefreshToken(); };
  deps.deviceId = [] { return TokenStorage::getOrCreateDeviceId(); };
  deps.programmes = [container](std::string sourceId, std::string tvgId, DateTime from,
                                DateTime to) {
    return recordedGuide(container, std::move(sourceId), std::move(tvgId), from, to);
  };
  return deps;
}

std::shared_ptr<RecordingNotifier> makeRecordingNotifier(state::Ref& ref) {
  auto notifier = RecordingNotifier::create(recordingDependencies(ref));
  // The callback shares ownership, so the notifier still exists when the provider is disposed,
  // even if nobody else holds it.
  ref.onDispose([notifier] { notifier->dispose(); });
  return notifier;
}

void installRecordingHooks(state::ProviderContainer& root) {
  // This is an assignment: installing the hooks for another container replaces the earlier one.
  AuthSessionHooks::instance().suspendRecordings =
      [container = &root, alive = root.aliveToken()]() -> QCoro::Task<void> {
    // The raw pointer may be used only after this check. With the container gone, the hook still
    // returns a task, over the bridge without a recorder.
    if (alive.expired()) return suspendAll(RecordingBridge::none());
    return suspendAll(container->read(recordingBridgeProvider));
  };
}

QCoro::Task<void> recordingBackgroundMain() {
  RecordingBackgroundDependencies deps;
  // The recorder is handed over as it is, null included; the fallback in recordingBridgeProvider
  // does not apply here.
  deps.bridge = TokenStorage::platform().recorder;
  deps.signedIn = [] { return backgroundSignedIn(); };
  deps.initializeDns = [] { initializeSourceDns(TokenStorage::sharedPrefs()); };
  deps.openProfile = [](std::string profileId) {
    return openBackgroundProfile(std::move(profileId));
  };
  // The argument selects the overload that takes the dependencies, so this is not a recursive
  // call.
  auto recordingBackgroundMainTask = recordingBackgroundMain(std::move(deps));
  co_await std::move(recordingBackgroundMainTask);
}

}  // namespace ombrix
