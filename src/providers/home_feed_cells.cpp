/*
 * Decides which sections the home page shows, whether it is still loading and which titles feed
 * its hero. The set of hidden sections gates the section cells; until it is known, the loading
 * cells that read it answer true and the section list stays empty. Continue watching and the
 * popular titles come first; one frame interval after they settle, a second phase opens
 * recommendations and recently watched. The hero is built by a plain function from inputs its cell
 * gathers, and both must agree on when the onboarding preview is used.
 */
#include "providers/home_feed_cells.h"

#include <algorithm>
#include <set>

#include "models/rules/kids_filter.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorite_views_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"

namespace ombrix {

namespace {

// Loading and holding no value yet (a reload that keeps its value is not).
template <typename T>
bool homeWaiting(const state::AsyncValue<T>& value) {
  return value.isLoading() && !value.hasValue();
}

// False for a missing value as well as for an empty list, so a section stays out alike while it
// first loads, after a failure that left no value and when it has nothing to show.
template <typename List>
bool homeListHolds(const state::AsyncValue<List>& value) {
  return value.valueOrNull() && !value.valueOrNull()->empty();
}

bool homeTitlesHold(const state::AsyncValue<ScopedTitles>& value) {
  return value.valueOrNull() && !value.valueOrNull()->items.empty();
}

// The set names what is hidden, so a section absent from it is shown, and an empty set shows them
// all.
bool homeShown(const HomeSectionIdSet& hidden, HomeSection section) {
  return !hidden.contains(std::string(homeSectionName(section)));
}

bool homeAnyFavoriteShown(const HomeSectionIdSet& hidden) {
  return homeShown(hidden, HomeSection::favoriteMovies) ||
         homeShown(hidden, HomeSection::favoriteSeries) ||
         homeShown(hidden, HomeSection::favoriteChannels);
}

bool homeHasArtwork(const Channel& c, std::string_view languageCode) {
  return c.localizedBackdropImage(languageCode).has_value();
}

}  // namespace

const state::Provider<std::vector<IptvCollectionDefinition>> homeIptvCollectionsProvider(
    [](state::Ref& ref) { return ref.watch(visibleHomeIptvCollectionsProvider); },
    state::autoDispose().named("homeIptvCollectionsProvider"));

// Series are waited for only when the movies settled without titles: movies with ten titles and
// series still loading give false, no movies and series still loading give true.
const state::Provider<bool> homePrimaryContentLoadingProvider(
    [](state::Ref& ref) {
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!hidden) return true;
      // The && keeps a hidden continue-watching section from being watched here, so it cannot hold
      // the page back.
      const bool history = homeShown(*hidden, HomeSection::continueWatching) &&
                           homeWaiting(ref.watch(continueWatchingStateProvider));
      // Both cells are watched before the first return, so series are asked for alongside movies
      // rather than after them.
      const auto movies = ref.watch(popularMoviesProvider);
      const auto series = ref.watch(popularSeriesProvider);
      if (history) return true;
      if (homeWaiting(movies)) return true;
      if (!homeTitlesHold(movies)) return homeWaiting(series);
      return false;
    },
    state::autoDispose().named("homePrimaryContentLoadingProvider"));

// Watching the primary cell runs this again whenever that cell changes, so the second phase closes
// if primary content goes back to waiting and the delay starts over afterwards.
const state::FutureProvider<bool> homeSecondaryContentReadyProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      if (ref.watch(homePrimaryContentLoadingProvider)) co_return false;
      co_await ref.clock().delay(kHomeFrameInterval);
      co_return true;
    },
    state::autoDispose().named("homeSecondaryContentReadyProvider"));

namespace {

// Whether `section` is shown and the secondary phase has begun.
bool homeSecondaryOpen(state::Ref& ref, const std::optional<HomeSectionIdSet>& hidden,
                       HomeSection section) {
  if (!hidden || !homeShown(*hidden, section)) return false;
  const state::AsyncValue<bool> ready = ref.watch(homeSecondaryContentReadyProvider);
  // An error or a missing value counts as not ready, so the sections behind this gate stay closed
  // instead of failing.
  return !ready.hasError() && ready.valueOrNull().value_or(false);
}

}  // namespace

// While the gate is closed the answer is empty data, not a loading state. homeIsLoadingProvider
// therefore does not wait for recommendations before their phase, and the cell behind them is not
// watched from here.
const state::Provider<state::AsyncValue<RecommendedTitles>> homeRecommendationsProvider(
    [](state::Ref& ref) {
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!homeSecondaryOpen(ref, hidden, HomeSection::recommendations)) {
        return state::AsyncValue<RecommendedTitles>::data(RecommendedTitles{});
      }
      return ref.watch(recommendationsProvider);
    },
    state::autoDispose().named("homeRecommendationsProvider"));

