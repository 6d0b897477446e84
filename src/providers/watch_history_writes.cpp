// The history writes besides progress reports: watched marks, deletion, the
// refresh after replayed writes, and the platform's watch-next row.
#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/live_discovery_history.h"
#include "providers/api_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/series_history_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/watch_next_cells.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The aliveness test has to come first, because the second test reaches into the container.
bool scopeStillCurrent(const state::ContainerHandle& handle, const ProfileStateScope& scope) {
  return handle.isAlive() && historyScopeIsCurrent(handle.get(), scope);
}

// Takes pointers to the candidates in order of preference, none of which may be null. An empty
// string counts as missing, so a blank value does not hide a usable one further down.
std::optional<std::string> firstOf(std::initializer_list<const std::optional<std::string>*> all) {
  for (const auto* value : all) {
    if (*value && !(*value)->empty()) return **value;
  }
  return std::nullopt;
}

// The content type of a marked title: the identity's, else its catalogue
// row's, else the hint.
QCoro::Task<std::optional<std::string>> markedContentType(state::ContainerHandle handle,
                                                          std::string channelId,
                                                          const nlohmann::ordered_json& identity,
                                                          std::optional<std::string> hint) {
  // A type named by the identity settles the matter without reading the database.
  if (auto it = identity.find("content_type"); it != identity.end() && it->is_string()) {
    co_return it->get<std::string>();
  }
  try {
    std::shared_ptr<LocalChannelRepository> repo =
        handle.get().read(localChannelRepositoryProvider);
    auto finding = repo->findById(channelId);
    const std::optional<LocalChannel> row = co_await std::move(finding);
    // The stored row is preferred to the hint. The hint is used when there is no row and also when
    // the lookup throws.
    if (row) co_return row->type;
  } catch (const std::exception& e) {
    qCDebug(lcHistory).noquote() << "[watch_history] catalogue row of a mark unreadable:"
                                 << e.what();
  }
  co_return hint;
}

