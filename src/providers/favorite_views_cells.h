#pragma once

// The favourites as screens list them, derived from the favourites list and
// the synthesized virtual favourites: the home rows, one catalogue tab's row,
// the live favourites of the live home and the guide, and every favourite of
// one kind. Every listed channel has passed the kids filter.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "providers/favorites_cells.h"
#include "providers/virtual_favorite_synthesis_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The first favourite films, series and live channels (in favourite order)
// of the requested kinds, and the kinds ("movie", "series", "live", in
// request order) that hold more than kPreviewSize.
struct HomeFavoritesByType {
  static constexpr size_t kPreviewSize = 12;
  std::vector<Channel> movies;
  std::vector<Channel> series;
  std::vector<Channel> live;
  std::vector<std::string> kindsWithMore;

  bool hasMore(std::string_view kind) const {
    for (const std::string& k : kindsWithMore) {
      if (k == kind) return true;
    }
    return false;
  }
  // The list of a kind ("movie", "series", else live).
  const std::vector<Channel>& ofKind(std::string_view kind) const;
};

// The favourites list's own channels split by kind: "movie", "series", every
// other type live, except live channels whose id is in `covered`; each part
// kids-filtered.
struct FavoritesByType {
  std::vector<Channel> movies;
  std::vector<Channel> series;
  std::vector<Channel> live;
};
FavoritesByType favoritesByType(const FavoritesList& list, const std::set<std::string>& covered,
                                std::optional<int64_t> kidsAge);

// The favourite order: coming-soon titles ("coming_soon_…") last, then by
// `favoritePosition`, a channel with a position before one without.
bool favoriteOrderLess(const Channel& a, const Channel& b);

// Every favourite of each kind: the list's channels (without those the
// synthesis covers) and the synthesized ones, live ones once per id, each
// kind in favourite order and kids-filtered; `kindsWithMore` stays empty.
HomeFavoritesByType mergeFavorites(state::Ref& ref, const FavoritesList& list,
                                   const SynthesizedFavorites* synthesis,
                                   std::optional<int64_t> kidsAge);

// The home rows: the preview of the kinds whose home sections are shown
// ("favoriteMovies", "favoriteSeries", "favoriteChannels"); empty while the
// hidden sections load.
extern const state::Provider<HomeFavoritesByType> homeFavoritesByTypeProvider;

// The preview of the given kinds, at most kPreviewSize of each; the
// synthesis of the matching home scope counts once it has settled.
HomeFavoritesByType favoritePreview(state::Ref& ref, const std::vector<std::string>& kinds);

// The live favourites: the list's live channels not shadowed by a
// re-resolved entry, then the synthesized live channels, each id once.
extern const state::FutureProvider<ChannelListRef> directLiveFavoritesProvider;

// The live favourites in favourite order (the guide and the player).
extern const state::FutureProvider<ChannelListRef> tvGuideLiveFavoritesProvider;

// Every favourite of one kind ("movie", "series", any other text: live), for
// the favourites page; fails with the favourites list or the synthesis.
extern const state::Family<state::FutureProvider<ChannelListRef>, std::string>
    fullFavoritesForKindProvider;

}  // namespace ombrix
