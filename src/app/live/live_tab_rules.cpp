/*
 * Holds the decisions of the live tab as functions without state: which entry is shown, how modes
 * and pages step, what a sync wait says and how favourites are ordered and identified. Time,
 * layout and ids come in as arguments. The ids built by liveTabEntryIds are what a stored choice
 * is resolved against and what a swipe steps through. No value from the swipe and settle functions
 * means the selection stays as it is.
 */
#include "app/live/live_tab_rules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "providers/favorites_cells.h"

namespace ombrix {

namespace {

constexpr double kLivePagerTolerance = 0.001;
constexpr const char* kLiveAddonCategoryPrefix = "stremio-live:";
constexpr const char* kComingSoonPrefix = "coming_soon_";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::vector<std::string> liveTabEntryIds(const std::vector<CategoryWithChannels>& categories) {
  std::vector<std::string> ids;
  ids.reserve(categories.size() + 2);
  // LiveTabEntriesModel tells the fixed entries by rows 0 and 1, so they must stay first and in
  // this order.
  ids.emplace_back(kLiveTabHomeId);
  ids.emplace_back(kLiveTabFavoritesId);
  for (const CategoryWithChannels& category : categories) ids.push_back(category.id);
  return ids;
}

std::string resolvedLiveTabEntry(const std::optional<std::string>& selected,
                                 const std::vector<std::string>& entryIds) {
  if (!selected) return kLiveTabHomeId;
  if (*selected == kLiveTabHomeId || *selected == kLiveTabFavoritesId) return *selected;
  if (std::find(entryIds.begin(), entryIds.end(), *selected) != entryIds.end()) return *selected;
  return kLiveTabHomeId;
}

LiveDisplayMode nextLiveDisplayMode(LiveDisplayMode mode, bool epgOffered) {
  // Without the guide the steps are list, grid, list, and a mode of epg also goes to list.
  if (!epgOffered)
    return mode == LiveDisplayMode::list ? LiveDisplayMode::grid : LiveDisplayMode::list;
  switch (mode) {
    case LiveDisplayMode::list:
      return LiveDisplayMode::grid;
    case LiveDisplayMode::grid:
      return LiveDisplayMode::epg;
    case LiveDisplayMode::epg:
      return LiveDisplayMode::list;
  }
  return LiveDisplayMode::list;
}

std::optional<std::string> adjacentLiveTabEntry(const std::vector<std::string>& ids,
                                                const std::string& current, bool forward) {
  const auto at = std::find(ids.begin(), ids.end(), current);
  if (at == ids.end()) return std::nullopt;
  // Signed, so that stepping back from the first entry gives -1 and is refused; the row does not
  // wrap at either end.
  const auto index = static_cast<int64_t>(at - ids.begin()) + (forward ? 1 : -1);
  if (index < 0 || index >= static_cast<int64_t>(ids.size())) return std::nullopt;
  return ids[static_cast<size_t>(index)];
}

std::optional<std::string> liveTabSwipeTarget(const std::vector<std::string>& ids,
                                              const std::string& current, double velocity,
                                              LiveDisplayMode mode) {
  if (mode == LiveDisplayMode::epg || std::abs(velocity) < kLiveTabSwipeSpeed) return std::nullopt;
  // A negative velocity goes forward to the next entry. A speed exactly at the limit already
  // counts as a swipe.
  return adjacentLiveTabEntry(ids, current, velocity < 0);
}

LivePagerMove livePagerMove(std::optional<double> currentPage, int target, bool reducedMotion) {
  // A missing position counts as being on the target and gives none. From page 2, target 3
  // animates and target 5 jumps; with reduced motion both jump.
  const double from = currentPage.value_or(static_cast<double>(target));
  const double distance = std::abs(from - static_cast<double>(target));
  if (distance < kLivePagerTolerance) return LivePagerMove::none;
  if (distance <= 1 && !reducedMotion) return LivePagerMove::animate;
  return LivePagerMove::jump;
}

std::optional<int> livePagerSettledIndex(double page, int count) {
  const double nearest = std::round(page);
  // For a count of 4, page 2.0004 settles on 2, while 2.4 is still between pages and 4.0 is past
  // the end; both give no index.
  if (std::abs(page - nearest) >= kLivePagerTolerance) return std::nullopt;
  if (nearest < 0 || nearest >= count) return std::nullopt;
  return static_cast<int>(nearest);
}

int liveChannelGridColumns(double width, bool phoneLayout) {
  if (phoneLayout || width < 480) return 2;
  if (width < 840) return 3;
  return 4;
}

LiveSyncWaiting liveSyncWaitingOf(const std::vector<Source>& sources, DateTime now) {
  LiveSyncWaiting waiting;
  for (const Source& source : sources) {
    // Only an active source with fresh progress counts. The flags are joined over the sources: one
    // syncing content and another syncing live set both.
    if (!source.isActive || !source.hasFreshSyncProgress(now)) continue;
    waiting.content = waiting.content || source.contentSyncInProgress;
    waiting.live = waiting.live || source.liveSyncInProgress;
  }
  return waiting;
}

LiveSyncWaiting liveSyncWaitingOf(const state::AsyncValue<ProfileScopedList<Source>>& sources,
                                  DateTime now) {
  return sources.hasValue() ? liveSyncWaitingOf(*sources.valueOrNull(), now) : LiveSyncWaiting{};
}

LiveSyncWaitingTexts liveSyncWaitingTexts(LiveSyncWaiting waiting) {
  LiveSyncWaitingTexts texts;
  // The live sync wins the title and body when both run, while the pills are added independently,
  // so two appear. With neither flag the else text remains, without pills.
  if (waiting.live) {
    texts.title = "Les chaînes live arrivent";
    texts.body = "Nous terminons la synchronisation des chaînes en direct pour cette source.";
  } else {
    texts.title = "Le direct se prépare";
    texts.body =
        "Le catalogue principal se termine, puis les chaînes live seront ajoutées "
        "automatiquement.";
  }
  if (waiting.content) texts.pills.emplace_back("Catalogue principal en cours");
  if (waiting.live) texts.pills.emplace_back("Chaînes live en synchronisation");
  return texts;
}

LiveCategoryFeedSource liveCategoryFeedSource(const CategoryWithChannels& category) {
  if (startsWith(category.id, kLiveAddonCategoryPrefix)) {
    return {LiveCategoryFeedSource::Kind::addon, category.id, std::nullopt};
  }
  std::vector<std::string> members =
      category.mergedCategoryIds.value_or(std::vector<std::string>{category.id});
  if (members.size() < 2) {
    return {LiveCategoryFeedSource::Kind::single, category.id, category.id};
  }
  // Sorted so that the key depends on the members and not on their order: "b" and "a" give "a,b"
  // either way. The sort works on a copy, leaving the category as it was.
  std::sort(members.begin(), members.end());
  std::string key;
  for (const std::string& id : members) {
    if (!key.empty()) key += ',';
    key += id;
  }
  return {LiveCategoryFeedSource::Kind::merged, key, key};
}

LiveFavoritesOrder liveFavoritesOrder(const std::vector<Channel>& liveOrder,
                                      const FavoritesList* list) {
  std::vector<const Channel*> combined;
  combined.reserve(liveOrder.size() + (list ? list->channels.size() : 0));
  for (const Channel& c : liveOrder) combined.push_back(&c);
  if (list) {
    for (const Channel& c : list->channels) {
      if (c.type != "live") combined.push_back(&c);
    }
  }
  // Channels with the prefix go to the end; the stable partition keeps the order within both
  // groups.
  std::stable_partition(combined.begin(), combined.end(),
                        [](const Channel* c) { return !startsWith(c->id, kComingSoonPrefix); });

  // Lookup tables for channels that carry no favourite id, with keys such as "42|movie". Of two
  // favourites with the same key, the later one's id stays.
  std::map<std::string, std::string> byReference;
  std::map<std::string, std::string> byTmdb;
  if (list) {
    for (const VirtualFavorite& f : list->virtualFavorites) {
      if (nonEmpty(f.sourceId) && nonEmpty(f.sourceLocalRef)) {
        byReference[*f.sourceId + "|" + *f.sourceLocalRef] = f.id;
      }
      if (f.tmdbId >= 1 && (f.type == "movie" || f.type == "series")) {
        byTmdb[std::to_string(f.tmdbId) + "|" + f.type] = f.id;
      }
    }
  }
  // Tries the list's channel map, the channel's own favourite id, the TMDB number for films and
  // series, then the source with tvgId, xtreamId and streamUrl in turn; the first match wins.
  // Without a list only the channel's own id can answer.
  auto favoriteIdOf = [&](const Channel& c) -> std::optional<std::string> {
    if (list) {
      if (auto it = list->favoriteIdByChannel.find(c.id);
          it != list->favoriteIdByChannel.end() && !it->second.empty()) {
        return it->second;
      }
    }
    if (nonEmpty(c.virtualFavoriteId)) return c.virtualFavoriteId;
    if (c.tmdbId && (c.type == "movie" || c.type == "series")) {
      if (auto it = byTmdb.find(std::to_string(*c.tmdbId) + "|" + c.type); it != byTmdb.end()) {
        return it->second;
      }
    }
    if (c.sourceId.empty()) return std::nullopt;
    std::vector<std::string> candidates;
    if (nonEmpty(c.tvgId)) candidates.push_back(*c.tvgId);
    if (c.xtreamId) candidates.push_back(std::to_string(*c.xtreamId));
    if (!c.streamUrl.empty()) candidates.push_back(c.streamUrl);
    for (const std::string& candidate : candidates) {
      if (auto it = byReference.find(c.sourceId + "|" + candidate); it != byReference.end()) {
        return it->second;
      }
    }
    return std::nullopt;
  };

  LiveFavoritesOrder order;
  bool allFound = true;
  for (const Channel* c : combined) {
    order.channelIds.push_back(c->id);
    // favoriteIds pairs with channelIds by position, so it is complete or empty. Three channels
    // with the second unresolved give three channel ids and no favourite ids.
    if (!allFound) continue;
    if (std::optional<std::string> id = favoriteIdOf(*c)) {
      order.favoriteIds.push_back(std::move(*id));
    } else {
      allFound = false;
    }
  }
  if (!allFound) order.favoriteIds.clear();
  return order;
}

QStringList liveSyncWaitingPills(LiveSyncWaiting waiting) {
  QStringList out;
  for (const std::string& pill : liveSyncWaitingTexts(waiting).pills) {
    out << QString::fromStdString(pill);
  }
  return out;
}

}  // namespace ombrix
