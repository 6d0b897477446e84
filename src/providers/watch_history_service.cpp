/*
 * Sends playback progress to the backend, or queues it, and then refreshes the cells that show
 * history. updateProgress captures the profile selection, merges the title's identity into the
 * report, posts or queues the result, and checks the captured selection again after its waits so
 * that a profile switch drops the work. The identity is looked for in the local catalogue first,
 * then in the text of the id, and last through a backend lookup. The free functions for paths,
 * queries, scope and invalidation also serve the code that marks and deletes history.
 */
#include "providers/watch_history_cells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include <QDebug>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/api/mutation_queue.h"
#include "core/history/watched_card_identities.h"
#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "data/local/user_state_hydration.h"
#include "models/content_identity.h"
#include "models/json_fields.h"
#include "models/m3u/m3u_series_episode.h"
#include "providers/api_cells.h"
#include "providers/app_meta_swr.h"
#include "providers/boot_sync_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/http/ordered_json_body.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/state/account_scope.h"

// The history's writes: progress reports to the backend, queued while it
// cannot be reached, and the history invalidated after them.
namespace ombrix {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The whole text has to be one number in range: "603" gives 603, while "", "603a" and a value too
// large for 64 bits give nothing. A leading minus is accepted, so callers that need a positive id
// check for that themselves.
std::optional<int64_t> historyWholeNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Accepts two id forms: "imdb:tt0111161" gives "tt0111161", and "stremio:ep:tt0944947:1:2" gives
// "tt0944947". A bare "imdb:tt" is refused because at least one character must follow the "tt".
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
    // Each pass stores the text before a colon and moves past it. The last field has no colon
    // after it, so it is added once the loop ends.
    for (size_t at; (at = id.find(':', start)) != std::string::npos; start = at + 1) {
      fields.push_back(id.substr(start, at - start));
    }
    fields.push_back(id.substr(start));
    if (fields.size() >= 3 && fields[2].starts_with("tt")) return fields[2];
  }
  return std::nullopt;
}

// A title known by its TMDB pair alone.
ordered_json historyTitleBody(int64_t tmdbId, const std::string& contentType) {
  ContentIdentity identity;
  identity.tmdbId = tmdbId;
  identity.contentType = contentType;
  return identity.toIdentityBody();
}

// Tries the sources from cheapest to dearest: the catalogue row, the pair held in the id and the
// hint, then the network. An empty object means that no source knew the title. Exceptions from the
// repository or the client pass through to nativePlayerIdentity, which turns them into the same
// empty object.
QCoro::Task<ordered_json> historyIdentityFor(state::ContainerHandle handle, std::string channelId,
                                             std::optional<std::string> hint,
                                             bool perEpisodeHistory) {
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
      co_return identity.toIdentityBody();
    }
    // A row without a TMDB id gets one more attempt at a match, except for live channels. If that
    // finds nothing positive, the row's identity is still returned as it stands.
    if (!identity.hasTmdb() && row->type != "live") {
      std::optional<int64_t> resolved;
      {
        auto resolving = repo->resolveTmdbForContent(*row);
        resolved = co_await std::move(resolving);
      }
      if (resolved && *resolved > 0) identity.tmdbId = resolved;
    }
    co_return identity.toIdentityBody();
  }
  // "tmdb:603" with the hint "movie" is a full pair and needs no lookup. Without a hint the number
  // alone does not tell a film from a series, so it is not used.
  if (const auto tmdb = tmdbIdFromSyntheticId(channelId); tmdb && hint) {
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
    // Only a whole TMDB id of 1 or more is accepted. The type named in the reply wins over the
    // caller's hint, and "series" stands when neither is given.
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
  co_return ordered_json::object();
}

// Decides between queueing a failed report and throwing. Timeouts, connection errors, 408 and
// statuses from 500 up may pass with time; a 400 or 404 would fail the same way again, so it goes
// to the caller.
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

