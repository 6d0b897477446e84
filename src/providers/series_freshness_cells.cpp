/*
 * Wires the series-freshness services into state cells and drives a foreground refresh through
 * them. The small coroutines at the top read profile, sources, catalogue rows, add-ons and
 * credentials through a container handle; the coordinator cell hands them to the origin observer
 * as callbacks. A refresh asks the setting, runs the coordinator's due pass, invalidates the cells
 * that show its outcome, and then sends the notification and works out the next run time. Cells
 * that watch the repository, queue or profile are rebuilt with them, while the callbacks look
 * values up at the moment they are called.
 */
#include "providers/series_freshness_cells.h"

#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/preferences/token_storage.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "core/series_freshness/series_origin_observer.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "core/sync/sync_coordinator.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/series_check_request_store.h"
#include "providers/api_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/xtream_url_builder_cells.h"

namespace ombrix {

namespace {

// The handle is taken by value, here and in the helpers below, so the coroutine frame owns it for
// as long as the task is suspended.
QCoro::Task<std::string> currentProfileIdOf(state::ContainerHandle handle) {
  auto reading = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

// Copies the items out of the profile-scoped list; the scope they were loaded under is dropped, so
// a caller cannot tell from the result which profile it belongs to.
QCoro::Task<std::vector<Source>> profileSources(state::ContainerHandle handle) {
  auto reading = handle.get().read(sourcesProvider.future());
  const ProfileScopedList<Source> sources = co_await std::move(reading);
  co_return std::vector<Source>(sources.begin(), sources.end());
}

QCoro::Task<std::vector<LocalChannel>> seriesRowsOf(state::ContainerHandle handle, int64_t tmdbId) {
  std::shared_ptr<LocalChannelRepository> rows = handle.get().read(localChannelRepositoryProvider);
  auto reading = rows->findByTmdbId(tmdbId, "series");
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<StremioAddonEntry>> enabledAddons(state::ContainerHandle handle) {
  auto reading = handle.get().read(stremioAddonsProvider.future());
  co_return co_await std::move(reading);
}

// A failed look-up becomes an empty string instead of an exception, so callers must treat an empty
// id as "not known".
QCoro::Task<std::string> seriesImdbId(state::ContainerHandle handle, int64_t tmdbId) {
  try {
    auto reading = handle.get().read(imdbIdProvider(ImdbIdRequest{tmdbId, "series"}).future());
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::string();
  }
}

QCoro::Task<std::optional<XtreamCredentials>> credentialsOf(state::ContainerHandle handle,
                                                            std::string profileId,
                                                            std::string sourceId) {
  std::shared_ptr<XtreamUrlBuilder> builder = handle.get().read(xtreamUrlBuilderProvider);
  auto reading = builder->getCredentials(std::move(profileId), std::move(sourceId));
  co_return co_await std::move(reading);
}

QCoro::Task<void> syncSeriesOf(state::ContainerHandle handle, std::string sourceId,
                               std::string profileId, CancelToken token) {
  std::shared_ptr<SyncCoordinator> coordinator = handle.get().read(syncCoordinatorProvider);
  SyncOneOptions options;
  options.cancelToken = token;
  // Restricts the sync to series, so checking one show does not also pull the other content types
  // of the source.
  options.contentTypes = CatalogueContentTypeSet{CatalogueContentType::series};
  auto syncing = coordinator->syncOne(std::move(sourceId), std::move(profileId), options);
  co_await std::move(syncing);
}

// Each call makes a new object, but they all sit on the same shared preferences, so what one
// writes is not tied to the object's lifetime.
std::shared_ptr<SeriesFreshnessLocalState> localState() {
  return std::make_shared<SeriesFreshnessLocalState>(TokenStorage::sharedPrefs());
}

// Both dependencies are watched before the first suspension, so a change of the backend repository
// or of the current profile runs the load again. The profile id is copied out of the inner block
// because the profile and its task end there.
QCoro::Task<std::vector<SeriesFreshness>> loadFollowedSeries(state::Ref& ref) {
  std::shared_ptr<SeriesFreshnessRepository> repository =
      ref.watch(seriesFreshnessRepositoryProvider);
  std::string profileId;
  {
    auto reading = ref.watch(currentProfileProvider.future());
    const Profile profile = co_await std::move(reading);
    profileId = profile.id;
  }
  auto fetching = repository->fetch(profileId);
  co_return co_await std::move(fetching);
}

// Follows the same steps as the followed-series load, but asks for a single series; a change of
// profile therefore reloads the preference for the same TMDB id.
QCoro::Task<SeriesTrackingPreference> loadTrackingPreference(state::Ref& ref, int64_t tmdbId) {
  std::shared_ptr<SeriesFreshnessRepository> repository =
      ref.watch(seriesFreshnessRepositoryProvider);
  std::string profileId;
  {
    auto reading = ref.watch(currentProfileProvider.future());
    const Profile profile = co_await std::move(reading);
    profileId = profile.id;
  }
  auto fetching = repository->fetchTrackingPreference(profileId, tmdbId);
  co_return co_await std::move(fetching);
}

// The title a new-episode notification names: the cleaned name of the
// first local series row of the TMDB id, else the candidate's own title.
SeriesTitleResolver titleResolver(state::ContainerHandle handle,
                                  std::vector<SeriesFreshness> candidates) {
  // The coroutine body reaches the captured handle and candidates through the closure object, so
  // the resolver has to outlive the tasks it hands out.
  return [handle = std::move(handle), candidates = std::move(candidates)](
             int64_t tmdbId) -> QCoro::Task<std::optional<std::string>> {
    try {
      auto reading = seriesRowsOf(handle, tmdbId);
      const std::vector<LocalChannel> rows = co_await std::move(reading);
      // Just the first row is considered: if its cleaned name is empty, the candidates are
      // searched even when a later row has a name.
      if (!rows.empty() && !rows.front().cleanedName.empty())
        co_return std::optional<std::string>(rows.front().cleanedName);
    } catch (...) {
      // The backend's title below stands in for a catalogue that cannot be read.
    }
    for (const SeriesFreshness& candidate : candidates)
      if (candidate.tmdbId == tmdbId) co_return std::optional<std::string>(candidate.title);
    // Reached when neither the catalogue nor the candidates know the id; the notifier then gets no
    // title rather than an empty one.
    co_return std::nullopt;
  };
}

}  // namespace

const state::Provider<std::shared_ptr<SeriesFreshnessRepository>> seriesFreshnessRepositoryProvider(
    [](state::Ref& ref) {
      return std::make_shared<SeriesFreshnessRepository>(ref.watch(backendClientProvider));
    },
    state::ProviderOptions{}.named("seriesFreshnessRepositoryProvider"));

const state::FutureProvider<std::vector<SeriesFreshness>> seriesFreshnessProvider(
    [](state::Ref& ref) { return loadFollowedSeries(ref); },
    state::ProviderOptions{}.named("seriesFreshnessProvider"));

// Disposed automatically once unused, so preferences do not pile up for series that were merely
// looked at.
const state::Family<state::FutureProvider<SeriesTrackingPreference>, int64_t>
    seriesTrackingPreferenceProvider =
        state::FutureProvider<SeriesTrackingPreference>::family<int64_t>(
            [](state::Ref& ref, int64_t tmdbId) { return loadTrackingPreference(ref, tmdbId); },
            state::autoDispose().named("seriesTrackingPreferenceProvider"));

// Must stay above the calendar provider: objects in one source file are initialised in order of
// definition, and the provider's options take this group while being built.
const state::RefreshGroup seriesCalendarRefreshGroup{"seriesCalendar"};

const state::Family<state::FutureProvider<SeriesCalendar>, SeriesCalendarKey>
    seriesCalendarProvider = state::FutureProvider<SeriesCalendar>::family<SeriesCalendarKey>(
        [](state::Ref& ref, SeriesCalendarKey key) -> QCoro::Task<SeriesCalendar> {
          // Watched before the request is awaited, so the dependency on the client is in place
          // even if the request fails.
          std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
          // For profile "p1" the path is "/profiles/p1/series-calendar"; the window and the
          // language travel as query values, so each combination is a cell and a request of its
          // own.
          http::HttpRequest request = http::HttpRequest::get(
              "/profiles/" + key.profileId + "/series-calendar",
              {{"from", key.from}, {"to", key.to}, {"language", key.language}});
          // Has to mark the request before it is moved into send(); a cached reply could otherwise
          // hide a follow or unfollow that has just been made.
          CacheService::noCache(request);
          auto sending = client->send(std::move(request));
          const http::HttpResponse response = co_await std::move(sending);
          co_return SeriesCalendar::fromJson(response.json());
        },
        state::autoDispose()
            .named("seriesCalendarProvider")
            .refreshedWith(seriesCalendarRefreshGroup));

// One preference cell is enough because the id is known, but the calendar is invalidated as a
// group, since the windows and languages in use are not known here.
void invalidateSeriesTrackingData(state::ProviderContainer& container, int64_t tmdbId) {
  container.invalidate(seriesTrackingPreferenceProvider(tmdbId));
  container.invalidate(seriesFreshnessProvider);
  container.invalidateGroup(seriesCalendarRefreshGroup);
  container.invalidate(watchHistoryProvider);
  container.invalidate(watchedCardIdentitiesProvider);
  container.invalidate(continueWatchingProvider);
}

const state::Provider<std::shared_ptr<SeriesCheckRequestQueue>> seriesCheckRequestQueueProvider(
    [](state::Ref& ref) {
      // The queue's store keeps the database alive.
      struct HeldStore {
        // Declared before the store so that it is destroyed after it: members go in reverse order,
        // and the store was built on a reference to this database.
        std::shared_ptr<AppDatabase> db;
        SqliteSeriesCheckRequestStore store;
      };
      std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
      auto held = std::make_shared<HeldStore>(HeldStore{db, SqliteSeriesCheckRequestStore(*db)});
      // An aliasing pointer: it points at the store inside the holder but shares ownership of the
      // whole holder, so the queue keeps both store and database alive without knowing about the
      // latter.
      return std::make_shared<SeriesCheckRequestQueue>(
          std::shared_ptr<SeriesCheckRequestStore>(held, &held->store), ref.clock());
    },
    state::ProviderOptions{}.named("seriesCheckRequestQueueProvider"));

const state::Provider<std::shared_ptr<SeriesFreshnessCoordinator>>
    seriesFreshnessCoordinatorProvider(
        [](state::Ref& ref) {
          std::shared_ptr<SeriesFreshnessRepository> repository =
              ref.watch(seriesFreshnessRepositoryProvider);
          std::shared_ptr<SeriesCheckRequestQueue> queue =
              ref.watch(seriesCheckRequestQueueProvider);
          // The callbacks below outlive this build function, so they capture a container handle
          // and not the ref. They read the cells when called, which lets a later pass see changed
          // sources or add-ons without a new coordinator.
          const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());

          SeriesOriginServices services;
          services.sources = [handle] { return profileSources(handle); };
          services.currentProfileId = [handle] { return currentProfileIdOf(handle); };
          services.xtreamCredentials = [handle](std::string profileId, std::string sourceId) {
            return credentialsOf(handle, std::move(profileId), std::move(sourceId));
          };
          services.seriesRows = [handle](int64_t tmdbId) { return seriesRowsOf(handle, tmdbId); };
          services.addons = [handle] { return enabledAddons(handle); };
          services.imdbId = [handle](int64_t tmdbId) { return seriesImdbId(handle, tmdbId); };
          services.syncSeries = [handle](std::string sourceId, std::string profileId,
                                         CancelToken token) {
            return syncSeriesOf(handle, std::move(sourceId), std::move(profileId),
                                std::move(token));
          };
          // The same setting is given to the observer here and to the coordinator below, so both
          // ask it afresh instead of keeping a copy from build time.
          services.isEnabled = &SeriesEpisodeCheckSettings::isEnabled;
          // Read rather than watched: a new add-on client does not rebuild the coordinator, which
          // keeps the one it was built with.
          services.addonClient = ref.read(stremioAddonClientProvider);
          services.queue = queue;
          // A plain pointer to the container's clock with no ownership, so the observer must not
          // be used after that clock is gone. The coordinator gets the same clock, which keeps
          // their times comparable.
          services.clock = &ref.clock();
          auto observer = std::make_shared<SeriesOriginObserver>(std::move(services));

          // One state object is shared by the four callbacks below; the copies of the shared
          // pointer in the closures keep it alive with the coordinator.
          std::shared_ptr<SeriesFreshnessLocalState> state = localState();
          SeriesFreshnessCoordinatorOptions options;
          options.useRepository(repository);
          SeriesOriginObserver::wire(options, observer);
          options.isEnabled = &SeriesEpisodeCheckSettings::isEnabled;
          options.readLastAttempt = [state](std::string profileId) {
            return state->readLastAttempt(std::move(profileId));
          };
          options.recordAttempt = [state](std::string profileId, DateTime time) {
            return state->recordAttempt(std::move(profileId), time);
          };
          options.readPendingRetries = [state](std::string profileId) {
            return state->readPendingRetries(std::move(profileId));
          };
          options.writePendingRetries = [state](std::string profileId,
                                                std::vector<SeriesFreshnessPendingRetry> retries) {
            return state->writePendingRetries(std::move(profileId), std::move(retries));
          };
          options.clock = &ref.clock();
          return std::make_shared<SeriesFreshnessCoordinator>(std::move(options));
        },
        state::ProviderOptions{}.named("seriesFreshnessCoordinatorProvider"));

// The switch is asked before anything is read from the container, so disabled checks build no
// coordinator and load no profile.
QCoro::Task<DateTime> refreshSeriesFreshnessIn(state::ProviderContainer& container) {
  Clock& clock = container.clock();
  auto checking = SeriesEpisodeCheckSettings::isEnabled();
  if (!co_await std::move(checking))
    co_return clock.now().add(SeriesFreshnessCoordinator::kIdleDelay);
  // Taken before the long pass, as the handle is what can later tell whether the container still
  // exists.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  auto readingProfile = currentProfileIdOf(handle);
  const std::string profileId = co_await std::move(readingProfile);
  std::shared_ptr<SeriesFreshnessCoordinator> coordinator =
      container.read(seriesFreshnessCoordinatorProvider);

  // Starts empty because the pass runs inside a try block. Past the rethrow below it is certain to
  // hold a value, which is why it is then dereferenced without a test.
  std::optional<SeriesFreshnessRefreshResult> result;
  std::exception_ptr failure;
  try {
    auto refreshing = coordinator->refreshDue(profileId);
    result = co_await std::move(refreshing);
  } catch (...) {
    failure = std::current_exception();
  }
  // The container may have been disposed while the pass was suspended, so its cells are touched
  // only while it lives. This runs before the failure is passed on, since a pass may have changed
  // data before it failed.
  if (handle.isAlive()) {
    container.invalidate(seriesFreshnessProvider);
    container.invalidate(watchHistoryProvider);
    container.invalidate(watchedCardIdentitiesProvider);
    container.invalidate(continueWatchingProvider);
  }
  // Rethrown after the invalidation and before the notification: a failed pass has no candidates
  // to announce.
  if (failure) std::rethrow_exception(failure);

  auto notifying = SeriesEpisodeNotificationService::instance().notifyNewEpisodes(
      profileId, titleResolver(handle, result->candidates), result->candidates);
  const bool notified = co_await std::move(notifying);
  const DateTime soon = clock.now().add(SeriesFreshnessCoordinator::kRetryDelay);
  // An undelivered notification can bring the next run forward but not push it back. With a 30
  // minute retry delay, a run due in two hours moves to 30 minutes from now, while one due in ten
  // minutes stays as it is.
  if (!notified && soon < result->nextRunAt) co_return soon;
  co_return result->nextRunAt;
}

// Works on the container instead of the ref, so the calling cell does not come to depend on the
// cells read during the refresh and is not rebuilt when they are invalidated.
QCoro::Task<DateTime> refreshSeriesFreshness(state::Ref& ref) {
  auto refreshing = refreshSeriesFreshnessIn(ref.container());
  co_return co_await std::move(refreshing);
}

}  // namespace ombrix
