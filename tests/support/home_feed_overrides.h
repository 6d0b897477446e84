/*
 * Replaces the content providers behind the home feed with fixed values, so a feed over the
 * resulting container needs no network or database for them. A test fills a HomeFeedContent, using
 * the item helpers for its titles, and passes it with its override list to
 * appendHomeFeedOverrides, which appends one entry after another. The values are copied into the
 * overrides, so changing the struct afterwards has no effect on them.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "support/card_cell_overrides.h"

namespace ombrix::test {

// What the home feed's content cells hold: popular films and series, the
// recently added films, the add-ons and their film rails, the sources;
// every other content cell empty and settled.
struct HomeFeedContent {
  std::vector<Channel> movies;
  std::vector<Channel> series;
  // Served only for the type "movie"; the recently added rail of another type is empty. The same
  // holds for movieRails.
  std::vector<Channel> recentMovies;
  std::vector<StremioAddonEntry> addons;
  std::vector<StremioCatalogRail> movieRails;
  std::vector<Source> sources;
  std::string profileId = "p1";
};

// A title with a backdrop address (so the hero takes it).
inline Channel homeFeedItem(const std::string& id, const std::string& type) {
  // The creation date is fixed, so anything that sorts or filters by age sees the same input for
  // every item.
  Channel c{.id = id,
            .sourceId = "s1",
            .name = "Title " + id,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  c.tmdbBackdropUrl.base = "https://img.invalid/" + id + ".jpg";
  return c;
}
inline std::vector<Channel> homeFeedItems(const std::string& prefix, const std::string& type,
                                          int n) {
  std::vector<Channel> out;
  // A negative count gives an empty list; without the clamp it would turn into a huge size and
  // reserve would throw. With prefix "m" and n = 3 the ids are m0, m1 and m2.
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) out.push_back(homeFeedItem(prefix + std::to_string(i), type));
  return out;
}

// The content cells of the home feed as fixed values (the layout cells
// stay real: they read the preference store).
inline void appendHomeFeedOverrides(std::vector<state::ProviderOverride>& o,
                                    const HomeFeedContent& c) {
  // Wraps a list as data already loaded, so a view sees neither a loading nor an error state. The
  // list is taken by value, which leaves the content untouched.
  const auto titles = [](std::vector<Channel> items) {
    return state::AsyncValue<ScopedTitles>::data(ScopedTitles{std::nullopt, std::move(items)});
  };
  std::vector<ChannelRef> recent;
  for (const Channel& ch : c.recentMovies) recent.push_back(std::make_shared<const Channel>(ch));
  appendQuietCardHistory(o);
  // Fixed at false however many sources the content holds; the source signature below is fixed in
  // the same way.
  o.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  o.push_back(sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  o.push_back(popularMoviesProvider.overrideWithValue(titles(c.movies)));
  o.push_back(popularSeriesProvider.overrideWithValue(titles(c.series)));
  o.push_back(continueWatchingStateProvider.overrideWithValue(
      state::AsyncValue<WatchHistoryList>::data({})));
  o.push_back(recommendationsProvider.overrideWithData(RecommendedTitles{}));
  o.push_back(recentlyWatchedProvider.overrideWithValue({}));
  o.push_back(customListsProvider.overrideWithData(
      std::make_shared<const ProfileScopedList<CustomList>>()));
  o.push_back(favoritesListOverride(FavoritesList{}));
  o.push_back(newContentProvider.overrideWithData({}));
  o.push_back(comingSoonProvider.overrideWithData({}));
  // The provider is a family keyed by type, and the list is captured by value because the lambda
  // runs after this function has returned. Its body never suspends, so the capture is read while
  // the closure still exists; a co_await placed before that read would need a local copy first.
  o.push_back(recentlyAddedRailProvider.overrideWith(
      state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
          [recent](state::Ref&, std::string type) -> QCoro::Task<std::vector<ChannelRef>> {
            if (type == "movie") co_return recent;
            co_return {};
          })));
  o.push_back(recentlyAddedLiveChannelsProvider.overrideWithValue(
      state::AsyncValue<std::vector<ChannelRef>>::data({})));
  o.push_back(currentProfileProvider.overrideWithData(Profile{.id = c.profileId, .name = "Main"}));
  o.push_back(currentFirstSetupProvider.overrideWithValue(std::nullopt));
  o.push_back(sourceSignatureProvider.overrideWithValue("s1:1"));
  o.push_back(stremioAddonsProvider.overrideWithData(c.addons));
  o.push_back(catalogueConfigurationProvider.overrideWithData(CatalogueConfiguration{}));
  o.push_back(
      sourcesStateProvider.overrideWithValue(state::AsyncValue<ProfileScopedList<Source>>::data(
          ProfileScopedList<Source>(std::nullopt, c.sources))));
  o.push_back(stremioHomeCatalogsProvider.overrideWith(
      state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
          [rails = c.movieRails](state::Ref&,
                                 std::string type) -> QCoro::Task<std::vector<StremioCatalogRail>> {
            if (type == "movie") co_return rails;
            co_return {};
          })));
}

}  // namespace ombrix::test
