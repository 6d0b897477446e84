/*
 * Combines the stored favourites list with the synthesized virtual favourites and shapes the
 * result for each screen. The home preview and the full list of one kind both go through
 * mergeFavorites, which splits by kind, drops covered live channels, sorts and applies the kids
 * filter. The direct live list does its own merge, and the guide list is a sorted copy of it. The
 * preview is built synchronously from whatever has loaded so far, while the other lists wait for
 * their inputs.
 */
#include "providers/favorite_views_cells.h"

#include <algorithm>
#include <map>

#include "core/home/home_sections.h"
#include "models/favorite_identity.h"
#include "providers/catalogue_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

constexpr const char* kKinds[] = {"movie", "series", "live"};

// The sort is stable, so channels that compare equal keep their merge order: the list's own before
// synthesized ones.
void sortByFavoriteOrder(std::vector<Channel>& channels) {
  std::stable_sort(channels.begin(), channels.end(), favoriteOrderLess);
}

// The synthesis scope of a preview: "home" for all three kinds, else
// "home:" and the kinds joined by ",".
std::string previewScope(const std::vector<std::string>& kinds) {
  // Only membership counts here, so all three kinds in any order give "home". A subset keeps its
  // request order: series and live give "home:series,live".
  const bool all = std::all_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  });
  if (all) return "home";
  std::string scope = "home:";
  for (size_t i = 0; i < kinds.size(); ++i) scope += (i ? "," : "") + kinds[i];
  return scope;
}

std::vector<Channel>& listOfKind(HomeFavoritesByType& rows, std::string_view kind) {
  if (kind == "movie") return rows.movies;
  if (kind == "series") return rows.series;
  return rows.live;
}

// The list's favourites of the current scope: none while its scope is stale
// (a failure rethrown).
QCoro::Task<FavoritesList> awaitFavoritesList(state::Ref& ref) {
  FavoritesList list;
  {
    auto listing = ref.watch(favoritesListProvider.future());
    list = co_await std::move(listing);
  }
  // The await above gives the list, and this second cell tells whether it is shown as failed. An
  // error that is still loading is being retried and does not count as a failure.
  const state::AsyncValue<FavoritesList> shown = ref.watch(favoritesListStateProvider);
  if (shown.hasError() && !shown.isLoading()) std::rethrow_exception(shown.error());
  // A list stamped for a profile selection that is no longer current must not show under the new
  // one; a list without a scope passes.
  if (list.scope() && !isCurrent(*list.scope(), ref, false)) co_return FavoritesList{};
  co_return list;
}

}  // namespace

const std::vector<Channel>& HomeFavoritesByType::ofKind(std::string_view kind) const {
  if (kind == "movie") return movies;
  if (kind == "series") return series;
  return live;
}

// The coming-soon test comes before positions, so a coming-soon title at position 1 still follows
// a normal channel with no position. Two channels without positions compare equal, which keeps
// this a valid ordering for the sort.
bool favoriteOrderLess(const Channel& a, const Channel& b) {
  const bool aSoon = a.id.starts_with("coming_soon_");
  const bool bSoon = b.id.starts_with("coming_soon_");
  if (aSoon != bSoon) return bSoon;
  if (a.favoritePosition && b.favoritePosition) return *a.favoritePosition < *b.favoritePosition;
  return a.favoritePosition.has_value() && !b.favoritePosition.has_value();
}

FavoritesByType favoritesByType(const FavoritesList& list, const std::set<std::string>& covered,
                                std::optional<int64_t> kidsAge) {
  FavoritesByType out;
  for (const Channel& c : list.channels) {
    if (c.type == "movie") {
      out.movies.push_back(c);
    } else if (c.type == "series") {
      // The cover check applies to type "live" only; a channel of an unknown type goes to the live
      // list even when its id is covered.
      out.series.push_back(c);
    } else if (!(c.type == "live" && covered.contains(c.id))) {
      out.live.push_back(c);
    }
  }
  out.movies = applyFavoritesKidsFilter(kidsAge, std::move(out.movies));
  out.series = applyFavoritesKidsFilter(kidsAge, std::move(out.series));
  out.live = applyFavoritesKidsFilter(kidsAge, std::move(out.live));
  return out;
}

