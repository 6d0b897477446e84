#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/time/date_time.h"
#include "core/home/home_sections.h"
#include "core/sources/source.h"
#include "core/stremio/stremio_catalog_items.h"
#include "models/channel.h"
#include "models/stremio_catalog_rail.h"

namespace ombrix {

// The three sync flags the home tab reads of the active sources; the tab
// rebuilds only when one of them changes.
struct HomeSyncSummary {
  bool contentSyncing = false;  // a content sync with fresh progress
  bool recentUnsynced = false;  // a source never synced, created under 60 s ago
  bool tmdbSyncing = false;     // a TMDB sync with fresh progress
  friend bool operator==(const HomeSyncSummary&, const HomeSyncSummary&) = default;
};

// Some source has no last sync and was created less than 60 s before `now`
// (a creation time in the future counts too).
bool hasRecentUnsyncedSource(const std::vector<Source>& sources, DateTime now);
// Over the active sources of `sources`.
HomeSyncSummary homeSyncSummary(const std::vector<Source>& sources, DateTime now);

// The visible sections as bits numbered by the section's place in
// `HomeSection`.
uint32_t homeVisibleSectionMask(const std::vector<HomeSection>& sections);
bool homeMaskHolds(uint32_t mask, HomeSection section);

// The pseudo id of the hero slider in the feed.
inline constexpr const char* kHomeFeaturedId = "featured";
inline constexpr const char* kHomeBannerKey = "expirationBanner";
inline constexpr const char* kHomeReorderKey = "reorderButton";

// The style key of one add-on catalogue row: "stremio:" and the encoded
// add-on id, type and catalogue id joined by ":".
std::string stremioHomeCardStyleKey(const std::string& addonId, const std::string& type,
                                    const std::string& catalogId);
// The TV row id of an add-on catalogue row: "home_", the add-on entry id,
// the type and the catalogue id joined by ":".
std::string stremioHomeRowId(const StremioCatalogRail& rail);
// The route of a rail's catalogue page.
std::string stremioCatalogRoute(const StremioCatalogRail& rail);

// One add-on catalogue row of the home feed.
struct HomeStremioRow {
  std::string title;
  std::string rowId;
  HomeCardStyle style = HomeCardStyle::poster;
  std::vector<Channel> items;  // at most 21: 20 cards and the hint of more
  std::string seeAllRoute;
  bool pages = false;
};
// The film rails, then the series rails: those shown on home and with
// previews, their first 21 previews as cards, each with its stored style.
std::vector<HomeStremioRow> homeStremioRows(const std::vector<StremioCatalogRail>& movies,
                                            const std::vector<StremioCatalogRail>& series,
                                            const std::map<std::string, HomeCardStyle>& styles);
inline constexpr size_t kHomeStremioRowLimit = 20;

// What the home tab's build reads.
struct HomeFeedInputs {
  std::vector<std::string> storedIds;
  // None while the hidden ids load.
  std::optional<std::set<std::string>> hidden;
  // The home collections' section ids ("catalogue:…").
  std::vector<std::string> collectionIds;
  uint32_t visibleMask = 0;
  bool hasContent = false;
  bool isLoading = false;
  bool heroHasTitles = false;
  bool featuredLoading = false;
  bool firstSetupProfile = false;
  bool anyAddon = false;
  // The rails of each type; none while that cell has no value yet.
  std::optional<std::vector<StremioCatalogRail>> movieRails;
  std::optional<std::vector<StremioCatalogRail>> seriesRails;
  std::map<std::string, HomeCardStyle> styles;
  HomeSyncSummary sync;
  friend bool operator==(const HomeFeedInputs&, const HomeFeedInputs&) = default;
};

enum class HomeFeedEntryKind { hero, banner, section, collection, reorderButton };

// One entry of the vertical list, keyed by its section id.
struct HomeFeedEntry {
  HomeFeedEntryKind kind = HomeFeedEntryKind::section;
  std::string key;
  std::optional<HomeSection> section;
  std::optional<HomeCardStyle> style;  // none for continue watching and non-rows
  std::string rowId;
  std::string collectionId;  // a collection row: the decoded collection id
  friend bool operator==(const HomeFeedEntry&, const HomeFeedEntry&) = default;
};

enum class HomeTabState { list, waiting, empty };

struct HomeFeedPlan {
  HomeTabState state = HomeTabState::list;
  // The list (the empty state: the banner alone).
  std::vector<HomeFeedEntry> entries;
  // The TV row order.
  std::vector<std::string> rowIds;
  bool heroAtTop = false;
  bool stremioPresent = false;
  bool stremioPending = false;
  friend bool operator==(const HomeFeedPlan&, const HomeFeedPlan&) = default;
};

// The home tab's build: the hero first, the sections in the resolved order
// (hidden ones, unknown ids and add-on rows that may not show skipped), the
// banner before continue watching when it shows (else after the hero at
// the top, else first), the reorder button last; the waiting or the empty
// state when nothing can show.
HomeFeedPlan buildHomeFeedPlan(const HomeFeedInputs& in);

// The list's sizes: the TV inset centres a row in the screen, the hero
// reaches the top edge, the TV cache extent builds one or two rows ahead.
struct HomeFeedLayout {
  bool wide = false;
  double topPadding = 0;
  double bottomPadding = 0;
  double cacheExtent = 0;   // 0: the default
  double startPadding = 0;  // of every entry but the hero
};
HomeFeedLayout homeFeedLayout(bool tv, double width, double height, double safeTop,
                              double safeBottom, double contentRowHeight, bool heroAtTop,
                              bool chromecastLike);

}  // namespace ombrix
