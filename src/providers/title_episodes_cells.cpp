/*
 * Loads the season list of one series cell, keeps the cell alive afterwards, and refines the list
 * in the background. `build` drives `loadEpisodes` in a retry loop; that call either asks the
 * panel for one row or gathers the cells of all versions and merges their lists. A single series
 * then gets TMDB data through `startEnrichment` and `enrichSeasons`, while a merged cell listens
 * to its members and republishes whenever one of them changes. Two counters guard late work:
 * `generation_` for loads and enrichment, `holdGeneration_` for keep-alive releases. Code that
 * resumes after a wait has to compare its captured number before it publishes.
 */
#include "providers/title_detail_cells.h"

#include <algorithm>
#include <map>
#include <set>

#include <QTimer>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/details/episode_variants.h"
#include "core/details/series_episodes.h"
#include "core/details/xtream_series_info.h"
#include "core/player/quality_matcher.h"
#include "core/preferences/token_storage.h"
#include "core/sources/xtream/episode_load_error.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "models/m3u/m3u_series_episode.h"
#include "models/tmdb_resolve_hit.h"
#include "providers/api_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/m3u_series_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preference_reads.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/tmdb_cache_version_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"

// The episodes of a series: its seasons as the source lists them, merged
// across its versions and enriched from TMDB in the background.
namespace ombrix {

using nlohmann::json;

namespace {

// The wait a rate-limited load was told to keep; none for other failures.
std::optional<std::chrono::seconds> rateLimitWait(const std::exception_ptr& failure) {
  // An `exception_ptr` reveals its type only by being thrown again, so the failure is rethrown
  // here and caught at once; nothing escapes this function.
  try {
    std::rethrow_exception(failure);
  } catch (const EpisodeLoadError& e) {
    if (e.kind() == EpisodeLoadErrorKind::rateLimited) return e.retryAfter();
  } catch (...) {
  }
  return std::nullopt;
}

// Shared by the two workers of one pass. `enriched` starts as a copy of the loaded list and keeps
// its order, so an index in `pending` names the same season in both lists.
struct EnrichmentPass {
  std::vector<EpisodeSeason> enriched;
  std::vector<size_t> pending;
};

// Shared by the listeners and load tasks of one merged build. It is held by `shared_ptr` because
// the listeners go on using it after the build has returned.
struct VersionMerge {
  // Keyed by version id, so a version that publishes again replaces its entry instead of adding a
  // second one, and the merge input follows id order rather than the order in which loads finish.
  std::map<std::string, EpisodeVariantCatalog> catalogs;
  std::optional<std::string> preferred;
  bool done = false;
  std::exception_ptr firstError;

