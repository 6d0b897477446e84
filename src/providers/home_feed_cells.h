#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "core/home/home_sections.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/iptv_collection.h"
#include "models/profile.h"
#include "providers/recommendation_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The home feed's assembly: which sections have something to show, whether
// the feed still loads, when its second phase may start and which titles
// the hero slider shows. Every cell is derived, disposed with its last
// listener and recomputed when a cell it watches changes; a content cell of
// a hidden section is not watched (the two popular cells always are).
//
// Loading runs in two phases: the primary phase (continue watching and the
// popular films and series) and, one frame after it stopped waiting, the
// secondary phase (recommendations, recently watched, list covers).

// The length of the frame the secondary phase waits for, on the
// container's clock.
inline constexpr Millis kHomeFrameInterval{16};
// The most titles the hero slider shows.
inline constexpr size_t kHomeFeaturedLimit = 10;

// The sections with content (a set: the order carries no meaning); empty
// while the hidden section ids load. Never `stremioCatalogs`.
extern const state::Provider<std::vector<HomeSection>> homeVisibleSectionsProvider;
// True while the hidden ids load or while a content cell of a shown
// section (and either popular cell) waits for its first value.
extern const state::Provider<bool> homeIsLoadingProvider;
// Popular films or series hold a title.
extern const state::Provider<bool> homeHasHeroProvider;
extern const state::Provider<bool> homeHasContentProvider;
// Whether the primary phase still waits: the hidden ids, continue watching
// (unless hidden), the popular films, and the popular series when the films
// gave nothing.
extern const state::Provider<bool> homePrimaryContentLoadingProvider;
// False while the primary phase waits; true one frame after it stopped.
extern const state::FutureProvider<bool> homeSecondaryContentReadyProvider;
// The recommendations, passed through once the secondary phase began and
// while the section is shown; otherwise data with no title (so the request
// never starts before).
extern const state::Provider<state::AsyncValue<RecommendedTitles>> homeRecommendationsProvider;
// The same rule over the recently watched titles; otherwise empty.
extern const state::Provider<std::vector<WatchHistoryItem>> homeRecentlyWatchedProvider;
extern const state::Provider<std::vector<IptvCollectionDefinition>> homeIptvCollectionsProvider;
// The profile of the first setup in progress when it is the current one and
// an active source exists; none otherwise.
extern const state::Provider<std::optional<Profile>> firstSetupFeaturedProfileProvider;
// The hero slider's titles for a display language code ("fr", "es", "tr"
// pick localized artwork), at most `kHomeFeaturedLimit`.
extern const state::Family<state::Provider<std::vector<ChannelRef>>, std::string>
    homeFeaturedChannelsProvider;
extern const state::Provider<bool> homeFeaturedLoadingProvider;

// What the hero list is made of.
struct HomeFeaturedInputs {
  std::vector<Channel> movies;
  std::vector<Channel> series;
  std::vector<Channel> recommendations;
  std::optional<int64_t> kidsAge;  // of a kids profile
  std::optional<Profile> firstSetupProfile;
  std::vector<Channel> onboardingPreview;
};
// Films and series interleaved (film, series, film …), then the
// recommendations: items without artwork for the language and repeated ids
// skipped, kids-filtered for an age of 1 or more, at most
// `kHomeFeaturedLimit`. During a first setup whose titles have no artwork
// yet: the onboarding preview's items with artwork, unlimited (nothing for
// a kids profile).
std::vector<Channel> buildHomeFeaturedChannels(const HomeFeaturedInputs& inputs,
                                               std::string_view languageCode);

}  // namespace ombrix
