#include "providers/watch_history_cells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/mutation_queue.h"
#include "core/api/swr.h"
#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/content_identity.h"
#include "models/m3u/m3u_series_episode.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

namespace {

using nlohmann::json;

std::optional<int64_t> historyWholeNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A title known only by its TMDB id ("tmdb:603", "coming_soon_603").
std::optional<int64_t> historyTmdbIdFromSyntheticId(const std::string& id) {
  if (id.starts_with("tmdb:")) return historyWholeNumber(std::string_view(id).substr(5));
  if (id.starts_with("coming_soon_")) return historyWholeNumber(std::string_view(id).substr(12));
  return std::nullopt;
}

std::optional<std::string> historyImdbIdFromChannelId(const std::string& id) {
  if (id.starts_with("imdb:")) {
    std::string rest = id.substr(5);
    if (rest.starts_with("tt") && rest.size() >= 3) return rest;
    return std::nullopt;
  }
  if (id.starts_with("stremio:ep:")) {
    // stremio:ep:<series>:<season>:<episode>; the series' id is the third field.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at; (at = id.find(':', start)) != std::string::npos; start = at + 1) {
      fields.push_back(id.substr(start, at - start));
    }
    fields.push_back(id.substr(start));
    if (fields.size() >= 3 && fields[2].starts_with("tt")) return fields[2];
  }
  return std::nullopt;
}

// A title known by its TMDB pair alone.
json historyTitleBody(int64_t tmdbId, const std::string& contentType) {
  ContentIdentity identity;
  identity.tmdbId = tmdbId;
  identity.contentType = contentType;
  return json(identity.toIdentityBody());
}

QCoro::Task<json> historyIdentityFor(state::ContainerHandle handle, std::string channelId,
                                     std::optional<std::string> hint, bool perEpisodeHistory) {
  std::shared_ptr<LocalChannelRepository> repo = handle.get().read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  if (row) {
    ContentIdentity identity = ContentIdentity::fromLocalChannel(*row);
    // An M3U episode is named by its own source reference, never by its series' title.
    if (perEpisodeHistory && isM3uSeriesEpisode(*row)) {
      identity.tmdbId.reset();
      co_return json(identity.toIdentityBody());
    }
    if (!identity.hasTmdb() && row->type != "live") {
      std::optional<int64_t> resolved;
      {
        auto resolving = repo->resolveTmdbForContent(*row);
        resolved = co_await std::move(resolving);
      }
      if (resolved && *resolved > 0) identity.tmdbId = resolved;
    }
    co_return json(identity.toIdentityBody());
  }
  if (const auto tmdb = historyTmdbIdFromSyntheticId(channelId); tmdb && hint) {
    co_return historyTitleBody(*tmdb, *hint);
  }
  if (const auto imdb = historyImdbIdFromChannelId(channelId)) {
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    http::HttpResponse response;
    {
      auto asking = client->send(http::HttpRequest::get("/addons/find", {{"imdb_id", *imdb}}));
      response = co_await std::move(asking);
    }
    const json reply = response.json();
    if (reply.is_object() && reply.contains("tmdb_id") && reply["tmdb_id"].is_number_integer() &&
        reply["tmdb_id"].get<int64_t>() >= 1) {
      std::string type = "series";
      if (reply.contains("type") && reply["type"].is_string()) {
        type = reply["type"].get<std::string>();
      } else if (hint) {
        type = *hint;
      }
      co_return historyTitleBody(reply["tmdb_id"].get<int64_t>(), type);
    }
  }
  co_return json::object();
}

void historyEnsurePersisted(const json& reply) {
  if (!reply.is_object()) return;
  auto it = reply.find("persisted");
  if (it == reply.end() || !it->is_boolean() || it->get<bool>()) return;
  std::string reason = "unknown";
  if (auto r = reply.find("reason"); r != reply.end() && r->is_string()) reason = *r;
  throw WatchHistoryPersistenceException(reason);
}