const state::Provider<std::vector<WatchHistoryItem>> homeRecentlyWatchedProvider(
    [](state::Ref& ref) {
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!homeSecondaryOpen(ref, hidden, HomeSection::recentlyWatched)) {
        return std::vector<WatchHistoryItem>{};
      }
      return ref.watch(recentlyWatchedProvider);
    },
    state::autoDispose().named("homeRecentlyWatchedProvider"));

// The order of the pushes below is the order of the sections in the answer. A section gets in only
// when it holds something.
const state::Provider<std::vector<HomeSection>> homeVisibleSectionsProvider(
    [](state::Ref& ref) {
      std::vector<HomeSection> out;
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!hidden) return out;
      const std::vector<IptvCollectionDefinition> collections =
          ref.watch(homeIptvCollectionsProvider);
      HomeFavoritesByType favorites;
      // All three favourite rows read this one value. It stays empty when all three are hidden,
      // which spares watching the favourites; `add` still checks each row's own section.
      if (homeAnyFavoriteShown(*hidden)) favorites = ref.watch(homeFavoritesByTypeProvider);

      // The two collection rows do not consult the hidden set here: one collection of the group in
      // the list is enough to show its row.
      const auto groupShown = [&](IptvCollectionGroup group) {
        return std::any_of(collections.begin(), collections.end(),
                           [&](const auto& c) { return c.group == group; });
      };
      if (groupShown(IptvCollectionGroup::genres)) out.push_back(HomeSection::iptvGenres);
      if (groupShown(IptvCollectionGroup::moods)) out.push_back(HomeSection::iptvMoods);

      // `holds` runs only for a shown section, so this cell does not depend on the data of hidden
      // ones and is not rebuilt by their changes.
      const auto add = [&](HomeSection section, const auto& holds) {
        if (homeShown(*hidden, section) && holds()) out.push_back(section);
      };
      add(HomeSection::continueWatching,
          [&] { return homeListHolds(ref.watch(continueWatchingStateProvider)); });
      add(HomeSection::myLists, [&] {
        const auto lists = ref.watch(customListsProvider);
        // Two layers can be empty: the cell may have no value yet, and the value itself may hold
        // no list. Both are tested before the list is looked into.
        return lists.valueOrNull() && *lists.valueOrNull() && !(*lists.valueOrNull())->empty();
      });
      add(HomeSection::newContent, [&] { return homeListHolds(ref.watch(newContentProvider)); });
      add(HomeSection::popularMovies,
          [&] { return homeTitlesHold(ref.watch(popularMoviesProvider)); });
      add(HomeSection::popularSeries,
          [&] { return homeTitlesHold(ref.watch(popularSeriesProvider)); });
      add(HomeSection::recommendations,
          [&] { return homeTitlesHold(ref.watch(homeRecommendationsProvider)); });
      add(HomeSection::comingSoon, [&] { return homeTitlesHold(ref.watch(comingSoonProvider)); });
      add(HomeSection::recentMovies,
          [&] { return homeListHolds(ref.watch(recentlyAddedRailProvider("movie"))); });
      add(HomeSection::recentSeries,
          [&] { return homeListHolds(ref.watch(recentlyAddedRailProvider("series"))); });
      add(HomeSection::recentLiveChannels,
          [&] { return homeListHolds(ref.watch(recentlyAddedLiveChannelsProvider)); });
      // A favourites row also stays when nothing of its type is loaded but more is reported: an
      // empty movie list with hasMore("movie") true still shows the row.
      add(HomeSection::favoriteMovies,
          [&] { return !favorites.movies.empty() || favorites.hasMore("movie"); });
      add(HomeSection::favoriteSeries,
          [&] { return !favorites.series.empty() || favorites.hasMore("series"); });
      add(HomeSection::favoriteChannels,
          [&] { return !favorites.live.empty() || favorites.hasMore("live"); });
      // Reads the gated cell, so this section cannot appear before the second phase has begun.
      add(HomeSection::recentlyWatched,
          [&] { return !ref.watch(homeRecentlyWatchedProvider).empty(); });
      return out;
    },
    state::autoDispose().named("homeVisibleSectionsProvider"));

