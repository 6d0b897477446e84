#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "models/profile_state_scope.h"
#include "models/virtual_favorite.h"
#include "providers/refresh_groups.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// A list of channels as a cell holds it (compared by identity).
using ChannelListRef = std::shared_ptr<const std::vector<Channel>>;

// The cells that show the current profile's favourites: rebuilt after every
// favourite change.
inline const state::RefreshGroup favoritesRefreshGroup{"favorites"};

// The current profile's favourites: the local channels among them (reply
// order, user state and guide attached, kids-filtered) and the favourites no
// local row backs (reply order, optimistic ones in front).
struct FavoritesList {
  std::vector<Channel> channels;
  std::vector<VirtualFavorite> virtualFavorites;
  // Channel id -> the server's favourite id ("favorite_id" of an entry).
  std::map<std::string, std::string> favoriteIdByChannel;
  // The profile scope the list was loaded for; none for the empty list read
  // while no profile applies.
  std::optional<ProfileStateScope> loadedFor;

  const std::optional<ProfileStateScope>& scope() const { return loadedFor; }
  // The same scope and id map with other favourites.
  FavoritesList copyWith(std::vector<VirtualFavorite> virtuals,
                         std::optional<std::vector<Channel>> channelsOverride = std::nullopt) const;
};

// "cache:favorites:v1:" + the profile id: the device copy of the last reply.
std::string favoritesCacheKey(const std::string& profileId);

// The profile's favourites as the backend keeps them: GET
// /profiles/{p}/favorites?limit=500&v=2, shown at once from the device copy
// (then refreshed after the start-up sync), changed optimistically by the
// toggles. Every build, public refresh and optimistic change raises the
// refresh generation; a refresh applies its result only while its generation
// is the latest and its profile scope current, so an older refresh never
// overwrites a newer state and a late reply for another profile is neither
// shown nor cached. A refresh answered 401/403/404 puts the cell into that
// error and deletes the device copy; other refresh failures keep the state.
//
// An optimistic change made while a build still awaits its first answer
// (device copy or reply) is shown at once and applied again to that answer
// when it lands, so neither drops the other; it then counts as made after
// the answer.
//
// Thread affinity: the container's thread.
class FavoritesListNotifier : public state::AsyncNotifier<FavoritesList>,
                              public std::enable_shared_from_this<FavoritesListNotifier> {
 public:
  QCoro::Task<FavoritesList> build(state::Ref& ref) override;

  // Refreshes from the backend for the current profile (no wait for the
  // start-up sync); completes when the refresh ended. Never fails.
  QCoro::Task<void> reconcile();

  // Optimistic changes: applied to the present list at once.
  void optimisticAddTmdb(int64_t tmdbId, const std::string& type);
  void optimisticRemoveTmdb(int64_t tmdbId, const std::string& type);
  void optimisticAddChannel(const Channel& channel);
  void optimisticRemoveChannel(const Channel& channel);
  // Raises the generation and shows `list`.
  void setOptimisticState(FavoritesList list);

  // The present list while its scope is current (or it has none); else an
  // empty list of the current profile's scope.
  FavoritesList current() const;

  // The list a write changes, taken before its optimistic change.
  // `answered`: it is an answer of the current profile (or changes made on
  // one), not the stand-in shown before the first answer.
  struct Snapshot {
    FavoritesList list;
    bool answered = false;
  };
  Snapshot snapshot() const;
  // After a failed write: shows the snapshot again when it was an answer;
  // otherwise nothing of the server's is known, and the list is read again
  // (device copy, then the backend).
  void putBack(const Snapshot& snapshot);

  // The position a new favourite takes: below every present one (-1 on a
  // list without negative positions).
  static int64_t nextPosition(const FavoritesList& list);

 private:
  bool refreshIsCurrent(const ProfileStateScope& scope, int64_t generation) const;
  QCoro::Task<std::optional<FavoritesList>> readCache(state::Ref& ref, ProfileStateScope scope);
  QCoro::Task<std::optional<FavoritesList>> fetch(ProfileStateScope scope, int64_t generation,
                                                  bool waitForBoot);
  QCoro::Task<void> reconcileFor(ProfileStateScope scope, int64_t generation, bool waitForBoot);
  // Applies `apply` (true when it changed the list) to the present list and
  // shows the result.
  void change(std::function<bool(FavoritesList&)> apply);
  // Applies the changes made while the answer was awaited to `answer`;
  // true when there were any.
  bool takeAnswer(FavoritesList& answer);

  state::ContainerHandle handle_;
  int64_t generation_ = 0;
  // From each build's start until an answer is shown.
  bool awaitingAnswer_ = false;
  std::vector<std::function<bool(FavoritesList&)>> unanswered_;
};

extern const state::AsyncNotifierProvider<FavoritesListNotifier> favoritesListProvider;

// Whether `id` is the stand-in id an optimistic add gives a favourite until
// the list's refresh brings the server's.
bool isOptimisticFavoriteId(std::string_view id);

// The favourites cell answering `list` (views in tests and screenshots);
// the cell then has no notifier, so toggles change only the backend.
inline state::ProviderOverride favoritesListOverride(FavoritesList list) {
  return favoritesListProvider.overrideWithValue(
      state::AsyncValue<FavoritesList>::data(std::move(list)));
}