bool historyRetryable(const http::HttpException& e) {
  using http::HttpErrorKind;
  const int status = e.status();
  if (status == 408 || status >= 500) return true;
  switch (e.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::connectionError:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool historyScopeIsCurrent(state::ProviderContainer& container, const ProfileStateScope& scope) {
  return isCurrent(scope, container);
}

QCoro::Task<std::optional<ProfileStateScope>> captureHistoryScope(
    state::ContainerHandle handle, std::optional<ProfileStateScope> expected) {
  const int64_t epoch = handle.get().read(profileSelectionEpochProvider);
  if (expected && expected->epoch != epoch) co_return std::nullopt;
  Profile profile;
  try {
    auto reading = handle.get().read(currentProfileProvider.future());
    profile = co_await std::move(reading);
  } catch (...) {
    co_return std::nullopt;
  }
  if (!handle.isAlive()) co_return std::nullopt;
  if (expected && expected->profileId != profile.id) co_return std::nullopt;
  ProfileStateScope scope{profile.id, epoch};
  if (!historyScopeIsCurrent(handle.get(), scope)) co_return std::nullopt;
  co_return scope;
}

QCoro::Task<json> WatchHistoryService::nativePlayerIdentity(std::string channelId,
                                                            std::optional<std::string> hint,
                                                            bool perEpisodeHistory) {
  try {
    auto building =
        historyIdentityFor(container_, std::move(channelId), std::move(hint), perEpisodeHistory);
    co_return co_await std::move(building);
  } catch (...) {
    co_return json::object();
  }
}

QCoro::Task<void> WatchHistoryService::updateProgress(WatchProgressReport report) {
  const state::ContainerHandle handle = container_;
  // The profile that played; the report is dropped when the selection changes.
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle, report.expectedScope);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  const std::string profileId = *scope->profileId;
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  // The report with its identity.
  json body = report.toJson();
  {
    auto identifying =
        nativePlayerIdentity(report.channelId, report.contentType, !report.episodeId.has_value());
    const json identity = co_await std::move(identifying);
    for (const auto& [key, value] : identity.items()) body[key] = value;
  }
  if (!current()) co_return;
  // A degraded backend, or a report of this title already waiting.
  const bool degraded = handle.get().read(isApiDegradedProvider);
  bool titleQueued = false;
  const std::string titlePrefix = "progress:" + profileId + ":" + report.channelId + ":";
  if (!degraded) {
    auto reading = MutationQueue::all();
    const std::vector<PendingMutation> queued = co_await std::move(reading);
    for (const auto& m : queued) {
      if (m.dedupeKey && m.dedupeKey->starts_with(titlePrefix)) titleQueued = true;
    }
  }
  if (!current()) co_return;
  const std::string path = "/profiles/" + profileId + "/history/" + report.channelId;
  auto enqueue = [&]() -> QCoro::Task<void> {
    Clock& clock = handle.get().clock();
    PendingMutation mutation;
    mutation.id = std::to_string(clock.now().microsecondsSinceEpoch()) + "-" + report.channelId;
    mutation.method = "POST";
    mutation.path = path;
    json queuedBody = body;
    queuedBody["force"] = true;
    mutation.body = std::move(queuedBody);
    mutation.createdAt = clock.now();
    mutation.dedupeKey = titlePrefix + report.episodeId.value_or(std::string());
    auto queuing = MutationQueue::enqueue(std::move(mutation));
    co_await std::move(queuing);
  };
  bool queued = false;
  if (degraded || titleQueued) {
    // Queued behind the reports waiting, which then replay.
    auto queuing = enqueue();
    co_await std::move(queuing);
    if (titleQueued) MutationReplayService::requestDrain();
    queued = true;
  } else {
    // Sent now; a failure worth retrying is queued and replayed.
    bool retry = false;
    try {
      std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
      auto posting = client->post(path, body);
      const http::HttpResponse response = co_await std::move(posting);
      historyEnsurePersisted(response.body.empty() ? json() : response.json());
    } catch (const http::HttpException& e) {
      if (!historyRetryable(e)) throw;
      retry = true;
    }
    if (retry) {
      if (!current()) co_return;
      auto queuing = enqueue();
      co_await std::move(queuing);
      MutationReplayService::requestDrain();
      queued = true;
    }
  }
  (void)queued;
  // The player refreshes the history itself when it closes.
  if (current() && !AppLifecycleTracker::instance().playerActive()) {
    handle.get().invalidate(channelProgressProvider(report.channelId));
  }
}

QCoro::Task<void> WatchHistoryService::deleteHistory(std::string channelId,
                                                     std::optional<std::string> hint) {
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  json identity;
  {
    auto identifying = nativePlayerIdentity(channelId, hint);
    identity = co_await std::move(identifying);
  }
  http::QueryParams query;
  for (const auto& [key, value] : identity.items()) {
    query.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  http::HttpRequest request =
      http::HttpRequest::get("/profiles/" + *scope->profileId + "/history/" + channelId, query);
  request.method = "DELETE";
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto deleting = client->send(std::move(request));
  co_await std::move(deleting);
  if (handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope)) {
    handle.get().invalidate(channelProgressProvider(channelId));
  }
}

QCoro::Task<void> WatchHistoryService::toggleMarkAsWatched(std::string channelId,
                                                           std::optional<std::string> hint) {
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  ChannelProgress progress;
  {
    auto reading = handle.get().read(channelProgressProvider(channelId).future());
    progress = co_await std::move(reading);
  }
  if (!handle.isAlive() || !historyScopeIsCurrent(handle.get(), *scope)) co_return;
  json body = progress.isCompleted() ? json{{"progress_seconds", 0},
                                            {"duration_seconds", progress.durationSeconds},
                                            {"manually_watched", false}}
                                     : json{{"progress_seconds", progress.durationSeconds},
                                            {"duration_seconds", progress.durationSeconds},
                                            {"manually_watched", true}};
  {
    auto identifying = nativePlayerIdentity(channelId, hint);
    const json identity = co_await std::move(identifying);
    for (const auto& [key, value] : identity.items()) body[key] = value;
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto posting = client->post("/profiles/" + *scope->profileId + "/history/" + channelId, body);
  const http::HttpResponse response = co_await std::move(posting);
  historyEnsurePersisted(response.body.empty() ? json() : response.json());
  if (handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope)) {
    handle.get().invalidate(channelProgressProvider(channelId));
  }
}

QCoro::Task<ChannelProgress> loadChannelProgress(state::Ref& ref, std::string channelId,
                                                 bool perEpisodeHistory) {
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const Profile profile = co_await std::move(profiling);
  const ProfileStateScope scope{profile.id, epoch};
  WatchHistoryService service(handle);
  json identity;
  {
    auto identifying = service.nativePlayerIdentity(channelId, std::nullopt, perEpisodeHistory);
    identity = co_await std::move(identifying);
  }
  http::QueryParams query;
  for (const auto& [key, value] : identity.items()) {
    query.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  auto asking = client->send(http::HttpRequest::get(
      "/profiles/" + profile.id + "/history/" + channelId, std::move(query)));
  const http::HttpResponse response = co_await std::move(asking);
  co_return ChannelProgress::fromJson(response.json(), scope);
}

namespace {

int64_t historyRowInt(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return 0;
  if (!it->is_number_integer()) throw TypeError(std::string(key) + " is not a whole number");
  return it->get<int64_t>();
}

std::optional<int64_t> historyRowOptionalInt(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) throw TypeError(std::string(key) + " is not a whole number");
  return it->get<int64_t>();
}

std::string historyRowText(const json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool historyRowFlag(const json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_boolean() && it->get<bool>();
}

std::string twoDigits(int64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}

// The history read of the current profile with `query`, through the
// response cache.
QCoro::Task<std::vector<WatchHistoryItem>> loadHistoryRows(state::Ref& ref,
                                                           http::QueryParams query) {
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  SwrOptions options;
  options.queryParameters = std::move(query);
  auto asking = swr(ref, client, "/profiles/" + profile.id + "/history", std::move(options));
  const http::HttpResponse response = co_await std::move(asking);
  co_return parseHistoryRows(response.json());
}

}  // namespace

WatchHistoryItem WatchHistoryItem::fromJson(const json& row) {
  if (!row.is_object()) throw TypeError("a history row is not an object");
  auto channel = row.find("channel");
  if (channel == row.end() || !channel->is_object()) throw TypeError("channel is missing");
  WatchHistoryItem item;
  item.channel = std::make_shared<const Channel>(Channel::fromJson(*channel));
  item.channelId = item.channel->id;
  item.progressSeconds = historyRowInt(row, "progress_seconds");
  item.durationSeconds = historyRowInt(row, "duration_seconds");
  item.completed = historyRowFlag(row, "completed");
  item.markedWatched = historyRowFlag(row, "manually_watched");
  item.newEpisodeCount = historyRowInt(row, "new_episode_count");
  item.lastSeason = historyRowOptionalInt(row, "last_season");
  item.lastEpisode = historyRowOptionalInt(row, "last_episode");
  item.watchedEpisodeCount = historyRowInt(row, "watched_episode_count");
  item.activityAt =
      std::max(historyRowText(row, "watched_at"), historyRowText(row, "series_activity_at"));
  return item;
}

bool WatchHistoryItem::hasActiveReplay() const {
  if (!isSeries() || progressSeconds <= 10) return false;
  return durationSeconds <= 0 ||
         static_cast<double>(progressSeconds) < 0.9 * static_cast<double>(durationSeconds);
}

std::optional<std::string> WatchHistoryItem::episodeTag() const {
  int64_t episode = 0;
  if (lastEpisode) {
    episode = *lastEpisode;
  } else if (channel && channel->episodeNumber) {
    episode = *channel->episodeNumber;
  } else {
    return std::nullopt;
  }
  int64_t season = -1;
  if (lastSeason) {
    season = *lastSeason;
  } else if (channel && channel->seasonNumber) {
    season = *channel->seasonNumber;
  }
  if (season >= 0) return "S" + twoDigits(season) + "E" + twoDigits(episode);
  return "E" + twoDigits(episode);
}

std::optional<std::string> WatchHistoryItem::continueWatchingEpisodeTag() const {
  if (isSeries() && durationSeconds > 0 &&
      static_cast<double>(progressSeconds) >= 0.9 * static_cast<double>(durationSeconds)) {
    return std::nullopt;
  }
  return episodeTag();
}

std::optional<double> WatchHistoryItem::continueWatchingProgress() const {
  if (isSeries()) {
    if (!hasActiveReplay() || durationSeconds < 1) return std::nullopt;
  } else if (durationSeconds < 1) {
    return 0.0;
  }
  return std::clamp(static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds),
                    0.0, 1.0);
}

QString WatchHistoryItem::remainingTimeLabel(const AppLocalizations& l10n) const {
  const bool replay = hasActiveReplay();
  int64_t remaining = 0;
  if (!isSeries() || replay) {
    remaining = std::clamp(durationSeconds - progressSeconds, int64_t{0},
                           std::max(durationSeconds, int64_t{0}));
  }
  if (remaining >= 1) {
    const int64_t hours = remaining / 3600;
    const int64_t minutes = (remaining % 3600) / 60;
    if (hours > 0 && minutes > 0) return l10n.hoursMinutesLeft(hours, minutes);
    if (hours > 0) return l10n.hoursLeft(hours);
    if (minutes == 0) return l10n.lessThanMinLeft();
    return l10n.minLeft(minutes);
  }
  if (watchedEpisodeCount >= 1 &&
      ((isSeries() && !replay) || (!isSeries() && progressSeconds <= 10))) {
    return l10n.episodesWatchedShort(watchedEpisodeCount);
  }
  return {};
}

bool WatchHistoryItem::shouldAppearInContinueWatching() const {
  if (isSeries()) {
    const bool inProgress =
        !isCompleted() && (newEpisodeCount > 0 || watchedEpisodeCount > 0 || progressSeconds > 10);
    return inProgress || hasActiveReplay();
  }
  return progressSeconds > 10 &&
         (durationSeconds <= 0 ||
          static_cast<double>(progressSeconds) < 0.9 * static_cast<double>(durationSeconds));
}

std::vector<WatchHistoryItem> parseHistoryRows(const json& body) {
  std::vector<WatchHistoryItem> rows;
  if (!body.is_object()) return rows;
  for (const char* key : {"items", "virtual_items"}) {
    auto list = body.find(key);
    if (list == body.end() || !list->is_array()) continue;
    for (const json& row : *list) {
      try {
        rows.push_back(WatchHistoryItem::fromJson(row));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[watch_history] row skipped: %s\n", e.what());
      }
    }
  }
  return rows;
}

std::vector<WatchHistoryItem> continueWatchingItems(std::vector<WatchHistoryItem> rows,
                                                    std::optional<int64_t> kidsAge) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.activityAt > b.activityAt; });
  std::vector<WatchHistoryItem> out;
  std::set<std::pair<int64_t, std::string>> titles;
  for (WatchHistoryItem& row : rows) {
    if (!row.channel) continue;
    const Channel& c = *row.channel;
    if (c.tmdbId && !titles.insert({*c.tmdbId, c.type}).second) continue;
    if (!row.shouldAppearInContinueWatching()) continue;
    if (kidsAge && *kidsAge > 0 && !channelPassesKidsFilter(c, kidsAge)) continue;
    out.push_back(std::move(row));
  }
  return out;
}