const state::Provider<bool> homeIsLoadingProvider(
    [](state::Ref& ref) {
      const std::optional<HomeSectionIdSet> hidden = ref.watch(homeHiddenSectionsProvider);
      if (!hidden) return true;
      // The popular titles are waited for even when their own sections are hidden, since the hero
      // draws on them too.
      bool waiting = homeWaiting(ref.watch(popularMoviesProvider));
      // The watch stands left of the || here and below. The other way round, a true `waiting`
      // would skip it, and the cell would lose its dependency on everything after the first
      // waiting section.
      waiting = homeWaiting(ref.watch(popularSeriesProvider)) || waiting;
      const auto check = [&](HomeSection section, const auto& isWaiting) {
        if (homeShown(*hidden, section)) waiting = isWaiting() || waiting;
      };
      check(HomeSection::continueWatching,
            [&] { return homeWaiting(ref.watch(continueWatchingStateProvider)); });
      check(HomeSection::myLists, [&] { return homeWaiting(ref.watch(customListsProvider)); });
      if (homeAnyFavoriteShown(*hidden)) {
        // The grouped favourites are a plain value without a loading state, so the wait is read
        // from the list cell instead.
        waiting = homeWaiting(ref.watch(favoritesListProvider)) || waiting;
      }
      check(HomeSection::newContent, [&] { return homeWaiting(ref.watch(newContentProvider)); });
      check(HomeSection::comingSoon, [&] { return homeWaiting(ref.watch(comingSoonProvider)); });
      check(HomeSection::recommendations,
            [&] { return homeWaiting(ref.watch(homeRecommendationsProvider)); });
      check(HomeSection::recentMovies,
            [&] { return homeWaiting(ref.watch(recentlyAddedRailProvider("movie"))); });
      check(HomeSection::recentSeries,
            [&] { return homeWaiting(ref.watch(recentlyAddedRailProvider("series"))); });
      check(HomeSection::recentLiveChannels,
            [&] { return homeWaiting(ref.watch(recentlyAddedLiveChannelsProvider)); });
      return waiting;
    },
    state::autoDispose().named("homeIsLoadingProvider"));

// Judged by the presence of popular titles alone; neither their artwork nor the hidden sections
// count here.
const state::Provider<bool> homeHasHeroProvider(
    [](state::Ref& ref) {
      return homeTitlesHold(ref.watch(popularMoviesProvider)) ||
             homeTitlesHold(ref.watch(popularSeriesProvider));
    },
    state::autoDispose().named("homeHasHeroProvider"));

const state::Provider<bool> homeHasContentProvider(
    [](state::Ref& ref) {
      // Read into a variable first, so both cells are watched whatever either answers.
      const bool hero = ref.watch(homeHasHeroProvider);
      return ref.watch(homeVisibleSectionsProvider).size() > 0 || hero;
    },
    state::autoDispose().named("homeHasContentProvider"));

// Answers the current profile only while it is the one the first setup belongs to and it has
// sources. With a setup for profile A and profile B current, there is no answer.
const state::Provider<std::optional<Profile>> firstSetupFeaturedProfileProvider(
    [](state::Ref& ref) -> std::optional<Profile> {
      const std::optional<FirstSetup> setup = ref.watch(currentFirstSetupProvider);
      const state::AsyncValue<Profile> profile = ref.watch(currentProfileProvider);
      const bool sources = !ref.watch(sourceSignatureProvider).empty();
      if (!setup || !setup->profileId || !profile.valueOrNull()) return std::nullopt;
      if (profile.valueOrNull()->id != *setup->profileId || !sources) return std::nullopt;
      return *profile.valueOrNull();
    },
    state::autoDispose().named("firstSetupFeaturedProfileProvider"));

// Works only on its inputs and has two separate paths: the onboarding preview for a first setup
// whose popular titles carry no artwork, otherwise popular titles followed by recommendations.
std::vector<Channel> buildHomeFeaturedChannels(const HomeFeaturedInputs& in,
                                               std::string_view languageCode) {
  std::vector<Channel> interleaved;
  interleaved.reserve(in.movies.size() + in.series.size());
  // Movies A, B, C and series X give A, X, B, C: the types alternate until the shorter list ends,
  // then the longer one goes on alone.
  for (size_t i = 0; i < std::max(in.movies.size(), in.series.size()); ++i) {
    if (i < in.movies.size()) interleaved.push_back(in.movies[i]);
    if (i < in.series.size()) interleaved.push_back(in.series[i]);
  }
  std::vector<Channel> out;
  const bool anyArtwork =
      std::any_of(interleaved.begin(), interleaved.end(),
                  [&](const Channel& c) { return homeHasArtwork(c, languageCode); });
  if (in.firstSetupProfile && !anyArtwork) {
    const Profile& p = *in.firstSetupProfile;
    // A kids profile, or one with an age of 1 or more, gets no preview titles and so an empty
    // hero. A missing age counts as 0.
    if (p.isKids || p.kidsAge.value_or(0) >= 1) return out;
    for (const Channel& c : in.onboardingPreview) {
      // The preview keeps its own order and gives every title with artwork; the limit and the
      // duplicate check belong to `walk` below.
      if (homeHasArtwork(c, languageCode)) out.push_back(c);
    }
    return out;
  }
  // Shared by both walks, so a recommendation already taken as a popular title is not shown twice.
  std::set<std::string> taken;
  const auto walk = [&](const std::vector<Channel>& candidates) {
    for (const Channel& c : candidates) {
      if (out.size() >= kHomeFeaturedLimit) return;
      if (!homeHasArtwork(c, languageCode)) continue;
      // The id is recorded only after the artwork test. A copy without artwork thus does not block
      // a later copy of the same title that has it.
      if (!taken.insert(c.id).second) continue;
      if (in.kidsAge.value_or(0) >= 1 && !channelPassesKidsFilter(c, in.kidsAge)) continue;
      out.push_back(c);
    }
  };
  // Popular titles have first claim on the places; recommendations fill only what is left below
  // the limit.
  walk(interleaved);
  walk(in.recommendations);
  return out;
}

