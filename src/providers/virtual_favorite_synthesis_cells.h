#pragma once

// Favourites turned into playable items: TMDB titles into catalogue rows or
// title cards, source references into the rows they name, add-on favourites
// into add-on live channels, and the list's live channels re-resolved once
// per live group with their quality variants counted.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "models/channel.h"
#include "models/virtual_favorite.h"
#include "providers/favorites_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/state/state.h"

namespace ombrix {

// One synthesis: the items in this order (TMDB favourites, source
// favourites, add-on favourites, re-resolved live channels of the list), each
// with its favourite position, and the ids of the list's live channels that
// an item stands for now.
struct SynthesizedFavorites {
  std::vector<Channel> channels;
  std::set<std::string> coveredLegacyLiveIds;
};

// Home scopes take at most this many favourites of each kind.
inline constexpr size_t kFavoriteSynthesisHomeQuota = 12;
// Detail requests in flight at once.
inline constexpr size_t kFavoriteDetailConcurrency = 4;

// How long a title-detail request of the synthesis waits for its reply.
extern const state::Provider<Millis> favoriteDetailReceiveTimeoutProvider;

// A title card from a virtual favourite and its title-detail object.
Channel channelFromDetailJson(const VirtualFavorite& favorite, const nlohmann::json& detail);

// The kinds of a home scope ("home": all three, "home:movie,live": those);
// none for any other scope.
std::optional<std::vector<std::string>> favoriteScopeKinds(const std::optional<std::string>& scope);

// The synthesis of one scope: none (everything), "home", "home:" + kinds
// joined by ",", or a kind. Fails only when a step outside the per-favourite
// guards fails (the active sources, the live settings, the guide).
QCoro::Task<SynthesizedFavorites> synthesizeVirtualFavorites(state::Ref& ref,
                                                             std::optional<std::string> scope);

extern const state::Family<state::FutureProvider<SynthesizedFavorites>, std::optional<std::string>>
    synthesizedVirtualFavoritesAsyncProvider;

// The list's live channels that the unscoped synthesis re-resolved (empty
// while it has no value).
extern const state::Provider<std::set<std::string>> shadowedLiveFavoriteIdsProvider;

// The unscoped synthesis' items through `availableSynthesizedFavorites`
// (empty while it has no value).
extern const state::Provider<ChannelListRef> synthesizedVirtualFavoritesProvider;

// With a stream-providing add-on installed, title cards ("coming_soon_…"
// with a TMDB id) take the id "tmdb:<id>" so that they play through add-ons;
// otherwise the channels unchanged. Watches the add-on flag.
std::vector<Channel> availableSynthesizedFavorites(state::Ref& ref, std::vector<Channel> channels);

}  // namespace ombrix