HomeFavoritesByType mergeFavorites(state::Ref& ref, const FavoritesList& list,
                                   const SynthesizedFavorites* synthesis,
                                   std::optional<int64_t> kidsAge) {
  // A static empty set lets both branches of the choice below be references, so the covered ids
  // are not copied.
  static const std::set<std::string> kNone;
  FavoritesByType own =
      favoritesByType(list, synthesis ? synthesis->coveredLegacyLiveIds : kNone, kidsAge);
  const std::vector<Channel> synthesized =
      availableSynthesizedFavorites(ref, synthesis ? synthesis->channels : std::vector<Channel>{});
  HomeFavoritesByType rows;
  rows.movies = std::move(own.movies);
  rows.series = std::move(own.series);
  rows.live = std::move(own.live);
  // Seeded with the list's own live ids, so on a clash the stored channel wins over the
  // synthesized one.
  std::set<std::string> liveIds;
  for (const Channel& c : rows.live) liveIds.insert(c.id);
  for (const Channel& c : synthesized) {
    if (c.type == "movie") {
      rows.movies.push_back(c);
    } else if (c.type == "series") {
      rows.series.push_back(c);
    } else if (c.type == "live" && liveIds.insert(c.id).second) {
      rows.live.push_back(c);
    }
  }
  for (const char* kind : kKinds) {
    std::vector<Channel>& channels = listOfKind(rows, kind);
    sortByFavoriteOrder(channels);
    // The list's own channels were filtered when split; this pass is what covers the synthesized
    // ones.
    channels = applyFavoritesKidsFilter(kidsAge, std::move(channels));
  }
  return rows;
}

HomeFavoritesByType favoritePreview(state::Ref& ref, const std::vector<std::string>& kinds) {
  if (kinds.empty()) return {};
  // The id itself is not used; watching it rebuilds the preview when another profile is selected.
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  const std::optional<int64_t> kidsAge =
      ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  const state::AsyncValue<FavoritesList> value = ref.watch(favoritesListStateProvider);
  const FavoritesList list = value.valueOrNull().value_or(FavoritesList{});
  const state::AsyncValue<SynthesizedFavorites> synthesis =
      ref.watch(synthesizedVirtualFavoritesAsyncProvider(previewScope(kinds)));
  // Until the synthesis has settled without error, null is passed on and the row shows the list's
  // own channels alone.
  const bool settled = synthesis.hasValue() && !synthesis.isLoading() && !synthesis.hasError();
  HomeFavoritesByType merged =
      mergeFavorites(ref, list, settled ? &*synthesis.valueOrNull() : nullptr, kidsAge);
  // Counts what is stored per kind, before any filter and without waiting for the synthesis. With
  // 5 stored films and 10 virtual ones the count is 15, so the film row reports more than 12 even
  // while only 5 can be shown.
  std::map<std::string, size_t> stored;
  for (const Channel& c : list.channels) ++stored[favoriteKind(c.type)];
  for (const VirtualFavorite& f : list.virtualFavorites) ++stored[favoriteKind(f.type)];
  HomeFavoritesByType preview;
  for (const std::string& kind : kinds) {
    std::vector<Channel>& all = listOfKind(merged, kind);
    const bool more = all.size() > HomeFavoritesByType::kPreviewSize ||
                      stored[favoriteKind(kind)] > HomeFavoritesByType::kPreviewSize;
    if (all.size() > HomeFavoritesByType::kPreviewSize) {
      all.resize(HomeFavoritesByType::kPreviewSize);
    }
    // The list is moved out of the merged result, so a kind may appear only once in the request.
    listOfKind(preview, kind) = std::move(all);
    if (more) preview.kindsWithMore.push_back(kind);
  }
  return preview;
}

