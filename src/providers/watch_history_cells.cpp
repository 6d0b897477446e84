/*
 * Fetches a profile's watch history, continue-watching list, per-title progress and watched-card
 * keys from the backend and publishes them as reactive cells. A cell pairs the profile id with the
 * selection epoch it started under, and that scope travels with the result, so the state cells can
 * tell a value of an earlier selection from a current one. History replies run through one
 * pipeline: regular rows are decoded, virtual rows are matched to catalogue channels and enriched,
 * then the list is sorted, deduplicated and filtered for kids. Dependencies are watched before the
 * first suspension, and long work checks after its waits whether its cell or profile still counts.
 * Continue watching also keeps a local copy per profile, which can be decoded without detail
 * requests.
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

namespace ombrix {

// loadChannelProgress watches this counter, so a change to it makes the progress cells in use
// fetch again.
const state::NotifierProvider<WatchedEpisodesRevision> watchedEpisodesRevisionProvider(
    state::ProviderOptions{}.named("watchedEpisodesRevisionProvider"));

// Progress with the per-episode flag set. The flag goes into the player identity that is sent as
// the query, so this cell and seriesProgressProvider can get different answers for the same
// channel id.
const state::Family<state::FutureProvider<ChannelProgress>, std::string> channelProgressProvider =
    state::FutureProvider<ChannelProgress>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadChannelProgress(ref, std::move(channelId), true);
        },
        state::ProviderOptions{}
            .named("channelProgressProvider")
            .refreshedWith(titleProgressRefreshGroup));

const state::Family<state::FutureProvider<ChannelProgress>, std::string> seriesProgressProvider =
    state::FutureProvider<ChannelProgress>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadChannelProgress(ref, std::move(channelId), false);
        },
        state::ProviderOptions{}
            .named("seriesProgressProvider")
            .refreshedWith(titleProgressRefreshGroup));

// Like the two cells above, but the key's content type goes along as a hint for the identity. The
// key also holds the per-episode flag, so both variants of a title have separate cells.
const state::Family<state::FutureProvider<ChannelProgress>, ContentProgressKey>
    typedChannelProgressProvider =
        state::FutureProvider<ChannelProgress>::family<ContentProgressKey>(
            [](state::Ref& ref, ContentProgressKey key) {
              return loadTypedChannelProgress(ref, std::move(key));
            },
            state::ProviderOptions{}
                .named("typedChannelProgressProvider")
                .refreshedWith(titleProgressRefreshGroup));

// A synchronous view over whichever progress cell readContentProgress picks for the key, so
// widgets need not know which of the three holds the answer.
const state::Family<state::Provider<state::AsyncValue<ChannelProgress>>, ContentProgressKey>
    contentProgressStateProvider =
        state::Provider<state::AsyncValue<ChannelProgress>>::family<ContentProgressKey>(
            [](state::Ref& ref, const ContentProgressKey& key) {
              return readContentProgress(ref, key);
            },
            state::ProviderOptions{}.named("contentProgressStateProvider"));

const state::Family<state::Provider<state::AsyncValue<ChannelProgress>>, std::string>
    seriesProgressStateProvider =
        state::Provider<state::AsyncValue<ChannelProgress>>::family<std::string>(
            [](state::Ref& ref, std::string channelId) {
              return profileScopedRead(ref,
                                       ref.watch(seriesProgressProvider(std::move(channelId))));
            },
            state::ProviderOptions{}.named("seriesProgressStateProvider"));

// The service gets a container handle and not this cell's ref, so its work does not depend on the
// cell that built it.
const state::Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<WatchHistoryService>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("watchHistoryServiceProvider"));

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

}  // namespace

// Works from a handle and plain values, with no ref, so nothing here touches the asking cell after
// a suspension. The scope must carry a profile id, because the path dereferences it. Errors of the
// identity lookup or the request pass to the caller.
QCoro::Task<ChannelProgress> fetchChannelProgress(state::ContainerHandle handle,
                                                  std::shared_ptr<BackendClient> client,
                                                  std::string channelId,
                                                  std::optional<std::string> hint,
                                                  bool perEpisodeHistory, ProfileStateScope scope) {
  ordered_json identity;
  {
    // The service is a local of this coroutine and has to stay alive until the identity task is
    // done, which is why the await sits in the same block.
    WatchHistoryService service(handle);
    // The channel id is passed on without a move because the path below needs it again; the hint
    // is used up here.
    auto identifying = service.nativePlayerIdentity(channelId, std::move(hint), perEpisodeHistory);
    identity = co_await std::move(identifying);
  }
  http::HttpResponse response;
  {
    auto asking = client->send(http::HttpRequest::get(historyTitlePath(*scope.profileId, channelId),
                                                      historyIdentityQuery(identity)));
    response = co_await std::move(asking);
  }
  // The scope is stamped on the decoded progress, so that a reader can later check which profile
  // and selection it belongs to.
  co_return ChannelProgress::fromJson(response.json(), std::move(scope));
}

// Registers its dependencies and takes what it needs from the ref before the first wait; after
// that it works with the locals alone.
QCoro::Task<ChannelProgress> loadChannelProgress(state::Ref& ref, std::string channelId,
                                                 bool perEpisodeHistory,
                                                 std::optional<std::string> hint) {
  // The epoch is read before the profile is awaited. If the selection changes during the wait, the
  // result carries the old epoch and does not pass for one of the new selection.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  // Watched for its changes alone; the value is not used.
  ref.watch(watchedEpisodesRevisionProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const Profile profile = co_await std::move(profiling);
  auto fetching =
      fetchChannelProgress(handle, std::move(client), std::move(channelId), std::move(hint),
                           perEpisodeHistory, ProfileStateScope{profile.id, epoch});
  co_return co_await std::move(fetching);
}

QCoro::Task<ChannelProgress> loadTypedChannelProgress(state::Ref& ref, ContentProgressKey key) {
  // Reloads with the untyped cell and the history, not on each of their values.
  const auto followReload = [cell = ref.weak_from_this()](const auto* previous, const auto& next) {
    // Reacts to the step from a settled state into loading and to nothing else. For example, data
    // to loading restarts this cell, while loading to data does not; without the test, the
    // arriving value would trigger a second request.
    if (!previous || previous->isLoading() || !next.isLoading()) return;
    // The listener holds the cell weakly, so it neither keeps the cell alive nor invalidates one
    // that is gone or unmounted.
    if (auto locked = cell.lock(); locked && locked->mounted()) locked->invalidateSelf();
  };
  // The untyped cell followed here is the one with the same per-episode flag, so a reload of the
  // other variant does not restart this request.
  if (key.perEpisodeHistory) {
    ref.listen(channelProgressProvider(key.channelId), followReload);
  } else {
    ref.listen(seriesProgressProvider(key.channelId), followReload);
  }
  ref.listen(watchHistoryProvider, followReload);
  // This call also watches the epoch, the revision, the profile and the client on behalf of this
  // cell, so those changes rebuild it without the listeners above.
  auto loading = loadChannelProgress(ref, key.channelId, key.perEpisodeHistory, key.contentType);
  co_return co_await std::move(loading);
}

state::AsyncValue<ChannelProgress> readContentProgress(state::Ref& ref,
                                                       const ContentProgressKey& key) {
  // TMDB numbers movies and series separately, so a bare TMDB id can mean either one. Such an id
  // takes the typed cell when the type is known to be one of the two; other ids go to the untyped
  // cells.
  if (tmdbIdFromSyntheticId(key.channelId) &&
      (key.contentType == "movie" || key.contentType == "series")) {
    return profileScopedRead(ref, ref.watch(typedChannelProgressProvider(key)));
  }
  if (key.perEpisodeHistory) {
    return profileScopedRead(ref, ref.watch(channelProgressProvider(key.channelId)));
  }
  return profileScopedRead(ref, ref.watch(seriesProgressProvider(key.channelId)));
}

namespace {

// The kids age the history lists are filtered for: a kids profile's only.
std::optional<int64_t> historyKidsAgeOf(const Profile& profile) {
  // An age stored on a profile that is not a kids profile is ignored, and a kids profile without
  // an age gets the default, so it is not left unfiltered.
  if (!profile.isKids) return std::nullopt;
  return profile.kidsAge.value_or(kDefaultKidsAge);
}

// A list of rows of a history reply: "items" must be a list, "virtual_items"
// may be absent or null (none).
std::vector<json> historyReplyRows(const json& reply, const char* key, bool required) {
  // A malformed reply throws, so that it does not pass for an empty history. Null counts as
  // absent: it is an error for a required key and gives no rows for an optional one. A value of
  // the wrong type throws in both cases.
  if (!reply.is_object()) throw FormatException("a history reply is not a JSON object");
  const auto it = reply.find(key);
  if (it == reply.end() || it->is_null()) {
    if (required) throw FormatException(std::string("a history reply without \"") + key + "\"");
    return {};
  }
  if (!it->is_array()) throw TypeError(std::string("\"") + key + "\" is not a list");
  return it->get<std::vector<json>>();
}

// The placeholder of a title known only by its TMDB id, not yet enriched.
bool isHistoryPlaceholder(const Channel& c) {
  // The conditions must hold together. A channel with the id prefix and a name starting with "TMDB
  // " is left alone as soon as it has a title or a poster from TMDB.
  return c.id.starts_with("tmdb:") && !c.tmdbTitle.base && !c.tmdbPosterUrl.base &&
         c.name.starts_with("TMDB ");
}

// One title-detail request for a placeholder; none on any failure.
QCoro::Task<std::optional<json>> fetchHistoryPlaceholderDetail(
    std::shared_ptr<BackendClient> client, std::string profileId, std::string type, int64_t tmdbId,
    Millis receiveTimeout) {
  // A failure is logged and becomes an empty result, so that one title without details does not
  // cost the whole history list.
  try {
    http::HttpRequest request = http::HttpRequest::get("/profiles/" + profileId + "/detail/" +
                                                       type + "/" + std::to_string(tmdbId));
    request.timeouts.receive = receiveTimeout;
    auto asking = client->send(std::move(request));
    const http::HttpResponse response = co_await std::move(asking);
    json reply = response.json();
    if (!reply.is_object()) co_return std::nullopt;
    co_return reply;
  } catch (const std::exception& e) {
    qCDebug(lcHistory).noquote() << "[watch_history] detail of a placeholder skipped:" << e.what();
  }
  co_return std::nullopt;
}

// Falls back step by step: without a detail the placeholder comes back unchanged, a failed cache
// write is logged and the detail still used, and a detail that cannot be turned into a channel
// gives the placeholder again. Callers can therefore await a group of these without guarding
// against ordinary exceptions.
QCoro::Task<Channel> enrichHistoryPlaceholder(std::shared_ptr<BackendClient> client,
                                              std::shared_ptr<LocalDetailCacheRepository> cache,
                                              std::string profileId, Channel placeholder,
                                              Millis receiveTimeout) {
  const int64_t tmdbId = placeholder.tmdbId.value_or(0);
  std::optional<json> detail;
  {
    auto fetching =
        fetchHistoryPlaceholderDetail(client, profileId, placeholder.type, tmdbId, receiveTimeout);
    detail = co_await std::move(fetching);
  }
  if (!detail) co_return placeholder;
  try {
    auto storing = cache->putJson(tmdbId, placeholder.type, *detail);
    co_await std::move(storing);
  } catch (const std::exception& e) {
    qCDebug(lcHistory).noquote() << "[watch_history] detail cache write skipped:" << e.what();
  }
  try {
    // The placeholder's creation time is carried over, so enrichment does not make the title look
    // newly added.
    co_return tmdbTitleChannel(tmdbId, placeholder.type, detail, placeholder.createdAt);
  } catch (const std::exception&) {
    co_return placeholder;
  }
}

// What a hydration of history rows works with.
struct HistoryHydration {
  state::ContainerHandle handle;
  std::string profileId;
  // Off when a stored copy is decoded, so that showing it does not wait for detail requests.
  bool enrichFromNetwork = true;
  // False once the cell the rows are read for was rebuilt or went.
  std::function<bool()> alive;
};

// Rows, entries and channels share one index: row i becomes entry i, and its result is channel i.
// Keep that alignment when changing a step. An abandoned cell gets an empty list, since nobody
// reads its result.
QCoro::Task<std::vector<WatchHistoryItem>> hydrateVirtualHistoryItems(HistoryHydration h,
                                                                      std::vector<json> rows) {
  std::vector<WatchHistoryItem> out;
  // Rows that are not objects go before the entries are built; dropping them later would shift the
  // indexes against each other.
  std::erase_if(rows, [](const json& row) { return !row.is_object(); });
  if (rows.empty()) co_return out;
  state::ProviderContainer& container = h.handle.get();
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  std::set<std::string> active;
  {
    auto resolving = resolveActiveSourcesImmediately(container);
    for (const Source& s : co_await std::move(resolving)) active.insert(s.id);
  }
  // The check follows the waits of this function, before the container is used again, so a rebuilt
  // cell stops early and starts no further work.
  if (!h.alive()) co_return out;
  // Every row resolves in one read of the catalogue.
  std::vector<UserStateEntry> entries;
  entries.reserve(rows.size());
  for (const json& row : rows) {
    const JsonFields<json> f(row, "virtual history row");
    // Missing fields do not fail the row: an absent TMDB id becomes 0 and an absent content type
    // the empty string. A row may name a source reference, a TMDB id or both.
    entries.push_back({.sourceId = f.optString("source_id"),
                       .activeSourceIds = active,
                       .sourceLocalRef = f.optString("source_local_ref"),
                       .tmdbId = f.optTruncatedInt("tmdb_id").value_or(0),
                       .contentType = f.optString("content_type").value_or(""),
                       .channelName = std::nullopt});
  }
  std::vector<std::optional<Channel>> channels;
  {
    auto resolving = resolveVirtualUserStateChannels(*db, std::move(entries), container.clock());
    channels = co_await std::move(resolving);
  }
  if (!h.alive()) co_return out;

  // Holds positions in channels and not copies, so that an enriched title goes back into the slot
  // of its own row.
  std::vector<size_t> placeholders;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i] && isHistoryPlaceholder(*channels[i])) placeholders.push_back(i);
  }
  if (h.enrichFromNetwork && !placeholders.empty()) {
    std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
    std::shared_ptr<LocalDetailCacheRepository> cache =
        container.read(localDetailCacheRepositoryProvider);
    const Millis timeout = container.read(historyDetailReceiveTimeoutProvider);
    // Works in groups to bound the requests in flight. With a limit of 4, ten placeholders would
    // go as 4, 4 and 2, and a group starts when the one before it is finished.
    for (size_t start = 0; start < placeholders.size(); start += kHistoryDetailConcurrency) {
      const size_t end = std::min(placeholders.size(), start + kHistoryDetailConcurrency);
      std::vector<QCoro::Task<Channel>> group;
      for (size_t k = start; k < end; ++k) {
        // A QCoro task starts running when it is called, so filling the vector sends the group's
        // requests together; the loop below merely collects the answers in order.
        group.push_back(enrichHistoryPlaceholder(client, cache, h.profileId,
                                                 *channels[placeholders[k]], timeout));
      }
      for (size_t k = start; k < end; ++k) {
        channels[placeholders[k]] = co_await std::move(group[k - start]);
      }
      if (!h.alive()) co_return out;
    }
  }
  out.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row that matched no channel is left out, as an item without a channel could not be shown
    // or opened.
    if (!channels[i]) continue;
    out.push_back(WatchHistoryItem::fromVirtualRow(
        rows[i], std::make_shared<const Channel>(std::move(*channels[i]))));
  }
  co_return out;
}

// The items of one history reply: regular rows, then the virtual ones,
// newest activity first and one per TMDB title.
QCoro::Task<std::vector<WatchHistoryItem>> historyItemsOfReply(HistoryHydration h, json reply) {
  std::vector<WatchHistoryItem> items;
  // Both lists are checked before work starts, so a malformed virtual list fails the reply before
  // a catalogue read is made.
  const std::vector<json> regular = historyReplyRows(reply, "items", true);
  std::vector<json> virtualRows = historyReplyRows(reply, "virtual_items", false);
  items.reserve(regular.size() + virtualRows.size());
  for (const json& row : regular) items.push_back(WatchHistoryItem::fromJson(row));
  if (!h.alive()) co_return std::vector<WatchHistoryItem>{};
  {
    auto hydrating = hydrateVirtualHistoryItems(h, std::move(virtualRows));
    std::vector<WatchHistoryItem> resolved = co_await std::move(hydrating);
    for (WatchHistoryItem& item : resolved) items.push_back(std::move(item));
  }
  // Sorting has to come before the deduplication, which then meets the rows of a title newest
  // first.
  sortWatchHistoryByActivity(items);
  co_return deduplicateWatchHistoryByTmdb(std::move(items));
}

QCoro::Task<std::vector<WatchHistoryItem>> decodeContinueWatching(HistoryHydration h, json reply,
                                                                  std::optional<int64_t> kidsAge) {
  std::vector<WatchHistoryItem> items;
  {
    auto reading = historyItemsOfReply(std::move(h), std::move(reply));
    items = co_await std::move(reading);
  }
  // Filtering after the deduplication matters: when the row kept for a title does not belong in
  // the list, an older row of that title cannot reappear in its place.
  std::erase_if(items,
                [](const WatchHistoryItem& i) { return !i.shouldAppearInContinueWatching(); });
  co_return applyHistoryKidsFilter(std::move(items), kidsAge);
}

// The weak reference lets a running hydration ask about the cell without keeping it alive.
std::function<bool()> historyCellAlive(state::Ref& ref) {
  return [cell = ref.weak_from_this()] {
    auto locked = cell.lock();
    return locked && locked->mounted();
  };
}

}  // namespace

QCoro::Task<std::vector<WatchHistoryItem>> hydrateWatchHistoryReply(
    state::ProviderContainer& container, std::string profileId, json reply,
    bool enrichFromNetwork) {
  // There is no cell behind this call, so the liveness test is constant and the hydration runs to
  // its end. The result is sorted and deduplicated but not filtered for kids.
  HistoryHydration h{state::ContainerHandle::of(container), std::move(profileId), enrichFromNetwork,
                     [] { return true; }};
  co_return co_await historyItemsOfReply(std::move(h), std::move(reply));
}

const state::Provider<Millis> historyDetailReceiveTimeoutProvider(
    [](state::Ref&) { return Millis(kHistoryDetailReceiveTimeout); },
    state::ProviderOptions{}.named("historyDetailReceiveTimeoutProvider"));

// Works on a copy, so the caller's reply keeps its stream fields. The episode address is set to
// null, even where the row had none, while the channel's address and headers are removed. A row
// that is not an object is returned as it came.
ordered_json continueWatchingCacheRow(const ordered_json& row) {
  ordered_json copy = row;
  if (!copy.is_object()) return copy;
  copy["last_episode_stream_url"] = nullptr;
  if (auto channel = copy.find("channel"); channel != copy.end() && channel->is_object()) {
    channel->erase("stream_url");
    channel->erase("stream_headers");
  }
  return copy;
}

// Writes both keys whatever the reply held: {"items":[a]} is stored with an added empty
// "virtual_items". The stored text therefore satisfies historyReplyRows, which requires "items".
// Other top-level fields are dropped.
std::string continueWatchingCacheText(const ordered_json& reply) {
  ordered_json out = ordered_json::object();
  for (const char* key : {"items", "virtual_items"}) {
    ordered_json rows = ordered_json::array();
    if (reply.is_object()) {
      if (auto it = reply.find(key); it != reply.end() && it->is_array()) {
        for (const ordered_json& row : *it) rows.push_back(continueWatchingCacheRow(row));
      }
    }
    out[key] = std::move(rows);
  }
  return out.dump();
}

// Lets history wait until the start-up sync has ended, well or badly. An ordinary failure is
// logged and the gate still opens, because history with fewer resolved titles is better than none.
const state::FutureProvider<bool> historyBootSyncGateProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      const bool ready = ref.watch(catalogueReadyForUseProvider);
      if (!ready) {
        try {
          // Read and not watched, so later changes of the trigger do not rebuild the gate; the
          // watched readiness flag does that.
          auto syncing = ref.read(bootSyncTriggerProvider.future());
          co_await std::move(syncing);
        } catch (const std::exception& e) {
          qCDebug(lcHistory).noquote() << "[watch_history] start-up sync failed:" << e.what();
        }
      }
      co_return true;
    },
    state::ProviderOptions{}.named("historyBootSyncGateProvider"));

const state::FutureProvider<WatchHistoryList> watchHistoryProvider(
    [](state::Ref& ref) -> QCoro::Task<WatchHistoryList> {
      const int64_t epoch = ref.watch(profileSelectionEpochProvider);
      // Watched for its changes alone: other sources can resolve virtual rows to other channels.
      ref.watch(sourceSignatureProvider);
      auto gating = ref.watch(historyBootSyncGateProvider.future());
      // Both futures are obtained before either is awaited, so the gate and the profile load side
      // by side.
      auto profiling = ref.watch(currentProfileProvider.future());
      std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
      const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
      // Virtual rows are looked up in the local catalogue, so the request and its hydration wait
      // for the gate.
      co_await std::move(gating);
      const Profile profile = co_await std::move(profiling);
      const ProfileStateScope scope{profile.id, epoch};
      http::HttpResponse response;
      {
        auto asking = client->send(
            http::HttpRequest::get("/profiles/" + profile.id + "/history", {{"v", "2"}}));
        // Not guarded: a failed request becomes this cell's error state, and not an empty history.
        response = co_await std::move(asking);
      }
      HistoryHydration h{handle, profile.id, true, historyCellAlive(ref)};
      std::vector<WatchHistoryItem> items;
      {
        auto reading = historyItemsOfReply(std::move(h), response.json());
        items = co_await std::move(reading);
      }
      co_return WatchHistoryList(
          scope, applyHistoryKidsFilter(std::move(items), historyKidsAgeOf(profile)));
    },
    state::ProviderOptions{}
        .named("watchHistoryProvider")
        .refreshedWith(watchHistoryRefreshGroup)
        .refreshedWith(catalogueRefreshGroup));

// Answers from one of three places: the list this build fetched, the stored copy, or a direct
// fetch when the stored copy cannot be decoded. Only the first and last enrich placeholders over
// the network.
const state::FutureProvider<WatchHistoryList> continueWatchingProvider(
    [](state::Ref& ref) -> QCoro::Task<WatchHistoryList> {
      const int64_t epoch = ref.watch(profileSelectionEpochProvider);
      ref.watch(sourceSignatureProvider);
      CancelToken token;
      // A rebuild or disposal cancels the request still running for the old build. The lambda's
      // copy of the token cancels the request that holds another copy.
      ref.onDispose([token] { token.cancel("continue watching rebuilt"); });
      auto profiling = ref.watch(currentProfileProvider.future());
      std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
      const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
      const Profile profile = co_await std::move(profiling);
      const ProfileStateScope scope{profile.id, epoch};
      // The profile may have been switched while it was awaited; then no request is made and the
      // empty list carries the outdated scope.
      if (!isCurrent(scope, ref, false)) co_return WatchHistoryList(scope, {});
      const std::optional<int64_t> kidsAge = historyKidsAgeOf(profile);
      const std::function<bool()> alive = historyCellAlive(ref);
      // The list this build's fetch decoded, so that its answer is not decoded twice.
      auto fetched = std::make_shared<std::optional<std::vector<WatchHistoryItem>>>();
      // Asks through the handle and not the ref, so it still works once this cell is gone. The
      // handle must be tested first, since the second half reaches into the container.
      const auto stillCurrent = [handle, scope] {
        return handle.isAlive() && isCurrent(scope, handle.get());
      };
      // Captures values and no ref, because it can run on after this build. The captures live in
      // the function object, which must outlive the task it starts. An empty result means the
      // profile changed and there is nothing to store.
      std::function<QCoro::Task<std::optional<std::string>>()> fetch =
          [client, handle, scope, token, fetched, kidsAge, alive,
           stillCurrent]() -> QCoro::Task<std::optional<std::string>> {
        http::HttpRequest request =
            http::HttpRequest::get("/profiles/" + *scope.profileId + "/history",
                                   {{"filter", "continue_watching"}, {"v", "2"}});
        request.cancelToken = token;
        http::HttpResponse response;
        {
          auto asking = client->send(std::move(request));
          response = co_await std::move(asking);
        }
        if (!stillCurrent()) co_return std::nullopt;
        const json reply = response.json();
        // The gate is awaited just for replies with virtual rows, which need the catalogue; a list
        // of regular rows is not held up by the start-up sync.
        const bool hasVirtual = reply.is_object() && reply.contains("virtual_items") &&
                                reply["virtual_items"].is_array() &&
                                !reply["virtual_items"].empty();
        if (hasVirtual) {
          auto gating = handle.get().read(historyBootSyncGateProvider.future());
          co_await std::move(gating);
          if (!stillCurrent()) co_return std::nullopt;
        }
        std::vector<WatchHistoryItem> items;
        {
          // Decoding comes before the cache text is returned, so a reply that cannot be decoded
          // throws here and is not handed on for storage.
          auto decoding = decodeContinueWatching(
              HistoryHydration{handle, *scope.profileId, true, alive}, reply, kidsAge);
          items = co_await std::move(decoding);
        }
        if (!stillCurrent()) co_return std::nullopt;
        *fetched = std::move(items);
        // The body is parsed a second time as ordered JSON, to keep the backend's field order in
        // the stored text.
        co_return continueWatchingCacheText(ordered_json::parse(response.body));
      };
      std::optional<json> stored;
      {
        // The key contains the profile id, so profiles do not read each other's copy.
        auto serving = appMetaSwr<json>(
            ref, "cache:continue-watching:v1:" + profile.id,
            [](const std::string& text) { return json::parse(text); }, fetch);
        stored = co_await std::move(serving);
      }
      if (!stored || !alive()) co_return WatchHistoryList(scope, {});
      // A list decoded by this build's fetch wins over the stored form, from which stream fields
      // were removed.
      if (*fetched) co_return WatchHistoryList(scope, **fetched);
      std::vector<WatchHistoryItem> items;
      // C++ forbids co_await inside a catch handler, so the handler just logs and this flag moves
      // the new fetch behind it.
      bool decoded = false;
      try {
        auto decoding = decodeContinueWatching(HistoryHydration{handle, profile.id, false, alive},
                                               *stored, kidsAge);
        items = co_await std::move(decoding);
        decoded = true;
      } catch (const std::exception& e) {
        qCDebug(lcHistory).noquote()
            << "[watch_history] stored continue watching unreadable:" << e.what();
      }
      if (!decoded) {
        // An unreadable copy counts as none: the list comes from the backend.
        auto fetching = fetch();
        // An error here is not caught and becomes the cell's error, as there is no readable copy
        // left to fall back on.
        const std::optional<std::string> text = co_await std::move(fetching);
        if (text && stillCurrent()) {
          try {
            // Replaces the unreadable copy under the same key, so that the next start does not
            // stumble over it again.
            auto storing = handle.get()
                               .read(localAppMetaRepositoryProvider)
                               ->put("cache:continue-watching:v1:" + profile.id, *text);
            co_await std::move(storing);
          } catch (const std::exception&) {
            // The fetched list is still the answer.
          }
        }
        // Still unset when the fetch gave up over a profile change; the list then stays empty.
        if (*fetched) items = **fetched;
      }
      co_return WatchHistoryList(scope, std::move(items));
    },
    state::ProviderOptions{}
        .named("continueWatchingProvider")
        .refreshedWith(watchHistoryRefreshGroup)
        .refreshedWith(catalogueRefreshGroup));

// The derived cells below read the history through this one and not from the fetching cell, so
// they share its profile check.
const state::Provider<state::AsyncValue<WatchHistoryList>> watchHistoryStateProvider(
    [](state::Ref& ref) { return profileScopedRead(ref, ref.watch(watchHistoryProvider)); },
    state::ProviderOptions{}.named("watchHistoryStateProvider"));

const state::Provider<state::AsyncValue<WatchHistoryList>> continueWatchingStateProvider(
    [](state::Ref& ref) { return profileScopedRead(ref, ref.watch(continueWatchingProvider)); },
    state::ProviderOptions{}.named("continueWatchingStateProvider"));

const state::Provider<std::vector<WatchHistoryItem>> recentlyWatchedProvider(
    [](state::Ref& ref) {
      // Keeps the history's order, newest activity first, and is empty while the history has no
      // value.
      std::vector<WatchHistoryItem> out;
      const auto history = ref.watch(watchHistoryStateProvider);
      if (const auto& list = history.valueOrNull()) {
        for (const WatchHistoryItem& item : *list) {
          if (item.isCompleted()) out.push_back(item);
        }
      }
      return out;
    },
    state::ProviderOptions{}.named("recentlyWatchedProvider"));

const state::Provider<std::map<std::string, WatchHistoryItem>> watchHistoryMapProvider(
    [](state::Ref& ref) {
      std::map<std::string, WatchHistoryItem> out;
      const auto history = ref.watch(watchHistoryStateProvider);
      if (const auto& list = history.valueOrNull()) {
        for (const WatchHistoryItem& item : *list) out.insert_or_assign(item.channelId, item);
      }
      return out;
    },
    state::ProviderOptions{}.named("watchHistoryMapProvider"));

// One item per TMDB key, without live items and items that have no key. The first item met stays
// unless it is unfinished and a later one counts as finished: for unfinished A, finished B and
// finished C under one key, the map holds B.
const state::Provider<std::map<std::string, WatchHistoryItem>> watchHistoryTmdbMapProvider(
    [](state::Ref& ref) {
      std::map<std::string, WatchHistoryItem> out;
      const auto history = ref.watch(watchHistoryStateProvider);
      if (const auto& list = history.valueOrNull()) {
        for (const WatchHistoryItem& item : *list) {
          if (item.isLive()) continue;
          const std::string key = watchHistoryTmdbKey(item);
          if (key.empty()) continue;
          const auto [at, fresh] = out.try_emplace(key, item);
          if (!fresh && !watchHistoryCountsFinished(at->second) &&
              watchHistoryCountsFinished(item)) {
            at->second = item;
          }
        }
      }
      return out;
    },
    state::ProviderOptions{}.named("watchHistoryTmdbMapProvider"));

// A failed request ends as a value that carries its cause and not as an error of the cell. The
// gate and the profile are awaited outside the try, so an error of the profile still fails the
// cell.
const state::FutureProvider<WatchedCardIdentityKeys> watchedCardIdentitiesProvider(
    [](state::Ref& ref) -> QCoro::Task<WatchedCardIdentityKeys> {
      const int64_t epoch = ref.watch(profileSelectionEpochProvider);
      auto gating = ref.watch(historyBootSyncGateProvider.future());
      auto profiling = ref.watch(currentProfileProvider.future());
      std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
      co_await std::move(gating);
      const Profile profile = co_await std::move(profiling);
      const ProfileStateScope scope{profile.id, epoch};
      std::exception_ptr failure;
      try {
        auto asking = client->get("/profiles/" + profile.id + "/history/card-states");
        const http::HttpResponse response = co_await std::move(asking);
        const json reply = response.json();
        std::vector<json> rows;
        // More lenient than the history lists: a missing or odd "items" gives no rows, and entries
        // that are not objects are skipped.
        if (reply.is_object()) {
          if (auto it = reply.find("items"); it != reply.end() && it->is_array()) {
            for (const json& row : *it) {
              if (row.is_object()) rows.push_back(row);
            }
          }
        }
        co_return completedCardIdentityKeys(rows, scope);
      } catch (...) {
        failure = std::current_exception();
      }
      co_return failedCardIdentityKeys(scope, failure);
    },
    state::ProviderOptions{}
        .named("watchedCardIdentitiesProvider")
        .refreshedWith(watchHistoryRefreshGroup));

const state::Provider<state::AsyncValue<WatchedCardIdentityKeys>>
    watchedCardIdentitiesStateProvider(
        [](state::Ref& ref) {
          state::AsyncValue<WatchedCardIdentityKeys> value =
              ref.watch(watchedCardIdentitiesProvider);
          const auto& keys = value.valueOrNull();
          // Keys loaded under another selection are not passed on as they are. A state without
          // keys, such as a first load, goes through unchanged.
          if (keys && !isCurrent(keys->scope, ref)) return userStateWithoutPrevious(value);
          return value;
        },
        state::ProviderOptions{}.named("watchedCardIdentitiesStateProvider"));

}  // namespace ombrix