  std::vector<EpisodeSeason> merged() const {
    std::vector<EpisodeVariantCatalog> all;
    all.reserve(catalogs.size());
    for (const auto& [id, catalog] : catalogs) all.push_back(catalog);
    // The merge consumes a copy; the stored catalogs stay whole for the next update, which merges
    // everything again.
    return mergeSeriesEpisodeCatalogs(std::move(all), preferred);
  }
};

}  // namespace

// Runs the load until it succeeds, the retry policy gives no further wait, or the cell is gone. A
// list, even an empty one, counts as success and ends the loop.
QCoro::Task<std::vector<EpisodeSeason>> EpisodesNotifier::build(state::Ref& ref) {
  ++generation_;
  memberChannelIds_.clear();
  enrichTimer_.reset();
  // Moving the generation makes `current` false for work that is still suspended, so its late
  // answers are dropped.
  ref.onDispose([this] {
    ++generation_;
    enrichTimer_.reset();
    releaseTimer_.reset();
  });
  std::vector<EpisodeSeason> list;
  for (int retries = 0;; ++retries) {
    std::exception_ptr failure;
    try {
      auto loading = loadEpisodes();
      list = co_await std::move(loading);
      break;
    } catch (...) {
      // A handler cannot contain `co_await`, so the failure is carried out of it and the retry
      // delay is awaited further down.
      failure = std::current_exception();
    }
    const std::optional<std::chrono::seconds> told = rateLimitWait(failure);
    const std::optional<Millis> wait = episodeLoadRetryDelay(retries, failure);
    // `retries` is the number of failures before this one: the first failure asks the policy with
    // 0, the second with 1.
    if (!wait || !ref.mounted()) {
      // A rate-limited failure stays for the provider's wait; any other
      // goes with its last listener.
      if (ref.mounted() && told && *told > std::chrono::seconds::zero()) {
        // The order matters: `hold` cancels any release timer and moves the counter, so calling it
        // second would undo the release and keep the failed cell. With a told wait of 30 s the
        // link is taken now and dropped after 30000 ms.
        hold(ref);
        releaseAfter(ref.clock(), std::chrono::duration_cast<Millis>(*told));
      } else {
        // This also drops a link taken earlier in the loop, for example when the first attempt was
        // rate limited and the second failed for another reason.
        releaseAfter(ref.clock(), Millis{0});
      }
      std::rethrow_exception(failure);
    }
    // A rate-limited load stays while it waits for its retry.
    if (told && ref.mounted()) hold(ref);
    auto waiting = ref.clock().delay(*wait);
    co_await std::move(waiting);
    if (!ref.mounted()) std::rethrow_exception(failure);
  }
  // A loaded list stays for the container's life, whoever still shows it.
  if (ref.mounted()) hold(ref);
  // Merged cells are left out: their members enrich themselves and pass the result on through the
  // listeners. `startEnrichment` would also move `generation_`, and the merge's `update` would
  // then ignore every later change.
  if (ref.mounted() && !list.empty() && !parseAllVersionsEpisodesChannelId(seriesId_)) {
    std::weak_ptr<EpisodesNotifier> weak = shared_from_this();
    ref.listen(personalTmdbClientProvider,
               [weak, list](const state::AsyncValue<PersonalTmdbClientRef>& next) {
                 // A client that settled with an error starts a pass too; that pass puts the
                 // loaded list back before its own read of the client fails.
                 auto self = weak.lock();
                 if (self && !next.isLoading()) self->startEnrichment(list);
               });
    ref.listen(personalTmdbLanguageProvider, [weak, list](const std::string&) {
      if (auto self = weak.lock()) self->startEnrichment(list);
    });
    startEnrichment(list);
  }
  co_return list;
}

// Takes a fresh keep-alive link and voids every pending release: the reset stops a timer that has
// not fired, and the counter catches a release already queued in the event loop.
void EpisodesNotifier::hold(state::Ref& ref) {
  ++holdGeneration_;
  releaseTimer_.reset();
  // The new link first: the cell is never without one in between.
  state::KeepAliveLink next = ref.keepAlive();
  held_ = std::move(next);
}

// Drops the link after `wait`, unless a later `hold` or `releaseAfter` moves the counter first. A
// wait of zero or less skips the clock and only queues the release.
void EpisodesNotifier::releaseAfter(Clock& clock, Millis wait) {
  ++holdGeneration_;
  std::weak_ptr<EpisodesNotifier> weak = weak_from_this();
  // After the current event, never inside a build or a timer of the cell
  // (the release may dispose it), and only when no later hold replaced it.
  auto release = [weak, generation = holdGeneration_] {
    QTimer::singleShot(0, [weak, generation] {
      auto self = weak.lock();
      if (self && self->holdGeneration_ == generation) self->held_ = state::KeepAliveLink();
    });
  };
  if (wait <= Millis{0}) {
    releaseTimer_.reset();
    release();
    return;
  }
  releaseTimer_ = clock.schedule(wait, release);
}

QCoro::Task<std::vector<EpisodeSeason>> EpisodesNotifier::loadEpisodes() {
  if (auto ids = parseAllVersionsEpisodesChannelId(seriesId_)) {
    auto building = buildAllVersions(ids->first, ids->second);
    co_return co_await std::move(building);
  }
  auto loading = loadSeries();
  co_return co_await std::move(loading);
}

QCoro::Task<std::vector<EpisodeSeason>> EpisodesNotifier::loadSeries() {
  std::shared_ptr<LocalChannelRepository> repo = ref().read(localChannelRepositoryProvider);
  std::shared_ptr<XtreamUrlBuilder> builder = ref().read(xtreamUrlBuilderProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(seriesId_);
    row = co_await std::move(finding);
  }
  // This is an empty result, not an error, so `build` neither retries it nor lets the cell go.
  if (!row || row->type != "series" || !row->xtreamId) co_return std::vector<EpisodeSeason>();
  Profile profile;
  {
    auto profiling = ref().read(currentProfileProvider.future());
    profile = co_await std::move(profiling);
  }
  std::optional<XtreamCredentials> credentials;
  // Without a builder the credentials stay empty and the load ends in the same configuration error
  // as a source that has none.
  if (builder) {
    auto reading = builder->getCredentials(profile.id, row->sourceId);
    credentials = co_await std::move(reading);
  }
  if (!credentials) {
    AppLogger::instance().warning("episodes",
                                  "[episodes] no credentials for source " + row->sourceId);
    throw EpisodeLoadError(EpisodeLoadErrorKind::missingConfiguration);
  }
  if (credentials->host.empty()) {
    AppLogger::instance().warning("episodes", "[episodes] empty host for source " + row->sourceId);
    throw EpisodeLoadError(EpisodeLoadErrorKind::missingConfiguration);
  }
  std::vector<EpisodeSeason> seasons;
  {
    auto fetching = fetchXtreamSeriesEpisodes(*credentials, *row->xtreamId, ref().clock());
    seasons = co_await std::move(fetching);
  }
  // The count spans all seasons: seasons of 10 and 8 episodes give 18. A total of 0 is not pushed.
  int64_t total = 0;
  for (const EpisodeSeason& s : seasons) total += static_cast<int64_t>(s.episodes.size());
  if (mounted() && !row->sourceId.empty() && total > 0) {
    std::shared_ptr<WatchHistoryService> history = ref().read(watchHistoryServiceProvider);
    // Detached, so a slow or failing push neither delays nor fails the season list. The values are
    // passed as parameters because a coroutine copies those into its frame, while captures would
    // die with the temporary lambda.
    detach(
        [](std::shared_ptr<WatchHistoryService> service, std::string id,
           int64_t count) -> QCoro::Task<void> {
          try {
            auto pushing = service->pushTotalEpisodeCount(std::move(id), count, std::nullopt);
            co_await std::move(pushing);
          } catch (...) {
            AppLogger::instance().warning("episodes",
                                          "[episodes] total-episode-count backfill failed: " +
                                              describeException(std::current_exception()));
          }
        }(std::move(history), seriesId_, total),
        "episodes");
  }
  co_return seasons;
}

// Loads each visible version through its own `episodesProvider` cell and merges what arrives. The
// Xtream id is not checked here; a version without one simply yields no seasons from its cell.
QCoro::Task<std::vector<EpisodeSeason>> EpisodesNotifier::buildAllVersions(std::string sourceId,
                                                                           std::string rowId) {
  std::shared_ptr<LocalChannelRepository> repo = ref().read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(rowId);
    row = co_await std::move(finding);
  }
  if (!row || row->type != "series") co_return std::vector<EpisodeSeason>();
  IdSetRef hidden;
  {
    ref().read(hiddenChannelIdsProvider);
    // Watched, so that a change of the hidden set builds the merge again without the versions it
    // now hides.
    auto reading = ref().watch(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(reading);
  }
  std::vector<LocalChannel> versions;
  {
    auto finding = repo->findVariantsForContent(*row, {sourceId});
    versions = co_await std::move(finding);
  }
  if (hidden) {
    std::erase_if(versions, [&](const LocalChannel& v) { return hidden->contains(v.id); });
  }
  if (versions.empty()) co_return std::vector<EpisodeSeason>();
  memberChannelIds_.clear();
  for (const LocalChannel& v : versions) memberChannelIds_.push_back(v.id);
  const uint64_t generation = generation_;
  auto merge = std::make_shared<VersionMerge>();
  {
    auto reading = TokenStorage::getPreferredQuality();
    merge->preferred = co_await std::move(reading);
  }
  std::weak_ptr<EpisodesNotifier> weak = shared_from_this();
  // Records one version's seasons under its id. Both the listeners and the load tasks call it, so
  // the same list may arrive twice; the second merely overwrites the first.
  auto update = [weak, merge, generation](const LocalChannel& version,
                                          const std::vector<EpisodeSeason>& seasons) {
    auto self = weak.lock();
    if (!self || !self->current(generation)) return;
    merge->catalogs[version.id] = EpisodeVariantCatalog{
        version.id,
        resolveQuality(version.quality.empty() ? std::nullopt : std::optional(version.quality),
                       version.rawName, "", {}),
        version.rawName, seasons};
    // Until all loads have ended, updates are only collected, since publishing would show a
    // partial merge. Afterwards each change, such as a member's TMDB overlay, republishes the
    // whole list.
    if (merge->done) self->setData(merge->merged());
  };
  state::ProviderContainer& container = ref().container();
  // The listeners come before the loads, so a value published by a fast version while slower ones
  // are still loading reaches the merge as well.
  for (const LocalChannel& version : versions) {
    ref().listen(episodesProvider(version.id),
                 [update, version](const state::AsyncValue<std::vector<EpisodeSeason>>& next) {
                   // A reloading cell may still carry its previous value; that one is skipped and
                   // the settled one is taken.
                   if (next.hasValue() && !next.isLoading()) update(version, *next.valueOrNull());
                 });
  }
  auto loadVersion = [](state::ProviderContainer& c, LocalChannel version,
                        decltype(update) onSeasons, std::shared_ptr<VersionMerge> state,
                        std::optional<int64_t> priority) -> QCoro::Task<void> {
    try {
      auto reading = c.read(episodesProvider(version.id).future());
      const std::vector<EpisodeSeason> seasons = co_await std::move(reading);
      onSeasons(version, seasons);
      if (priority) c.read(episodesProvider(version.id).notifier()).prioritizeSeason(*priority);
    } catch (...) {
      // An error is noted rather than thrown, so one failing version does not end the others.
      if (!state->firstError) state->firstError = std::current_exception();
    }
  };
  std::vector<QCoro::Task<void>> loads;
  loads.reserve(versions.size());
  // A QCoro task starts running when it is called, so this loop sets all versions loading side by
  // side; the awaits below only wait for them to end.
  for (const LocalChannel& version : versions) {
    loads.push_back(loadVersion(container, version, update, merge, prioritySeason_));
  }
  for (QCoro::Task<void>& load : loads) co_await std::move(load);
  // If two of three versions fail, the third one's seasons are the result. Only when no version
  // left a catalog does the first error reach `build` and its retry policy. A version that loaded
  // an empty list has a catalog too.
  if (merge->catalogs.empty() && merge->firstError) std::rethrow_exception(merge->firstError);
  merge->done = true;
  co_return merge->merged();
}

// The wish is stored first, even when unmounted, and survives a rebuild. Workers read it at each
// pick, so it takes effect from the next season and does not interrupt a running request. For a
// single series the member list is empty and nothing is forwarded.
void EpisodesNotifier::prioritizeSeason(int64_t season) {
  prioritySeason_ = season;
  if (!mounted()) return;
  state::ProviderContainer& container = ref().container();
  for (const std::string& id : memberChannelIds_) {
    container.read(episodesProvider(id).notifier()).prioritizeSeason(season);
  }
}

QCoro::Task<std::optional<int64_t>> EpisodesNotifier::resolveTmdbId() {
  std::shared_ptr<LocalChannelRepository> repo = ref().read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(seriesId_);
    row = co_await std::move(finding);
  }
  if (!row) co_return std::nullopt;
  auto resolving = repo->resolveTmdbForContent(*row);
  co_return co_await std::move(resolving);
}