const state::Provider<HomeFavoritesByType> homeFavoritesByTypeProvider(
    [](state::Ref& ref) {
      // The sections not being known yet differs from none being hidden: the first gives empty
      // rows, the second all three kinds.
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!hidden) return HomeFavoritesByType{};
      std::vector<std::string> kinds;
      const auto shown = [&](HomeSection section) {
        return !hidden->contains(std::string(homeSectionName(section)));
      };
      if (shown(HomeSection::favoriteMovies)) kinds.emplace_back("movie");
      if (shown(HomeSection::favoriteSeries)) kinds.emplace_back("series");
      if (shown(HomeSection::favoriteChannels)) kinds.emplace_back("live");
      return favoritePreview(ref, kinds);
    },
    state::ProviderOptions{}.named("homeFavoritesByTypeProvider"));

const state::FutureProvider<ChannelListRef> directLiveFavoritesProvider(
    [](state::Ref& ref) -> QCoro::Task<ChannelListRef> {
      FavoritesList list;
      {
        auto listing = awaitFavoritesList(ref);
        list = co_await std::move(listing);
      }
      SynthesizedFavorites synthesis;
      // A failed synthesis leaves both the synthesized channels and the covered ids empty, so the
      // stored live channels all stay listed. A failure of the favourites list above is not caught
      // and fails this cell.
      try {
        auto synthesizing =
            ref.watch(synthesizedVirtualFavoritesAsyncProvider(std::nullopt).future());
        synthesis = co_await std::move(synthesizing);
      } catch (const std::exception&) {
        // The list's own live channels only.
      }
      auto live = std::make_shared<std::vector<Channel>>();
      // Shared by both loops, so an id taken from the stored list is skipped when the synthesis
      // offers it again.
      std::set<std::string> taken;
      for (const Channel& c : list.channels) {
        if (c.type != "live" || synthesis.coveredLegacyLiveIds.contains(c.id)) continue;
        if (taken.insert(c.id).second) live->push_back(c);
      }
      for (const Channel& c : availableSynthesizedFavorites(ref, std::move(synthesis.channels))) {
        if (c.type == "live" && taken.insert(c.id).second) live->push_back(c);
      }
      co_return live;
    },
    state::ProviderOptions{}
        .named("directLiveFavoritesProvider")
        .refreshedWith(favoritesRefreshGroup));

const state::FutureProvider<ChannelListRef> tvGuideLiveFavoritesProvider(
    [](state::Ref& ref) -> QCoro::Task<ChannelListRef> {
      ChannelListRef direct;
      {
        auto reading = ref.watch(directLiveFavoritesProvider.future());
        direct = co_await std::move(reading);
      }
      // The direct list is shared with its other listeners, so the sort works on a copy; a null
      // list becomes an empty one.
      auto sorted =
          std::make_shared<std::vector<Channel>>(direct ? *direct : std::vector<Channel>{});
      sortByFavoriteOrder(*sorted);
      co_return sorted;
    },
    state::ProviderOptions{}.named("tvGuideLiveFavoritesProvider"));

const state::Family<state::FutureProvider<ChannelListRef>, std::string>
    fullFavoritesForKindProvider = state::FutureProvider<ChannelListRef>::family<std::string>(
        [](state::Ref& ref, std::string kind) -> QCoro::Task<ChannelListRef> {
          // The kids age is watched before the first await, so a change made while the lists load
          // also reruns this cell.
          const std::optional<int64_t> kidsAge =
              ref.watch(currentProfileProvider.select(currentKidsAgeKey));
          FavoritesList list;
          {
            auto listing = awaitFavoritesList(ref);
            list = co_await std::move(listing);
          }
          SynthesizedFavorites synthesis;
          {
            // Unlike in the direct live list, an error here is passed on, so the page can tell a
            // failure from having no favourites.
            auto synthesizing = ref.watch(synthesizedVirtualFavoritesAsyncProvider(kind).future());
            synthesis = co_await std::move(synthesizing);
          }
          // The merge handles all three kinds, but only the list of the requested kind is kept.
          HomeFavoritesByType merged = mergeFavorites(ref, list, &synthesis, kidsAge);
          co_return std::make_shared<const std::vector<Channel>>(
              std::move(listOfKind(merged, kind)));
        },
        state::autoDispose().named("fullFavoritesForKindProvider"));

}  // namespace ombrix