// The favourites as screens read them: a list of a profile scope that is no
// longer current reads as loading (a failure as the bare error).
extern const state::Provider<state::AsyncValue<FavoritesList>> favoritesListStateProvider;

// Whether `channel` is a favourite in `list`: by its TMDB title (film or
// series), else by its id among the list's channels, else by its source
// identity among the virtual favourites.
bool isChannelFavorite(const FavoritesList& list, const Channel& channel);

// Keeps the channels a kids profile of `kidsAge` may see (all when none or
// below 1).
std::vector<Channel> applyFavoritesKidsFilter(std::optional<int64_t> kidsAge,
                                              std::vector<Channel> channels);

// The possible references of a channel inside its source: its stored
// reference plus its stream URL when that differs; otherwise the Xtream id,
// the stream URL and the guide id, each when present.
std::vector<std::string> channelRefCandidates(const Channel& channel);

// Whether the channel is among `favorites` by source identity (add-on live
// channels by add-on and content id; others by source id and one of
// `channelRefCandidates`).
bool hasSourceRefFavorite(const std::vector<VirtualFavorite>& favorites, const Channel& channel);

// A live favourite's source reference: (source id, source-local reference).
using LiveFavoriteRef = std::pair<std::string, std::string>;

// A live group as an item names it: its effective live group key and the
// item's source.
struct LiveGroupRefsKey {
  std::string groupKey;
  std::string sourceId;
  bool operator==(const LiveGroupRefsKey&) const = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::LiveGroupRefsKey> {
  size_t operator()(const ombrix::LiveGroupRefsKey& key) const noexcept {
    return std::hash<std::string>{}(key.groupKey + '\n' + key.sourceId);
  }
};

namespace ombrix {

// The source references of every quality copy of a live group: the group's
// visible live rows across the profile's live sources while live merging is
// on, else within the key's source only; each row gives its
// `channelRefCandidates`, each (source id, reference) pair once, in row
// order. Empty for an empty group key (nothing is read), and, without
// merging, for an empty source id. Fails when the read fails.
QCoro::Task<std::vector<LiveFavoriteRef>> loadLiveGroupVariantRefs(state::Ref& ref,
                                                                   LiveGroupRefsKey key);

extern const state::Family<state::FutureProvider<std::vector<LiveFavoriteRef>>, LiveGroupRefsKey>
    liveGroupVariantRefsProvider;

// The favourite ids of the current profile, tagged with the scope they were
// loaded for (GET .../favorites/ids), and every favourite write. Each write
// captures the profile scope first and touches no state once that scope is
// no longer current; request errors reach the caller. Channel and TMDB
// toggles change the favourites list at once and put it back when the
// request fails; a write that went through refreshes the list.
//
// Thread affinity: the container's thread.
class FavoriteIdsNotifier : public state::AsyncNotifier<ProfileScopedSet<std::string>>,
                            public std::enable_shared_from_this<FavoriteIdsNotifier> {
 public:
  QCoro::Task<ProfileScopedSet<std::string>> build(state::Ref& ref) override;

  // POST .../favorites/{id} without a body; the answer's "is_favorited".
  QCoro::Task<bool> toggle(std::string channelId);
  // POST .../favorites/{id} with the channel's identity body, once per
  // stored reference when a source favourite is removed; the last answer.
  // Falls back to `toggle` for a channel without an identity.
  QCoro::Task<bool> toggleChannel(Channel channel);
  // DELETE .../favorites/by-tmdb/{id}?content_type= when the title is a
  // favourite, else POST .../favorites/by-tmdb; true when it was added.
  QCoro::Task<bool> toggleTmdb(int64_t tmdbId, std::string contentType);
  // Removes the stored live references of a channel group, one POST each.
  // Only references the present list holds as virtual favourites are sent
  // (a POST toggles, so any other would add a favourite). The list is
  // refreshed also after a failure, which is rethrown.
  QCoro::Task<void> removeLiveFavoriteRefs(std::string channelId,
                                           std::vector<LiveFavoriteRef> refs);
  // PUT .../favorites/reorder with {"channel_ids"} or {"favorite_ids"}:
  // the profile's favourites in this order (stand-in ids of optimistic adds
  // left out); the list is refreshed.
  QCoro::Task<void> reorder(std::vector<std::string> channelIds);
  QCoro::Task<void> reorderByFavoriteId(std::vector<std::string> favoriteIds);

 private:
  QCoro::Task<std::optional<ProfileStateScope>> captureScope();
  bool scopeIsCurrent(const ProfileStateScope& scope) const;
  void applyIdState(const ProfileStateScope& scope, const std::string& channelId, bool favorited);
  void startReconcile(const ProfileStateScope& scope);
  QCoro::Task<void> putOrder(std::string key, std::vector<std::string> ids);

  state::ContainerHandle handle_;
};

extern const state::AsyncNotifierProvider<FavoriteIdsNotifier> favoriteIdsProvider;

// The favourite writer of a container (kept alive by the pointer while a
// write runs).
std::shared_ptr<FavoriteIdsNotifier> favoriteIdsNotifier(state::ProviderContainer& container);

}  // namespace ombrix
