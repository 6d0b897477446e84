/*
 * Loads what a title page shows: a catalogue row or a bare TMDB id becomes a channel, with its
 * detail record and, for some series, its episodes. The providers at the top only wrap the load
 * functions, which call one another through those providers, so results are shared and a change in
 * a watched one reloads its dependents. Data is taken from the nearest source first: the device
 * catalogue, then the user's own TMDB client, then the backend, whose last record is cached for
 * when a request fails. Series without a playable copy get their episodes from add-on metadata,
 * filled in from TMDB.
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

namespace ombrix {

// This is the one provider here marked autoDispose; the detail families below are built with plain
// options.
const state::Family<state::AsyncNotifierProvider<EpisodesNotifier>, std::string> episodesProvider =
    state::AsyncNotifierProvider<EpisodesNotifier>::family<std::string>(
        state::autoDispose().named("episodesProvider"));

const state::Family<state::FutureProvider<ChannelDetailRef>, std::string> channelDetailProvider =
    state::FutureProvider<ChannelDetailRef>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadChannelDetail(ref, std::move(channelId));
        },
        state::ProviderOptions{}.named("channelDetailProvider"));

const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> ombrixDetailProvider =
    state::FutureProvider<nlohmann::json>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadOmbrixDetail(ref, std::move(key)); },
        state::ProviderOptions{}.named("ombrixDetailProvider"));

// This family picks between the personal TMDB record and the backend's, which ombrixDetailProvider
// holds. Readers that want a title's record ask here, not there.
const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> detailProvider =
    state::FutureProvider<nlohmann::json>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadTitleDetail(ref, std::move(key)); },
        state::ProviderOptions{}.named("detailProvider"));

const state::Family<state::FutureProvider<ChannelDetailRef>, DetailKey> tmdbDetailProvider =
    state::FutureProvider<ChannelDetailRef>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadTmdbDetail(ref, std::move(key)); },
        state::ProviderOptions{}.named("tmdbDetailProvider"));

const state::Family<state::FutureProvider<AddonSeriesEpisodesRef>, StremioSeriesEpisodesRequest>
    stremioSeriesEpisodesProvider =
        state::FutureProvider<AddonSeriesEpisodesRef>::family<StremioSeriesEpisodesRequest>(
            [](state::Ref& ref, StremioSeriesEpisodesRequest request) {
              return loadStremioSeriesEpisodes(ref, request.tmdbId);
            },
            state::ProviderOptions{}.named("stremioSeriesEpisodesProvider"));

using nlohmann::json;

QCoro::Task<bool> EpisodeSpoilerProtectionNotifier::build(state::Ref& ref) {
  // The selected profile's own value: on a new selection the preference
  // store follows one turn later.
  std::optional<std::string> profileId = ref.watch(selectedProfileIdProvider);
  // The stored text must be exactly "true" to turn protection on; an unset preference or other
  // text reads as off.
  auto reading = readSelectedProfilePreference(
      std::move(profileId), [] { return TokenStorage::getPref("episode_spoiler_protection"); });
  co_return co_await std::move(reading) == "true";
}

QCoro::Task<void> EpisodeSpoilerProtectionNotifier::setEnabled(bool enabled) {
  // The save may outlast this notifier, so the weak pointer is taken before the wait and tested
  // after it, before a member is touched.
  const std::weak_ptr<bool> alive = alive_;
  // The profile is noted before the save starts, to be compared once it has finished.
  const std::optional<std::string> profileId = ref().read(selectedProfileIdProvider);
  auto saving = TokenStorage::saveEpisodeSpoilerProtection(enabled);
  co_await std::move(saving);
  if (alive.expired() || !mounted()) co_return;
  // If another profile was selected during the save, the state now belongs to that profile and
  // must not take this value. The stored preference is not undone.
  if (ref().read(selectedProfileIdProvider) != profileId) co_return;
  setData(enabled);
}

const state::AsyncNotifierProvider<EpisodeSpoilerProtectionNotifier>
    episodeSpoilerProtectionProvider(state::ProviderOptions{}
                                         .named("episodeSpoilerProtectionProvider")
                                         .refreshedWith(syncedPreferencesRefreshGroup));

namespace {

// The longest a page load is held back for the detail record: half a second.
constexpr Millis kDetailPrefetchWait{500};

// The backend's "not found" for a catalogue row the profile cannot see.
http::HttpException channelNotFound(const std::string& channelId) {
  // The error carries a full response with status 404, so a handler that looks at the status
  // treats a hidden row like a real backend answer.
  http::HttpResponse response;
  response.status = 404;
  response.body = R"({"detail":"Not found"})";
  response.request =
      std::make_shared<const http::HttpRequest>(http::HttpRequest::get("/channels/" + channelId));
  return {http::HttpErrorKind::badResponse, "Not found", std::move(response)};
}

QCoro::Task<std::vector<std::string>> currentProfileSourceIds(state::Ref& ref) {
  auto resolving = resolveActiveSourcesImmediately(ref.container());
  const std::vector<Source> active = co_await std::move(resolving);
  std::vector<std::string> ids;
  ids.reserve(active.size());
  for (const Source& s : active) ids.push_back(s.id);
  co_return ids;
}

// Keeps the rows' order, so callers that take the first copy get the repository's first match
// within the profile's sources. With no sources, no row is left.
std::vector<LocalChannel> scopeToProfileSources(std::vector<LocalChannel> rows,
                                                const std::vector<std::string>& sourceIds) {
  std::erase_if(rows, [&](const LocalChannel& row) {
    return std::find(sourceIds.begin(), sourceIds.end(), row.sourceId) == sourceIds.end();
  });
  return rows;
}

Channel channelFromLocal(const LocalChannel& row, std::optional<int64_t> tmdbId, DateTime now) {
  std::string name = row.cleanedName;
  // A series row without an Xtream id comes from a playlist, where the raw name may be that of a
  // single episode. When it parses, the series name replaces the cleaned name, both as the item's
  // name and as its title.
  if (row.type == "series" && !row.xtreamId) {
    if (auto parsed = parseM3uSeriesEpisode(row.rawName); parsed && !parsed->seriesName.empty()) {
      name = parsed->seriesName;
    }
  }
  // Artwork, rating and year come from the source's own row, not from TMDB. A row without an added
  // date gets the caller's current time.
  return Channel{
      .id = row.id,
      .sourceId = row.sourceId,
      .sourceLocalRef = row.sourceLocalRef,
      .name = name,
      .streamUrl = row.streamUrl.value_or(std::string()),
      .type = row.type,
      .tvgId = row.tvgId,
      .tmdbId = tmdbId,
      .tmdbTitle = {.base = name},
      .tmdbPosterUrl = {.base = row.sourcePosterUrl},
      .tmdbRating = row.sourceRating,
      .tmdbYear = row.year,
      .createdAt = row.addedAt ? *row.addedAt : now,
      .xtreamId = row.xtreamId,
      .quality = row.quality,
  };
}

// A missing field and a null one both give none, but a value of another type throws, so a
// malformed record fails the load instead of showing half a title. The two readers below keep the
// same rule.
std::optional<std::string> textField(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("detail field ") + key + " is not a text");
  return it->get<std::string>();
}

std::optional<int64_t> integerField(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw TypeError(std::string("detail field ") + key + " is not a number");
  // The number passes through a double and loses its fraction: 142.0 and 142.9 both give 142.
  return static_cast<int64_t>(it->get<double>());
}

std::optional<double> realField(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw TypeError(std::string("detail field ") + key + " is not a number");
  return it->get<double>();
}

// The item of a title that only the detail record describes.
Channel channelFromRecord(const DetailKey& key, const json& record) {
  const std::optional<std::string> title = textField(record, "title");
  const std::optional<std::string> titleFr = textField(record, "title_fr");
  const std::optional<std::string> posterFr = textField(record, "poster_url_fr");
  const std::optional<std::string> backdropFr = textField(record, "backdrop_url_fr");
  // The item has no source and no stream URL, as nothing in the catalogue backs it. For TMDB id
  // 603 the id is "tmdb:603", and the name is the French title, else the base title, else "TMDB
  // 603". A French poster or backdrop takes the base slot when there is one. The epoch stands in
  // for the added date, so every build of the same record gives the same value.
  return Channel{
      .id = "tmdb:" + std::to_string(key.tmdbId),
      .sourceId = "",
      .name = titleFr ? *titleFr
              : title ? *title
                      : "TMDB " + std::to_string(key.tmdbId),
      .streamUrl = "",
      .type = key.type,
      .tmdbId = key.tmdbId,
      .tmdbTitle = {.base = title, .fr = titleFr},
      .tmdbPosterUrl = {.base = posterFr ? posterFr : textField(record, "poster_url")},
      .tmdbBackdropUrl = {.base = backdropFr ? backdropFr : textField(record, "backdrop_url")},
      .tmdbOverview = {.base = textField(record, "overview"),
                       .fr = textField(record, "overview_fr")},
      .tmdbRating = realField(record, "rating"),
      .tmdbYear = integerField(record, "year"),
      .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
      .tmdbRuntime = integerField(record, "runtime"),
  };
}

// Starts loading a title's detail record and waits for it a little; never fails.
QCoro::Task<void> prefetchDetail(state::Ref& ref, DetailKey key) {
  try {
    // The record is read and not watched, so the calling provider does not depend on it and is not
    // rebuilt when it arrives late.
    auto loading = ref.read(detailProvider(std::move(key)).future());
    auto reading =
        withTimeout(std::move(loading), kDetailPrefetchWait, "detail prefetch", ref.clock());
    co_await std::move(reading);
  } catch (...) {
    // The title shows without its record until it comes.
  }
}

QCoro::Task<ChannelDetailRef> channelDetailFromLocal(state::Ref& ref, LocalChannel row,
                                                     std::optional<int64_t> tmdbId) {
  auto detail = std::make_shared<ChannelDetail>();
  detail->channel = channelFromLocal(row, tmdbId, ref.clock().now());
  // Only playlist series get their episodes here. For films, and for series with an Xtream id, the
  // episodes stay unset.
  if (row.type == "series" && !row.xtreamId) {
    // Each cell is built before it is watched: a first build started by
    // the watch would mark this cell for a rebuild while it still runs.
    ref.read(m3uSeriesEpisodesProvider(row.id));
    auto reading = ref.watch(m3uSeriesEpisodesProvider(row.id).future());
    const M3uEpisodesRef episodes = co_await std::move(reading);
    if (episodes) detail->episodesBySeason = *episodes;
  }
  co_return detail;
}

// The backend's TMDB id of a row, stored on the catalogue; none on any failure.
QCoro::Task<std::optional<int64_t>> liveResolveTmdb(state::Ref& ref, LocalChannel row) {
  // Declared outside both try blocks: once the backend has answered, the id is returned even if
  // storing it fails.
  std::optional<int64_t> found;
  try {
    auto profiling = ref.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    // The year is added only when the row has one.
    json item = {
        {"source_local_ref", row.sourceLocalRef}, {"name", row.cleanedName}, {"type", row.type}};
    if (row.year) item["year"] = *row.year;
    item["live"] = true;
    http::HttpRequest request = http::HttpRequest::post(
        "/profiles/" + profile.id + "/sources/" + row.sourceId + "/tmdb-resolve",
        json{{"items", json::array({item})}});
    // These limits are short because the page load waits for this answer: five seconds to send and
    // eight to receive.
    request.timeouts.send = std::chrono::seconds(5);
    request.timeouts.receive = std::chrono::seconds(8);
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto sending = client->send(std::move(request));
    const http::HttpResponse response = co_await std::move(sending);
    const json answer = response.json();
    // One item was sent, so only the first result is read. An answer of another shape, or an empty
    // list, counts as no match and not as an error.
    if (!answer.is_object() || !answer.contains("resolved") || !answer["resolved"].is_array() ||
        answer["resolved"].empty()) {
      co_return std::nullopt;
    }
    const json& first = answer["resolved"][0];
    // The id must be a whole number of at least 1; 0 or a negative number means no match and is
    // not stored.
    if (!first.is_object() || !first.contains("tmdb_id") || !first["tmdb_id"].is_number_integer() ||
        first["tmdb_id"].get<int64_t>() < 1) {
      co_return std::nullopt;
    }
    found = first["tmdb_id"].get<int64_t>();
  } catch (const std::exception& e) {
    AppLogger::instance().warning(
        "channel_detail", "[channel_detail] live-resolve failed for " + row.id + ": " + e.what());
    co_return std::nullopt;
  }
  try {
    std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
    TmdbResolveHit hit;
    hit.tmdbId = *found;
    // The match is keyed by the row's reference within its source and type, and the count of
    // changed rows decides whether the steps below are needed.
    auto storing = repo->applyTmdbMatches(row.sourceId, {{row.sourceLocalRef, hit}}, row.type);
    const int64_t changed = co_await std::move(storing);
    if (changed > 0) {
      // The grids' stored order follows the title's new identity.
      auto reordering = repo->refreshBrowseOrder();
      co_await std::move(reordering);
    }
    // The version is bumped last, after the ids and the browse order are stored, so readers that
    // reload on it find both in place. The waits may have outlived the provider, hence the mounted
    // check.
    if (changed > 0 && ref.mounted()) ref.read(tmdbCacheVersionProvider.notifier()).bump();
  } catch (const std::exception& e) {
    AppLogger::instance().warning(
        "channel_detail", std::string("[channel_detail] live-resolve persist failed: ") + e.what());
  }
  co_return found;
}

}  // namespace

QCoro::Task<std::optional<int64_t>> resolveRowTmdbId(state::Ref& ref, LocalChannel row) {
  // The cheapest answer wins: the row's own id, then what the local catalogue can work out, then
  // the backend. An id of 0 counts as none at each step.
  if (row.tmdbId && *row.tmdbId > 0) co_return row.tmdbId;
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  {
    auto resolving = repo->resolveTmdbForContent(row);
    const std::optional<int64_t> local = co_await std::move(resolving);
    if (local && *local > 0) co_return local;
  }
  // Types other than films and series, such as live channels, stop here and cause no backend
  // request.
  if (row.type != "movie" && row.type != "series") co_return std::nullopt;
  auto resolving = liveResolveTmdb(ref, std::move(row));
  co_return co_await std::move(resolving);
}

QCoro::Task<ChannelDetailRef> loadChannelDetail(state::Ref& ref, std::string channelId) {
  // The value is not used; watching it reloads the item when the profile's sources change.
  ref.watch(sourceSignatureProvider);
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  std::vector<std::string> sourceIds;
  {
    auto reading = currentProfileSourceIds(ref);
    sourceIds = co_await std::move(reading);
  }
  // A row that exists but belongs to a source outside the profile gives the same error as an
  // absent one. This comes before the TMDB steps, so no lookup is spent on a row that will not be
  // shown.
  if (!row || std::find(sourceIds.begin(), sourceIds.end(), row->sourceId) == sourceIds.end()) {
    throw channelNotFound(channelId);
  }
  std::optional<int64_t> tmdbId;
  {
    auto resolving = resolveRowTmdbId(ref, *row);
    tmdbId = co_await std::move(resolving);
  }
  // Without an id there is no record to ask for, and the item is shown from the row alone.
  if (tmdbId) {
    auto prefetching = prefetchDetail(ref, DetailKey{*tmdbId, row->type});
    co_await std::move(prefetching);
  }
  auto building = channelDetailFromLocal(ref, *row, tmdbId);
  co_return co_await std::move(building);
}

QCoro::Task<json> loadOmbrixDetail(state::Ref& ref, DetailKey key) {
  // The cache holds its database by reference: held here too, a response
  // that arrives after the container has ended meets a closed database (an
  // error) instead of a freed one.
  const std::shared_ptr<AppDatabase> database = ref.read(appDatabaseProvider);
  std::shared_ptr<LocalDetailCacheRepository> cache = ref.read(localDetailCacheRepositoryProvider);
  // The cached record is read first but does not spare the request: it is returned only if the
  // request fails, and a fresh record replaces it.
  std::optional<json> cached;
  try {
    auto reading = cache->getJson(key.tmdbId, key.type);
    cached = co_await std::move(reading);
  } catch (const FormatException&) {
    // A cached text that no longer parses counts as no cached record, so the backend can still
    // answer and overwrite it.
    cached.reset();
  }
  auto profiling = ref.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  std::vector<std::string> sourceIds;
  {
    auto reading = currentProfileSourceIds(ref);
    sourceIds = co_await std::move(reading);
  }
  http::QueryParams query;
  // A profile without sources owns no copy of anything, so the backend is asked to include titles
  // the profile does not own.
  if (sourceIds.empty()) query.emplace_back("include_unowned", "1");
  http::HttpRequest request = http::HttpRequest::get(
      "/profiles/" + profile.id + "/detail/" + key.type + "/" + std::to_string(key.tmdbId),
      std::move(query));
  request.timeouts.receive = std::chrono::seconds(20);
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  http::HttpResponse response;
  // The exception is kept for later because C++ does not allow co_await inside a catch block, and
  // removing the cached record has to be awaited.
  std::exception_ptr failure;
  bool gone = false;
  try {
    auto sending = client->send(std::move(request));
    response = co_await std::move(sending);
  } catch (const http::HttpException& e) {
    failure = std::current_exception();
    // A failure without a response, such as a lost connection, is not a 404, so the cached record
    // survives it.
    gone = e.response() && e.response()->status == 404;
  }
  if (gone) {
    // A title the backend no longer knows leaves the cache.
    auto removing = cache->remove(key.tmdbId, key.type);
    co_await std::move(removing);
    std::rethrow_exception(failure);
  }
  if (failure) {
    // Any HTTP failure other than 404 falls back on the cached record; with none, the caller gets
    // the original error.
    if (!cached) std::rethrow_exception(failure);
    co_return *cached;
  }
  json record = response.json();
  // Checked before storing, so a malformed answer throws and leaves the earlier cached record as
  // it was.
  if (!record.is_object()) throw FormatException("detail record is not an object");
  auto storing = cache->putJson(key.tmdbId, key.type, record);
  co_await std::move(storing);
  co_return record;
}

QCoro::Task<json> loadTitleDetail(state::Ref& ref, DetailKey key) {
  try {
    ref.read(personalTmdbDetailProvider(key));
    auto reading = ref.watch(personalTmdbDetailProvider(key).future());
    std::optional<json> personal = co_await std::move(reading);
    // An empty result means the personal client has no record for this title, and the backend is
    // asked just as after an error. The provider stays watched either way, so a later change there
    // reloads this record.
    if (personal) co_return std::move(*personal);
  } catch (...) {
    // The backend answers instead.
  }
  ref.read(ombrixDetailProvider(key));
  auto reading = ref.watch(ombrixDetailProvider(key).future());
  co_return co_await std::move(reading);
}

QCoro::Task<ChannelDetailRef> loadTmdbDetail(state::Ref& ref, DetailKey key) {
  // The language and the client below are watched for their changes alone; neither value is used
  // here.
  ref.watch(personalTmdbLanguageProvider);
  {
    ref.read(personalTmdbClientProvider);
    auto reading = ref.watch(personalTmdbClientProvider.future());
    co_await std::move(reading);
  }
  try {
    // The profile is awaited before the sources are resolved, and a failure does not end the load.
    auto profiling = ref.read(currentProfileProvider.future());
    co_await std::move(profiling);
  } catch (...) {
    // The sources of the device copy stand.
  }
  std::vector<std::string> sourceIds;
  {
    auto reading = currentProfileSourceIds(ref);
    sourceIds = co_await std::move(reading);
  }
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::vector<LocalChannel> copies;
  {
    auto finding = repo->findByTmdbId(key.tmdbId, key.type);
    copies = scopeToProfileSources(co_await std::move(finding), sourceIds);
  }
  // Copies that carry the TMDB id win. The page is then built from the first copy's row, and the
  // detail record is only given a short head start.
  if (!copies.empty()) {
    auto prefetching = prefetchDetail(ref, key);
    co_await std::move(prefetching);
    auto building = channelDetailFromLocal(ref, copies.front(), key.tmdbId);
    co_return co_await std::move(building);
  }
  json record;
  {
    // With no copy by id, the record is needed for the title, so a failure here fails the whole
    // load, unlike the prefetch above.
    ref.read(detailProvider(key));
    auto reading = ref.watch(detailProvider(key).future());
    record = co_await std::move(reading);
  }
  const std::optional<std::string> titleFr = textField(record, "title_fr");
  const std::optional<std::string> titleEn = textField(record, "title");
  const std::string title = titleFr   ? *titleFr
                            : titleEn ? *titleEn
                                      : "TMDB " + std::to_string(key.tmdbId);
  const std::optional<int64_t> year = integerField(record, "year");
  {
    // A second search, by title and year, finds copies whose row was never matched to a TMDB id.
    // The copy found is given the requested id, and its search is held to the profile's sources
    // like the first.
    auto finding = repo->findByCleanedName(title, key.type, year);
    copies = scopeToProfileSources(co_await std::move(finding), sourceIds);
  }
  if (!copies.empty()) {
    auto building = channelDetailFromLocal(ref, copies.front(), key.tmdbId);
    co_return co_await std::move(building);
  }
  // Nothing in the catalogue matches, so the item comes from the record. Episodes are an extra: a
  // failing add-on lookup leaves them unset and the title still shows.
  std::optional<EpisodesBySeason> episodes;
  if (key.type == "series") {
    try {
      ref.read(stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{key.tmdbId}));
      auto reading = ref.watch(
          stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{key.tmdbId}).future());
      const AddonSeriesEpisodesRef addon = co_await std::move(reading);
      if (addon) episodes = addon->bySeason;
    } catch (...) {
      episodes.reset();
    }
  }
  co_return std::make_shared<const ChannelDetail>(
      ChannelDetail{channelFromRecord(key, record), std::move(episodes)});
}

// ---- add-on series episodes

QCoro::Task<AddonSeriesEpisodesRef> loadStremioSeriesEpisodes(state::Ref& ref, int64_t tmdbId) {
  // The client and the language are watched before the first early return, so even an empty result
  // is worked out again when either changes.
  ref.read(personalTmdbClientProvider);
  PersonalTmdbClientRef client;
  {
    auto reading = ref.watch(personalTmdbClientProvider.future());
    client = co_await std::move(reading);
  }
  ref.watch(personalTmdbLanguageProvider);
  if (tmdbId <= 0) co_return AddonSeriesEpisodesRef();
  std::string imdbId;
  {
    const ImdbIdRequest request{tmdbId, "series"};
    ref.read(imdbIdProvider(request));
    auto reading = ref.watch(imdbIdProvider(request).future());
    imdbId = co_await std::move(reading);
  }
  // The add-ons are asked by IMDb id, so without one there is nothing to ask. A failed lookup is
  // not caught above and ends this load, so it is not mistaken for a title without an id.
  if (imdbId.empty()) co_return AddonSeriesEpisodesRef();
  std::optional<StremioSeriesMeta> meta;
  try {
    const StremioSeriesMetaRequest request{imdbId, "series"};
    ref.read(stremioSeriesMetaProvider(request));
    auto reading = ref.watch(stremioSeriesMetaProvider(request).future());
    meta = co_await std::move(reading);
  } catch (...) {
    meta.reset();
  }
  // Failed metadata, no metadata and metadata without videos all end in an empty list, which leads
  // to the TMDB fallback below.
  AddonSeriesEpisodes episodes =
      addonVideosToEpisodes(meta ? meta->videos : std::vector<StremioVideo>(), tmdbId, imdbId);
  if (episodes.empty()) {
    if (!client) co_return AddonSeriesEpisodesRef();
    std::optional<json> detail;
    {
      const DetailKey key{tmdbId, "series"};
      ref.read(personalTmdbDetailProvider(key));
      auto reading = ref.watch(personalTmdbDetailProvider(key).future());
      detail = co_await std::move(reading);
    }
    // The TMDB record is used only for its season list; without a usable one, the series has no
    // episodes to give.
    if (!detail || !detail->is_object() || !detail->contains("seasons") ||
        !(*detail)["seasons"].is_array()) {
      co_return AddonSeriesEpisodesRef();
    }
    std::vector<StremioVideo> videos;
    for (const json& season : (*detail)["seasons"]) {
      if (!season.is_object() || !season.contains("season_number") ||
          !season["season_number"].is_number_integer()) {
        continue;
      }
      const auto number = season["season_number"].get<int64_t>();
      // Numbered seasons start at 1: for a list of 0, 1 and 2, only 1 and 2 are requested.
      if (number <= 0) continue;
      try {
        auto reading = ref.read(personalTmdbSeasonProvider(TmdbSeasonKey{tmdbId, number}).future());
        const std::optional<json> tmdbSeason = co_await std::move(reading);
        if (!tmdbSeason) continue;
        std::vector<StremioVideo> found = tmdbSeasonVideos(*tmdbSeason, number);
        videos.insert(videos.end(), found.begin(), found.end());
      } catch (...) {
        // A season TMDB cannot give is left out.
      }
    }
    // TMDB's videos go through the same conversion as the add-ons' videos, so the steps below need
    // not know where the episodes came from.
    episodes = addonVideosToEpisodes(videos, tmdbId, imdbId);
  }
  if (episodes.empty()) co_return AddonSeriesEpisodesRef();
  // Without a personal client there is nothing to overlay, and the add-on episodes are returned as
  // they are.
  if (!client) co_return std::make_shared<const AddonSeriesEpisodes>(std::move(episodes));
  const std::string imageBase = client->hosts().images;
  // Seasons are requested one after another, each with its own try block, so one failing season
  // does not cost the others their TMDB details.
  for (const int64_t season : episodes.seasonOrder) {
    try {
      const TmdbSeasonKey key{tmdbId, season};
      ref.read(personalTmdbSeasonProvider(key));
      auto reading = ref.watch(personalTmdbSeasonProvider(key).future());
      const std::optional<json> tmdbSeason = co_await std::move(reading);
      if (!tmdbSeason) continue;
      // The reference into the map is taken only after the wait, and the season's list is replaced
      // in a single step once its overlay is complete.
      std::vector<Channel>& list = episodes.bySeason[season];
      list = overlayTmdbEpisodes(list, *tmdbSeason, season, imageBase);
    } catch (...) {
      // The season stays as the add-ons gave it.
    }
  }
  co_return std::make_shared<const AddonSeriesEpisodes>(std::move(episodes));
}

}  // namespace ombrix