const state::Family<state::Provider<std::vector<ChannelRef>>, std::string>
    homeFeaturedChannelsProvider = state::Provider<std::vector<ChannelRef>>::family<std::string>(
        [](state::Ref& ref, std::string languageCode) {
          HomeFeaturedInputs in;
          const auto movies = ref.watch(popularMoviesProvider);
          const auto series = ref.watch(popularSeriesProvider);
          if (movies.valueOrNull()) in.movies = movies.valueOrNull()->items;
          if (series.valueOrNull()) in.series = series.valueOrNull()->items;
          const state::AsyncValue<Profile> profile = ref.watch(currentProfileProvider);
          // The age is taken from kids profiles only, so an age set on another profile does not
          // filter its hero.
          if (const auto& p = profile.valueOrNull(); p && p->isKids) in.kidsAge = p->kidsAge;
          in.firstSetupProfile = ref.watch(firstSetupFeaturedProfileProvider);
          // The same test as `anyArtwork` in buildHomeFeaturedChannels. It picks which list is
          // fetched, so if the two drifted apart the function could read a list that was left
          // empty here.
          const auto interleavedHaveArtwork = [&] {
            const auto has = [&](const Channel& c) { return homeHasArtwork(c, languageCode); };
            return std::any_of(in.movies.begin(), in.movies.end(), has) ||
                   std::any_of(in.series.begin(), in.series.end(), has);
          };
          if (in.firstSetupProfile && !interleavedHaveArtwork()) {
            const Profile& p = *in.firstSetupProfile;
            // Mirrors the kids check of the build function, so the preview is not asked for when
            // its titles would be dropped anyway.
            if (!p.isKids && p.kidsAge.value_or(0) < 1) {
              const auto preview = ref.watch(onboardingPopularPreviewProvider(p.id));
              if (preview.valueOrNull()) in.onboardingPreview = preview.valueOrNull()->items;
            }
          } else {
            const auto recommendations = ref.watch(homeRecommendationsProvider);
            if (recommendations.valueOrNull()) {
              in.recommendations = recommendations.valueOrNull()->items;
            }
          }
          std::vector<ChannelRef> out;
          for (Channel& c : buildHomeFeaturedChannels(in, languageCode)) {
            // The loop owns the returned vector, so each title can be moved into its shared,
            // unchanging copy.
            out.push_back(std::make_shared<const Channel>(std::move(c)));
          }
          return out;
        },
        state::autoDispose().named("homeFeaturedChannelsProvider"));

const state::Provider<bool> homeFeaturedLoadingProvider(
    [](state::Ref& ref) {
      const auto movies = ref.watch(popularMoviesProvider);
      const auto series = ref.watch(popularSeriesProvider);
      // A list of local stand-ins is on its way out while the backend's
      // answer is asked for, or the cell reloads with it: the hero it may
      // bring keeps its place meanwhile.
      const std::set<std::string>& refreshing = ref.watch(popularRefreshingProvider);
      const auto givingWay = [&](const state::AsyncValue<PopularTitles>& titles,
                                 const std::string& type) {
        return homeTitlesHold(titles) && titles.valueOrNull()->standIn &&
               (titles.isLoading() || refreshing.contains(type));
      };
      const bool moviesGivingWay = givingWay(movies, "movie");
      const bool seriesGivingWay = givingWay(series, "series");
      // One settled list is enough for a hero: with series in place, movies that are still giving
      // way do not bring the loading state back.
      if ((homeTitlesHold(movies) && !moviesGivingWay) ||
          (homeTitlesHold(series) && !seriesGivingWay))
        return false;
      if (moviesGivingWay || seriesGivingWay) return true;
      const std::optional<Profile> p = ref.watch(firstSetupFeaturedProfileProvider);
      // Neither type has titles at this point. Without a first setup the hero can still come from
      // whichever type is loading.
      if (!p) return movies.isLoading() || series.isLoading();
      // These profiles get no preview, so there is nothing further to wait for.
      if (p->isKids || p->kidsAge.value_or(0) > 0) return false;
      return ref.watch(onboardingPopularPreviewProvider(p->id)).isLoading();
    },
    state::autoDispose().named("homeFeaturedLoadingProvider"));

}  // namespace ombrix