// The numbers 5 and 12 are the lengths of the two prefixes. The rest must be entirely numeric, so
// "tmdb:603" gives 603 and "tmdb:603:1" gives nothing.
std::optional<int64_t> tmdbIdFromSyntheticId(const std::string& id) {
  if (id.starts_with("tmdb:")) return historyWholeNumber(std::string_view(id).substr(5));
  if (id.starts_with("coming_soon_")) return historyWholeNumber(std::string_view(id).substr(12));
  return std::nullopt;
}

std::optional<std::string> contentTypeHintForChannelId(const std::string& channelId) {
  if (channelId.starts_with("stremio:ep:")) return std::string("series");
  return std::nullopt;
}

// The channel id is encoded because it can hold characters such as colons or slashes and still has
// to stay one segment of the path.
std::string historyTitlePath(const std::string& profileId, const std::string& channelId) {
  return "/profiles/" + profileId + "/history/" + encodePathSegment(channelId);
}

// Strings are taken as they are, since dump() would put quotes around them; other values use their
// JSON text, so the number 603 becomes "603". Anything but an object gives an empty query.
http::QueryParams historyIdentityQuery(const ordered_json& identity) {
  http::QueryParams query;
  if (!identity.is_object()) return query;
  for (const auto& [key, value] : identity.items()) {
    query.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return query;
}

// Throws only on an explicit "persisted": false, which the backend can send inside a successful
// response. A reply that is null, lacks the field or holds something other than a boolean there
// passes as stored.
void ensureHistoryPersisted(const json& reply) {
  if (!reply.is_object()) return;
  auto it = reply.find("persisted");
  if (it == reply.end() || !it->is_boolean() || it->get<bool>()) return;
  std::string reason = "unknown";
  if (auto r = reply.find("reason"); r != reply.end() && r->is_string()) reason = *r;
  throw WatchHistoryPersistenceException(reason);
}

// Marks cached history as stale after a write. Without a channel id only the shared lists and the
// batch group are refreshed, and the cells of single titles keep their values.
void invalidateHistory(state::ProviderContainer& container,
                       const std::optional<std::string>& channelId,
                       bool invalidateWatchedEpisodes) {
  container.invalidate(watchHistoryProvider);
  container.invalidate(watchedCardIdentitiesProvider);
  container.invalidate(continueWatchingProvider);
  if (channelId) {
    container.invalidate(channelProgressProvider(*channelId));
    container.invalidate(seriesProgressProvider(*channelId));
    // Typed progress is cached under the id, the type and the per-episode flag together. The
    // writer does not know which of these keys a screen is using, so all four combinations are
    // dropped.
    for (const char* type : {"movie", "series"}) {
      for (const bool perEpisode : {true, false}) {
        container.invalidate(
            typedChannelProgressProvider(ContentProgressKey{*channelId, type, perEpisode}));
      }
    }
    if (invalidateWatchedEpisodes) container.invalidate(watchedEpisodesProvider(*channelId));
  }
  container.invalidateGroup(batchProgressRefreshGroup);
}

bool historyScopeIsCurrent(state::ProviderContainer& container, const ProfileStateScope& scope) {
  return isCurrent(scope, container);
}

// Ties a piece of work to the profile selected now. It gives nothing when the profile cannot be
// loaded, when the selection changes during the load, or when the caller's expected scope no
// longer matches.
QCoro::Task<std::optional<ProfileStateScope>> captureHistoryScope(
    state::ContainerHandle handle, std::optional<ProfileStateScope> expected) {
  // The epoch is read before the profile loads. Read afterwards, it could belong to a selection
  // made in the meantime and hide the switch.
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

// A failed lookup becomes an empty identity, so the write goes ahead with the channel id alone
// instead of being lost.
QCoro::Task<ordered_json> WatchHistoryService::nativePlayerIdentity(std::string channelId,
                                                                    std::optional<std::string> hint,
                                                                    bool perEpisodeHistory) {
  try {
    auto building =
        historyIdentityFor(container_, std::move(channelId), std::move(hint), perEpisodeHistory);
    co_return co_await std::move(building);
  } catch (...) {
    co_return ordered_json::object();
  }
}

// Ends quietly when the profile is missing or has changed, and throws on HTTP failures that are
// not worth a retry. A report that was queued counts as delivered here, so the history is
// refreshed in that case too.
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
  // The container must be known to be alive before handle.get() is used, so the order of the two
  // tests matters.
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  // The report with its identity.
  ordered_json body = report.toJson();
  {
    // A report without an episode id asks for a per-episode identity, which makes an M3U episode
    // carry its own source reference.
    auto identifying =
        nativePlayerIdentity(report.channelId, report.contentType, !report.episodeId.has_value());
    const ordered_json identity = co_await std::move(identifying);
    // Identity fields replace report fields of the same name; an empty identity leaves the report
    // unchanged.
    for (const auto& [key, value] : identity.items()) body[key] = value;
  }
  if (!current()) co_return;
  // A degraded backend, or a report of this title already waiting.
  const bool degraded = handle.get().read(isApiDegradedProvider);
  bool titleQueued = false;
  // The closing colon keeps channel "ch1" from matching keys of "ch10". The episode id is left out
  // of the prefix, so a waiting report for one episode also holds back reports for the others
  // under the same channel id.
  const std::string titlePrefix = "progress:" + profileId + ":" + report.channelId + ":";
  if (!degraded) {
    // A degraded backend means queueing in any case, so the queue is read only when a direct send
    // is still possible. Sending past a waiting report would let the older one replay later and
    // overwrite the newer position.
    auto reading = MutationQueue::all();
    const std::vector<PendingMutation> queued = co_await std::move(reading);
    for (const auto& m : queued) {
      if (m.dedupeKey && m.dedupeKey->starts_with(titlePrefix)) titleQueued = true;
    }
  }
  if (!current()) co_return;
  const std::string path = historyTitlePath(profileId, report.channelId);
  // The lambda works on this coroutine's locals by reference, so its task has to be awaited here
  // before they go out of scope. Only the queued copy of the body gets "force"; a direct post goes
  // without it.
  auto enqueue = [&]() -> QCoro::Task<void> {
    Clock& clock = handle.get().clock();
    PendingMutation mutation;
    mutation.id = std::to_string(clock.now().microsecondsSinceEpoch()) + "-" + report.channelId;
    mutation.method = "POST";
    mutation.path = path;
    ordered_json queuedBody = body;
    queuedBody["force"] = true;
    mutation.body = std::move(queuedBody);
    mutation.createdAt = clock.now();
    mutation.dedupeKey = titlePrefix + report.episodeId.value_or(std::string());
    auto queuing = MutationQueue::enqueue(std::move(mutation));
    co_await std::move(queuing);
  };
  if (degraded || titleQueued) {
    // Queued behind the reports waiting, which then replay.
    auto queuing = enqueue();
    co_await std::move(queuing);
    if (titleQueued) MutationReplayService::requestDrain();
  } else {
    // Sent now; a failure worth retrying is queued and replayed.
    bool retry = false;
    try {
      std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
      auto posting = client->send(http::HttpRequest::post(path, http::orderedJsonBody(body)));
      const http::HttpResponse response = co_await std::move(posting);
      // An empty body becomes a null value, which ensureHistoryPersisted accepts.
      ensureHistoryPersisted(response.body.empty() ? json() : response.json());
    } catch (const http::HttpException& e) {
      if (!historyRetryable(e)) throw;
      retry = true;
    }
    if (retry) {
      // The profile may have changed while the post was failing; the report is then dropped and
      // not queued.
      if (!current()) co_return;
      auto queuing = enqueue();
      co_await std::move(queuing);
      MutationReplayService::requestDrain();
    }
  }
  // The player refreshes the history itself when it closes.
  if (current() && !AppLifecycleTracker::instance().playerActive()) {
    invalidateHistory(handle.get(), report.channelId);
    auto updating = updateWatchNextAfterReport(handle, report);
    co_await std::move(updating);
  }
}

}  // namespace ombrix