// Starts a new pass and ends the previous one by moving the generation. The zero-length timer lets
// the caller, a build or a listener, finish before the pass sets data.
void EpisodesNotifier::startEnrichment(const std::vector<EpisodeSeason>& loaded) {
  if (!mounted()) return;
  const uint64_t generation = ++generation_;
  std::weak_ptr<EpisodesNotifier> weak = shared_from_this();
  enrichTimer_ = ref().clock().schedule(Millis(0), [weak, loaded, generation] {
    auto self = weak.lock();
    if (!self || !self->current(generation)) return;
    detach(self->enrichSeasons(loaded, generation), "episodes");
  });
}

QCoro::Task<void> EpisodesNotifier::enrichSeasons(std::vector<EpisodeSeason> loaded,
                                                  uint64_t generation) {
  // Kept alive by the pass, so that late answers find their notifier.
  const auto self = shared_from_this();
  try {
    // Going back to the loaded list first removes the overlay of an earlier client or language,
    // also when the pass ends early below.
    setData(loaded);
    PersonalTmdbClientRef client;
    {
      auto reading = ref().read(personalTmdbClientProvider.future());
      client = co_await std::move(reading);
    }
    if (!current(generation) || !client) co_return;
    std::optional<int64_t> tmdbId;
    {
      auto resolving = resolveTmdbId();
      tmdbId = co_await std::move(resolving);
    }
    if (!current(generation) || !tmdbId || *tmdbId <= 0) co_return;
    auto pass = std::make_shared<EnrichmentPass>();
    pass->enriched = loaded;
    for (size_t i = 0; i < loaded.size(); ++i) pass->pending.push_back(i);
    const std::string imageBase = client->hosts().images;
    auto worker = [](std::shared_ptr<EpisodesNotifier> n, std::shared_ptr<EnrichmentPass> p,
                     std::vector<EpisodeSeason> seasons, int64_t id, std::string images,
                     uint64_t g) -> QCoro::Task<void> {
      // Picking and erasing happen without a suspension between them, so the two workers never
      // take the same season. With seasons 1, 2, 3 pending and 3 prioritised, the first worker
      // takes 3, the second takes 1, and whoever is free next takes 2.
      while (n->current(g) && !p->pending.empty()) {
        auto pick = std::find_if(p->pending.begin(), p->pending.end(), [&](size_t i) {
          return n->prioritySeason_ && seasons[i].seasonNumber == *n->prioritySeason_;
        });
        if (pick == p->pending.end()) pick = p->pending.begin();
        const size_t index = *pick;
        p->pending.erase(pick);
        std::optional<json> tmdbSeason;
        try {
          auto reading = n->ref().read(
              personalTmdbSeasonProvider(TmdbSeasonKey{id, seasons[index].seasonNumber}).future());
          tmdbSeason = co_await std::move(reading);
        } catch (...) {
          // A season whose request fails keeps the source's own data and is not tried again in
          // this pass.
          continue;
        }
        if (!n->current(g)) co_return;
        // The overlay is laid on the loaded season, and a missing answer is passed as JSON null.
        p->enriched[index] =
            overlayPersonalTmdbSeason(seasons[index], tmdbSeason ? *tmdbSeason : json(), images);
        // The whole list is published after each season, so finished seasons show while the others
        // still carry the source's data.
        n->setData(p->enriched);
      }
    };
    auto first = worker(self, pass, loaded, *tmdbId, imageBase, generation);
    auto second = worker(self, pass, loaded, *tmdbId, imageBase, generation);
    co_await std::move(first);
    co_await std::move(second);
  } catch (...) {
    // Enrichment never reaches the state: the loaded list stands.
  }
}

}  // namespace ombrix
