#include "providers/favorites_cells.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/favorite_identity.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/home_layout_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"

namespace ombrix {

namespace {

using nlohmann::json;

// An add-on live item's add-on id and its own id; none for other channels.
std::optional<std::pair<std::string, std::string>> addonItemOf(const Channel& channel) {
  if (!channel.sourceId.starts_with(kAddonLiveSourcePrefix)) return std::nullopt;
  return std::make_pair(channel.sourceId.substr(kAddonLiveSourcePrefix.size()), channel.id);
}

bool readFavoritedAnswer(const json& reply) {
  if (!reply.is_object() || !reply.contains("is_favorited") ||
      !reply["is_favorited"].is_boolean()) {
    throw FormatException("favourite toggle: no is_favorited");
  }
  return reply["is_favorited"].get<bool>();
}

// POST .../favorites/{id} (with `body`, in its key order, when given) for
// the current profile; the new state, or false once the profile changed
// meanwhile.
QCoro::Task<bool> postFavoriteToggle(state::ContainerHandle handle, std::string channelId,
                                     std::optional<nlohmann::ordered_json> body) {
  assertApiHealthy(handle.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return false;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  http::HttpRequest request = http::HttpRequest::post("/profiles/" + *scope->profileId +
                                                      "/favorites/" + encodePathSegment(channelId));
  if (body) request.body = http::RawBody{body->dump(), "application/json"};
  auto posting = client->send(std::move(request));
  const http::HttpResponse response = co_await std::move(posting);
  const bool state = readFavoritedAnswer(response.json());
  if (!handle.isAlive() || !historyScopeIsCurrent(handle.get(), *scope)) co_return false;
  handle.get().invalidateGroup(favoritesRefreshGroup);
  co_return state;
}

QCoro::Task<void> putFavoriteOrder(state::ContainerHandle handle, std::string key,
                                   std::vector<std::string> ids) {
  assertApiHealthy(handle.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto putting =
      client->put("/profiles/" + *scope->profileId + "/favorites/reorder", json{{key, ids}});
  co_await std::move(putting);
}

}  // namespace

std::vector<std::string> channelRefCandidates(const Channel& channel) {
  std::vector<std::string> refs;
  if (channel.sourceLocalRef && !channel.sourceLocalRef->empty()) {
    refs.push_back(*channel.sourceLocalRef);
    if (!channel.streamUrl.empty() && channel.streamUrl != *channel.sourceLocalRef) {
      refs.push_back(channel.streamUrl);
    }
    return refs;
  }
  if (channel.xtreamId) refs.push_back(std::to_string(*channel.xtreamId));
  if (!channel.streamUrl.empty()) refs.push_back(channel.streamUrl);
  if (channel.tvgId && !channel.tvgId->empty()) refs.push_back(*channel.tvgId);
  return refs;
}

bool hasSourceRefFavorite(const std::vector<VirtualFavorite>& favorites, const Channel& channel) {
  const auto addon = addonItemOf(channel);
  const std::vector<std::string> refs = channelRefCandidates(channel);
  for (const VirtualFavorite& f : favorites) {
    if (addon) {
      if (addon->first.empty()) return false;
      if (f.extensionAddonId == addon->first && f.extensionContentId == addon->second) return true;
      continue;
    }
    if (!f.hasSourceRefIdentity() || f.sourceId != channel.sourceId) continue;
    for (const std::string& ref : refs) {
      if (f.sourceLocalRef == ref) return true;
    }
  }
  return false;
}

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)
QCoro::Task<std::vector<LiveFavoriteRef>> loadLiveGroupVariantRefs(state::Ref& ref,
                                                                   LiveGroupRefsKey key) {
  std::vector<LiveFavoriteRef> refs;
  if (key.groupKey.empty()) co_return refs;
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  auto merging = ref.watch(liveAutoMergeProvider.future());
  const bool merged = co_await std::move(merging);
  LocalLiveChannelRepository live(*db);
  std::vector<LocalChannel> rows;
  if (merged) {
    auto listing = ref.watch(profileLiveSourceIdsProvider.future());
    std::vector<std::string> sourceIds = co_await std::move(listing);
    auto reading = live.liveQualityVariantsAcrossSources(key.groupKey, std::move(sourceIds));
    rows = co_await std::move(reading);
  } else {
    if (key.sourceId.empty()) co_return refs;
    auto reading = live.liveQualityVariantsByGroup(key.groupKey, key.sourceId);
    rows = co_await std::move(reading);
  }
  for (const LocalChannel& row : rows) {
    for (std::string& candidate : channelRefCandidates(channelFromLocal(row))) {
      LiveFavoriteRef pair{row.sourceId, std::move(candidate)};
      if (std::find(refs.begin(), refs.end(), pair) == refs.end()) refs.push_back(std::move(pair));
    }
  }
  co_return refs;
}

QCoro::Task<FavoritesList> loadFavoritesList(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  auto asking = client->get("/profiles/" + profile.id + "/favorites");
  const http::HttpResponse response = co_await std::move(asking);
  const json reply = response.json();
  if (!reply.is_object()) throw FormatException("favourites: not an object");
  FavoritesList list;
  if (auto items = reply.find("items"); items != reply.end() && items->is_array()) {
    for (const json& item : *items) {
      list.channels.push_back(Channel::fromJson(item));
      if (auto id = item.find("favorite_id"); id != item.end() && id->is_string()) {
        list.favoriteIdByChannel[list.channels.back().id] = id->get<std::string>();
      }
    }
  }
  if (auto items = reply.find("virtual_items"); items != reply.end() && items->is_array()) {
    for (const json& item : *items)
      list.virtualFavorites.push_back(VirtualFavorite::fromJson(item));
  }
  co_return list;
}

QCoro::Task<void> FavoriteIdsNotifier::reorder(std::vector<std::string> channelIds) {
  auto putting = putFavoriteOrder(container_, "channel_ids", std::move(channelIds));
  co_await std::move(putting);
}

QCoro::Task<void> FavoriteIdsNotifier::reorderByFavoriteId(std::vector<std::string> favoriteIds) {
  auto putting = putFavoriteOrder(container_, "favorite_ids", std::move(favoriteIds));
  co_await std::move(putting);
}

QCoro::Task<bool> FavoriteIdsNotifier::toggle(std::string channelId) {
  auto posting = postFavoriteToggle(container_, std::move(channelId), std::nullopt);
  co_return co_await std::move(posting);
}

QCoro::Task<bool> FavoriteIdsNotifier::toggleChannel(Channel channel) {
  nlohmann::ordered_json body = toggleFavoriteBody(channel);
  auto posting = postFavoriteToggle(container_, std::move(channel.id), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<bool> FavoriteIdsNotifier::toggleTmdb(int64_t tmdbId, std::string contentType) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return false;
  FavoritesList current;
  {
    auto reading = handle.get().read(favoritesListProvider.future());
    current = co_await std::move(reading);
  }
  bool held = false;
  for (const VirtualFavorite& f : current.virtualFavorites) {
    held = held || (f.tmdbId == tmdbId && f.type == contentType);
  }
  for (const Channel& c : current.channels) {
    held = held || (c.tmdbId == tmdbId && c.type == contentType);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string base = "/profiles/" + *scope->profileId + "/favorites/by-tmdb";
  if (held) {
    http::HttpRequest request = http::HttpRequest::get(base + "/" + std::to_string(tmdbId),
                                                       {{"content_type", contentType}});
    request.method = "DELETE";
    auto deleting = client->send(std::move(request));
    co_await std::move(deleting);
  } else {
    auto posting = client->post(base, json{{"tmdb_id", tmdbId}, {"content_type", contentType}});
    co_await std::move(posting);
  }
  if (!handle.isAlive() || !historyScopeIsCurrent(handle.get(), *scope)) co_return false;
  handle.get().invalidateGroup(favoritesRefreshGroup);
  co_return !held;
}

QCoro::Task<void> FavoriteIdsNotifier::removeLiveFavoriteRefs(std::string channelId,
                                                              std::vector<LiveFavoriteRef> refs) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  std::exception_ptr failure;
  for (const auto& [sourceId, localRef] : refs) {
    try {
      auto posting = client->post(
          "/profiles/" + *scope->profileId + "/favorites/" + encodePathSegment(channelId),
          json{{"source_id", sourceId}, {"source_local_ref", localRef}});
      co_await std::move(posting);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
  }
  if (handle.isAlive()) handle.get().invalidateGroup(favoritesRefreshGroup);
  if (failure) std::rethrow_exception(failure);
}

const state::Provider<HomeFavoritesByType> homeFavoritesByTypeProvider(
    [](state::Ref& ref) {
      HomeFavoritesByType preview;
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!hidden) return preview;
      const std::optional<int64_t> kidsAge = currentKidsAge(ref);
      const state::AsyncValue<FavoritesList> favorites = ref.watch(favoritesListProvider);
      const std::optional<FavoritesList>& list = favorites.valueOrNull();
      if (!list) return preview;
      struct Kind {
        HomeSection section;
        const char* type;
        std::vector<Channel>* out;
      };
      const Kind kinds[] = {{HomeSection::favoriteMovies, "movie", &preview.movies},
                            {HomeSection::favoriteSeries, "series", &preview.series},
                            {HomeSection::favoriteChannels, "live", &preview.live}};
      for (const Kind& kind : kinds) {
        if (hidden->contains(std::string(homeSectionName(kind.section)))) continue;
        size_t matching = 0;
        for (const Channel& c : list->channels) {
          if (c.type != kind.type) continue;
          if (kidsAge && *kidsAge > 0 && !channelPassesKidsFilter(c, kidsAge)) continue;
          if (++matching <= HomeFavoritesByType::kPreviewSize) kind.out->push_back(c);
        }
        if (matching > HomeFavoritesByType::kPreviewSize)
          preview.kindsWithMore.emplace_back(kind.type);
      }
      return preview;
    },
    state::ProviderOptions{}.named("homeFavoritesByTypeProvider"));

}  // namespace ombrix
