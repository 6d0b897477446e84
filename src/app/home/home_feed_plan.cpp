/*
 * Turns the home tab's inputs into plain values: the list entries, the TV row order, the tab state
 * and the list's sizes. Nothing is kept between calls, and the time comes in as an argument.
 * `buildHomeFeedPlan` decides what stands where, while `homeStremioRows` builds the cards of the
 * add-on rows apart from it; both take their row ids from `stremioHomeRowId` and pass over the
 * same rails, so the two results match.
 */
#include "app/home/home_feed_plan.h"

#include <algorithm>
#include <cmath>

#include "base/text/uri_text.h"

namespace ombrix {

namespace {

constexpr int64_t kRecentSourceMicros = 60LL * 1000 * 1000;

// `sectionId` must be at least as long as the prefix, or `substr` throws. Text that can't be
// decoded is used as it stands.
std::string collectionIdOf(const std::string& sectionId) {
  const std::string rest = sectionId.substr(kCatalogueHomeSectionPrefix.size());
  return decodeUriQueryComponent(rest).value_or(rest);
}

}  // namespace

bool hasRecentUnsyncedSource(const std::vector<Source>& sources, DateTime now) {
  return std::any_of(sources.begin(), sources.end(), [&](const Source& s) {
    // A source without a creation time can't be dated, so it doesn't count. One created 59 s ago
    // does, one created exactly 60 s ago no longer does.
    if (s.lastSyncedAt || !s.createdAt) return false;
    return now.microsecondsSinceEpoch() - s.createdAt->microsecondsSinceEpoch() <
           kRecentSourceMicros;
  });
}

HomeSyncSummary homeSyncSummary(const std::vector<Source>& sources, DateTime now) {
  std::vector<Source> active;
  for (const Source& s : sources) {
    if (s.isActive) active.push_back(s);
  }
  HomeSyncSummary out;
  for (const Source& s : active) {
    // The in-progress flag alone isn't enough: without fresh progress the source doesn't count as
    // syncing.
    const bool fresh = s.hasFreshSyncProgress(now);
    out.contentSyncing = out.contentSyncing || (s.contentSyncInProgress && fresh);
    out.tmdbSyncing = out.tmdbSyncing || (s.tmdbSyncInProgress && fresh);
  }
  out.recentUnsynced = hasRecentUnsyncedSource(active, now);
  return out;
}

uint32_t homeVisibleSectionMask(const std::vector<HomeSection>& sections) {
  uint32_t mask = 0;
  // The section with value 3 sets bit 3, which is 8; duplicates change nothing. Section values
  // must stay below 32, since a wider shift of a 32-bit number is undefined.
  for (const HomeSection s : sections) mask |= 1U << static_cast<unsigned>(s);
  return mask;
}

bool homeMaskHolds(uint32_t mask, HomeSection section) {
  return (mask & (1U << static_cast<unsigned>(section))) != 0;
}

std::string stremioHomeCardStyleKey(const std::string& addonId, const std::string& type,
                                    const std::string& catalogId) {
  // Encoding each part keeps a ":" inside an id apart from the separators: "a:b" becomes "a%3Ab".
  // The installation isn't part of the key, so two installations of one add-on share a style,
  // though their row ids differ.
  return "stremio:" + encodeUriComponent(addonId) + ":" + encodeUriComponent(type) + ":" +
         encodeUriComponent(catalogId);
}

std::string stremioHomeRowId(const StremioCatalogRail& rail) {
  return "home_" + rail.installationId + ":" + rail.type + ":" + rail.catalogId;
}

std::string stremioCatalogRoute(const StremioCatalogRail& rail) {
  return "/stremio-catalog/" + encodeUriComponent(rail.addonId) + "/" +
         encodeUriComponent(rail.type) + "/" + encodeUriComponent(rail.catalogId) +
         "?installation=" + encodeUriComponent(rail.installationId);
}

std::vector<HomeStremioRow> homeStremioRows(const std::vector<StremioCatalogRail>& movies,
                                            const std::vector<StremioCatalogRail>& series,
                                            const std::map<std::string, HomeCardStyle>& styles) {
  std::vector<HomeStremioRow> out;
  for (const auto* rails : {&movies, &series}) {
    for (const StremioCatalogRail& rail : *rails) {
      if (!rail.showInHome) continue;
      HomeStremioRow row;
      // One card past the limit marks that there is more: 30 previews give 21 cards, 20 give 20.
      const size_t n = std::min<size_t>(rail.previews.size(), kHomeStremioRowLimit + 1);
      for (size_t i = 0; i < n; ++i) {
        Channel card = stremioPreviewToChannel(rail.previews[i], rail.addonId, rail.type);
        card.tmdbBackdropUrl.base = rail.previews[i].background;
        card.tmdbOverview.base = rail.previews[i].description;
        row.items.push_back(std::move(card));
      }
      if (row.items.empty()) continue;
      row.title = rail.title;
      row.rowId = stremioHomeRowId(rail);
      const auto style =
          styles.find(stremioHomeCardStyleKey(rail.addonId, rail.type, rail.catalogId));
      row.style = style == styles.end() ? HomeCardStyle::poster : style->second;
      row.seeAllRoute = stremioCatalogRoute(rail);
      row.pages = rail.pages;
      out.push_back(std::move(row));
    }
  }
  return out;
}

HomeFeedPlan buildHomeFeedPlan(const HomeFeedInputs& in) {
  HomeFeedPlan plan;
  std::vector<std::string> order = resolveHomeSectionOrder(in.storedIds, in.collectionIds);
  order.insert(order.begin(), kHomeFeaturedId);
  const std::set<std::string> collections(in.collectionIds.begin(), in.collectionIds.end());
  // While the hidden ids load, both flags are false and the loop below lets only the hero through.
  const bool stremioAllowed = in.hidden && !in.hidden->contains("stremioCatalogs") && in.anyAddon;
  const bool continueShown = in.hidden && !in.hidden->contains("continueWatching") &&
                             homeMaskHolds(in.visibleMask, HomeSection::continueWatching);

  std::vector<HomeFeedEntry> entries;
  bool bannerPlaced = false;
  const HomeFeedEntry banner{.kind = HomeFeedEntryKind::banner, .key = kHomeBannerKey};
  for (const std::string& id : order) {
    if (id == kHomeFeaturedId) {
      entries.push_back(
          {.kind = HomeFeedEntryKind::hero, .key = kHomeFeaturedId, .rowId = "home_featured"});
      // The hero's entry is added either way, but without titles it takes no place in the TV row
      // order.
      if (in.heroHasTitles) plan.rowIds.emplace_back("home_featured");
      continue;
    }
    if (!in.hidden || in.hidden->contains(id)) continue;
    if (collections.contains(id)) {
      const std::string collectionId = collectionIdOf(id);
      plan.rowIds.push_back("home_iptvMoods:" + collectionId);
      // Collections share the entry's `rowId` and are told apart by `collectionId`; the row order
      // holds the joined form, such as "home_iptvMoods:12" for collection 12.
      entries.push_back({.kind = HomeFeedEntryKind::collection,
                         .key = id,
                         .section = HomeSection::iptvMoods,
                         .rowId = "home_iptvMoods",
                         .collectionId = collectionId});
      continue;
    }
    const std::optional<HomeSection> section = nativeHomeSection(id);
    if (!section) continue;
    if (*section == HomeSection::stremioCatalogs && !stremioAllowed) continue;
    if (*section == HomeSection::continueWatching && continueShown) {
      entries.push_back(banner);
      bannerPlaced = true;
    }
    // The mask gates only the row order; the section's entry is added below even when its bit is
    // clear.
    if (homeMaskHolds(in.visibleMask, *section)) plan.rowIds.push_back("home_" + id);
    if (*section == HomeSection::stremioCatalogs) {
      for (const auto* rails : {&in.movieRails, &in.seriesRails}) {
        // No value yet differs from an empty list of rails: it marks the plan as pending, which
        // keeps the tab on the list instead of the empty state.
        if (!*rails) {
          plan.stremioPending = true;
          continue;
        }
        for (const StremioCatalogRail& rail : **rails) {
          if (!rail.showInHome || rail.previews.empty()) continue;
          plan.rowIds.push_back(stremioHomeRowId(rail));
          plan.stremioPresent = true;
        }
      }
    }
    std::optional<HomeCardStyle> style;
    if (*section != HomeSection::continueWatching) {
      const auto stored = in.styles.find(id);
      style = effectiveHomeCardStyle(
          stored == in.styles.end() ? std::nullopt : std::optional<HomeCardStyle>(stored->second));
    }
    entries.push_back({.kind = HomeFeedEntryKind::section,
                       .key = id,
                       .section = section,
                       .style = style,
                       .rowId = "home_" + id});
  }

  plan.heroAtTop = in.featuredLoading ||
                   (in.heroHasTitles && !plan.rowIds.empty() && plan.rowIds[0] == "home_featured");
  const bool list = in.firstSetupProfile || in.hasContent || in.heroHasTitles || in.isLoading ||
                    plan.stremioPresent || plan.stremioPending;
  if (list) {
    plan.state = HomeTabState::list;
    if (!bannerPlaced) {
      // Under a hero at the top the banner goes to index 1, otherwise to index 0.
      const size_t at = plan.heroAtTop ? std::min<size_t>(1, entries.size()) : 0;
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), banner);
    }
    entries.push_back({.kind = HomeFeedEntryKind::reorderButton, .key = kHomeReorderKey});
    plan.entries = std::move(entries);
  } else if (in.sync.recentUnsynced) {
    // The entries gathered above are dropped here, so the waiting state has none.
    plan.state = HomeTabState::waiting;
  } else {
    plan.state = HomeTabState::empty;
    plan.entries.push_back(banner);
  }
  return plan;
}

HomeFeedLayout homeFeedLayout(bool tv, double width, double height, double safeTop,
                              double safeBottom, double contentRowHeight, bool heroAtTop,
                              bool chromecastLike) {
  HomeFeedLayout out;
  out.wide = tv || width >= 600;
  const double rowExtent = contentRowHeight + 72;
  // On a TV with height 1080, no safe insets and a content row of 328, the row extent is 400 and
  // the inset (1080 - 400) / 2 = 340. The bottom padding is then 420, and the top padding 340, or
  // 0 with the hero at the top. A row taller than the screen gives 0, not a negative inset.
  const double tvInset = tv ? std::max(0.0, (height - safeTop - safeBottom - rowExtent) / 2) : 0;
  const double topInset = !out.wide && !heroAtTop ? safeTop : 0;
  out.topPadding = (heroAtTop ? 0 : tvInset) + topInset;
  out.bottomPadding = safeBottom + 80 + tvInset;
  out.cacheExtent = tv ? rowExtent * (chromecastLike ? 1 : 2) : 0;
  out.startPadding = out.wide ? 88 : 0;
  return out;
}

}  // namespace ombrix