// Asks for a clear yes: one of the two flags must be the boolean true. This is stricter than
// ensureHistoryPersisted, so an empty reply passes there and refreshes the history but does not
// count as acknowledged here.
bool markAcknowledged(const json& reply) {
  if (!reply.is_object()) return false;
  for (const char* key : {"ok", "persisted"}) {
    if (auto it = reply.find(key); it != reply.end() && it->is_boolean() && it->get<bool>()) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Posts the mark directly and does not queue it, so an exception from the request reaches the
// caller before any cell is invalidated. The scope is checked after the waits, which keeps a late
// answer from refreshing another profile's cells.
QCoro::Task<void> WatchHistoryService::markAsWatched(std::string channelId,
                                                     std::optional<std::string> hint) {
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  if (!hint) hint = contentTypeHintForChannelId(channelId);
  nlohmann::ordered_json identity;
  {
    // The per-episode flag makes a mark on an M3U episode apply to that episode and not to its
    // series' title.
    auto identifying = nativePlayerIdentity(channelId, hint, true);
    identity = co_await std::move(identifying);
  }
  std::optional<std::string> contentType;
  {
    auto typing = markedContentType(handle, channelId, identity, hint);
    contentType = co_await std::move(typing);
  }
  if (!scopeStillCurrent(handle, *scope)) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  // When no identity was found the request has no body at all, and the channel id in the path
  // alone names the title.
  http::HttpRequest request = http::HttpRequest::post(
      historyTitlePath(*scope->profileId, channelId) + "/mark-watched",
      identity.empty() ? http::HttpBody{} : http::HttpBody{http::orderedJsonBody(identity)});
  http::HttpResponse response;
  {
    auto posting = client->send(std::move(request));
    response = co_await std::move(posting);
  }
  // After a profile switch the mark stays sent, but its reply is not examined and no cell is
  // touched.
  if (!scopeStillCurrent(handle, *scope)) co_return;
  const json reply = response.body.empty() ? json() : response.json();
  ensureHistoryPersisted(reply);
  // A finished film or series changes what is recommended to this profile.
  if ((contentType == "movie" || contentType == "series") && markAcknowledged(reply)) {
    // Recommendations are dropped only while the profile cell holds a settled value for the
    // profile that was marked. The state tests come first because the value is dereferenced right
    // after them.
    const auto profile = handle.get().read(currentProfileProvider);
    if (profile.hasValue() && !profile.hasError() && !profile.isLoading() &&
        profile.valueOrNull()->id == *scope->profileId) {
      handle.get().invalidateGroup(recommendationsRefreshGroup);
    }
  }
  if (!scopeStillCurrent(handle, *scope)) co_return;
  invalidateHistory(handle.get(), channelId);
  // This step logs ordinary exceptions itself, so trouble with the watch-next row does not make a
  // stored mark look failed.
  auto removing = removeFromWatchNext(handle, channelId);
  co_await std::move(removing);
}

// Reads the current progress and then does the opposite: a completed title is cleared and any
// other is marked. The selection epoch is compared after each wait, because progress read for one
// profile must not decide a write for another.
QCoro::Task<void> WatchHistoryService::toggleMarkAsWatched(std::string channelId,
                                                           std::optional<std::string> hint) {
  const state::ContainerHandle handle = container_;
  const int64_t epoch = handle.get().read(profileSelectionEpochProvider);
  const auto unchanged = [&] {
    return handle.isAlive() && handle.get().read(profileSelectionEpochProvider) == epoch;
  };
  ChannelProgress progress;
  // An id such as "tmdb:603" does not tell a film from a series, so with a hint the progress is
  // read from the typed cell. Other ids, and calls without a hint, use the cell keyed by the
  // channel id alone.
  if (hint && tmdbIdFromSyntheticId(channelId)) {
    auto reading = handle.get().read(
        typedChannelProgressProvider(ContentProgressKey{channelId, *hint, true}).future());
    progress = co_await std::move(reading);
  } else {
    auto reading = handle.get().read(channelProgressProvider(channelId).future());
    progress = co_await std::move(reading);
  }
  if (!unchanged()) co_return;
  if (progress.isCompleted()) {
    // Cleared like any report, so an unreachable backend gets it later.
    WatchProgressReport cleared;
    // Position and duration keep their defaults and only the manual mark is set to false. No
    // expected scope is given, so updateProgress captures the selection that was checked just
    // above.
    cleared.channelId = channelId;
    cleared.contentType = hint;
    cleared.manuallyWatched = false;
    auto clearing = updateProgress(std::move(cleared));
    co_await std::move(clearing);
  } else {
    auto marking = markAsWatched(channelId, hint);
    co_await std::move(marking);
  }
  if (!unchanged()) co_return;
  // updateProgress leaves the cells alone while the player is active, so they are invalidated here
  // whichever branch ran. After a mark this repeats work already done, which only marks the same
  // cells stale again.
  invalidateHistory(handle.get(), channelId);
  auto removing = removeFromWatchNext(handle, channelId);
  co_await std::move(removing);
}

// Deletes on the backend first and then clears the local traces. If the request throws, the recent
// live list, the cached history and the watch-next row all stay as they were.
QCoro::Task<void> WatchHistoryService::deleteHistory(std::string channelId,
                                                     std::optional<std::string> hint,
                                                     bool perEpisodeHistory) {
  const state::ContainerHandle handle = container_;
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  if (!hint) hint = contentTypeHintForChannelId(channelId);
  nlohmann::ordered_json identity;
  {
    auto identifying = nativePlayerIdentity(channelId, hint, perEpisodeHistory);
    identity = co_await std::move(identifying);
  }
  if (!scopeStillCurrent(handle, *scope)) co_return;
  // The get form is used because it accepts query parameters; the method is changed before
  // sending. The identity travels in the query, so the request needs no body.
  http::HttpRequest request = http::HttpRequest::get(historyTitlePath(*scope->profileId, channelId),
                                                     historyIdentityQuery(identity));
  request.method = "DELETE";
  {
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    auto deleting = client->send(std::move(request));
    co_await std::move(deleting);
  }
  if (!scopeStillCurrent(handle, *scope)) co_return;
  // Recent live channels are kept locally per profile, apart from the backend's history. The type
  // inferred from an id is "series" or nothing, so this branch runs only when the caller itself
  // passed "live".
  if (hint == "live") {
    std::shared_ptr<LiveDiscoveryHistory> recent = handle.get().read(liveDiscoveryHistoryProvider);
    auto forgetting = recent->remove(channelId, *scope->profileId);
    co_await std::move(forgetting);
  }
  if (!scopeStillCurrent(handle, *scope)) co_return;
  invalidateHistory(handle.get(), channelId);
  auto removing = removeFromWatchNext(handle, channelId);
  co_await std::move(removing);
}

// Replayed writes can concern several titles and no channel id is at hand, so the cells of single
// titles are refreshed through their group.
void WatchHistoryService::refreshAfterReplay() {
  if (!container_.isAlive()) return;
  state::ProviderContainer& container = container_.get();
  invalidateHistory(container);
  container.invalidateGroup(titleProgressRefreshGroup);
}

// The watch-next row is secondary to the history, so standard exceptions are logged here and not
// passed on to the write that called it.
QCoro::Task<void> removeFromWatchNext(state::ContainerHandle handle, std::string channelId) {
  if (!handle.isAlive()) co_return;
  try {
    std::shared_ptr<WatchNextService> row = handle.get().read(watchNextServiceProvider);
    auto removing = row->remove(std::move(channelId));
    co_await std::move(removing);
  } catch (const std::exception& e) {
    qCDebug(lcHistory).noquote() << "[watch_next] remove failed:" << e.what();
  }
}

// Chooses what the watch-next row shows from the reported position. A film is either offered to
// continue or removed; an episode is offered to continue, replaced by the following one, or left
// as it is.
QCoro::Task<void> updateWatchNextAfterReport(state::ContainerHandle handle,
                                             WatchProgressReport report) {
  if (!handle.isAlive()) co_return;
  try {
    // The history map supplies the title, texts and pictures. A title that is not in it still gets
    // an entry, built from the report alone.
    const auto history = handle.get().read(watchHistoryMapProvider);
    ChannelRef channel;
    if (auto it = history.find(report.channelId); it != history.end()) channel = it->second.channel;
    WatchNextEntry entry;
    entry.itemId = report.channelId;
    if (channel) {
      // A name given by the user wins over the TMDB title, and the channel's own name comes last.
      entry.title = firstOf({&channel->userRename, &channel->tmdbTitle.base})
                        .value_or(channel->name.empty() ? std::string() : channel->name);
      entry.posterUrl =
          firstOf({&channel->tmdbPosterUrl.base, &channel->coverUrl, &channel->logoUrl});
      entry.description = firstOf({&channel->tmdbOverview.base, &channel->plot});
    }
    // With no title from the history, the episode's title is used, and failing that the channel
    // id.
    if (entry.title.empty()) entry.title = report.episodeTitle.value_or(report.channelId);
    entry.secondImageUrl = entry.posterUrl;
    // Finished means past nine tenths: 5700 of 6000 seconds is 0.95 and counts, while 5400 of 6000
    // is exactly 0.9 and does not. The duration test avoids dividing by zero, so an unknown length
    // is never finished.
    const bool finished =
        report.durationSeconds >= 1 &&
        static_cast<double>(report.progressSeconds) / static_cast<double>(report.durationSeconds) >
            0.9;
    std::shared_ptr<WatchNextService> row = handle.get().read(watchNextServiceProvider);
    // A report without an episode id is handled as a film. Ten seconds or less counts as not
    // really started, and the film then leaves the row just as a finished one does.
    if (!report.episodeId) {
      if (finished || report.progressSeconds <= 10) {
        auto removing = row->remove(report.channelId);
        co_await std::move(removing);
        co_return;
      }
      entry.contentType = "movie";
      entry.kind = "continue";
      // The row takes milliseconds, so 125 seconds becomes 125000.
      entry.durationMs = report.durationSeconds * 1000;
      entry.positionMs = report.progressSeconds * 1000;
    } else if (finished) {
      entry.contentType = "series";
      entry.kind = "next";
      if (report.episodeSeason) entry.seasonNumber = std::to_string(*report.episodeSeason);
      // Finishing episode 5 offers "6". The position is left unset because the offered episode has
      // not been started.
      if (report.episodeNumber) entry.episodeNumber = std::to_string(*report.episodeNumber + 1);
    } else if (report.progressSeconds > 10) {
      entry.contentType = "series";
      entry.kind = "continue";
      entry.durationMs = report.durationSeconds * 1000;
      entry.positionMs = report.progressSeconds * 1000;
      if (report.episodeSeason) entry.seasonNumber = std::to_string(*report.episodeSeason);
      if (report.episodeNumber) entry.episodeNumber = std::to_string(*report.episodeNumber);
      entry.episodeTitle = report.episodeTitle;
    } else {
      // An episode with ten seconds or less played changes nothing, so an entry already in the row
      // for it stays.
      co_return;
    }
    auto upserting = row->upsert(std::move(entry));
    co_await std::move(upserting);
  } catch (const std::exception& e) {
    qCDebug(lcHistory).noquote() << "[watch_next] update failed:" << e.what();
  }
}

}  // namespace ombrix