const state::FutureProvider<std::vector<WatchHistoryItem>> continueWatchingStateProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<WatchHistoryItem>> {
      const std::optional<int64_t> kidsAge = currentKidsAge(ref);
      auto reading = loadHistoryRows(ref, {{"filter", "continue_watching"}, {"v", "2"}});
      std::vector<WatchHistoryItem> rows = co_await std::move(reading);
      co_return continueWatchingItems(std::move(rows), kidsAge);
    },
    state::ProviderOptions{}
        .named("continueWatchingStateProvider")
        .refreshedWith(watchHistoryRefreshGroup));

const state::FutureProvider<std::vector<WatchHistoryItem>> recentlyWatchedProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<WatchHistoryItem>> {
      auto reading = loadHistoryRows(ref, {{"v", "2"}});
      std::vector<WatchHistoryItem> rows = co_await std::move(reading);
      std::vector<WatchHistoryItem> out;
      std::stable_sort(rows.begin(), rows.end(),
                       [](const auto& a, const auto& b) { return a.activityAt > b.activityAt; });
      for (WatchHistoryItem& row : rows) {
        const bool seriesInProgress = row.isSeries() && row.shouldAppearInContinueWatching();
        if (row.isCompleted() && !seriesInProgress) out.push_back(std::move(row));
      }
      co_return out;
    },
    state::ProviderOptions{}
        .named("recentlyWatchedProvider")
        .refreshedWith(watchHistoryRefreshGroup));

}  // namespace ombrix
