#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "base/time/date_time.h"
#include "core/live/live_display_mode.h"
#include "core/sources/source.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/profile_state_scope.h"
#include "models/virtual_favorite.h"
#include "runtime/state/async_value.h"

namespace ombrix {

struct FavoritesList;

// The fixed entries of the live tab, before its categories.
inline constexpr const char* kLiveTabHomeId = "__live_home__";
inline constexpr const char* kLiveTabFavoritesId = "__live_favorites__";

// Below this width (and off TV) the live tab lays its feeds out as pages.
inline constexpr double kLiveTabPhoneWidth = 600;
// A horizontal release at least this fast (px/s) moves to the next entry.
inline constexpr double kLiveTabSwipeSpeed = 300;

// The entries of the live tab in order: the live home, the favourites, then
// the categories' ids as listed. Chips, pages and swipes share this list.
std::vector<std::string> liveTabEntryIds(const std::vector<CategoryWithChannels>& categories);

// The entry that shows for `selected`: itself when it is a fixed entry or a
// listed category, else the live home.
std::string resolvedLiveTabEntry(const std::optional<std::string>& selected,
                                 const std::vector<std::string>& entryIds);

// The mode the display-mode button moves to: list, grid, epg, list … when
// the guide is offered; else list to grid and anything else to list.
LiveDisplayMode nextLiveDisplayMode(LiveDisplayMode mode, bool epgOffered);

// The neighbour of `current` in `ids` (next when `forward`); none at either
// end or when `current` is not listed (no wrap-around).
std::optional<std::string> adjacentLiveTabEntry(const std::vector<std::string>& ids,
                                                const std::string& current, bool forward);

// The neighbour a horizontal release at `velocity` px/s selects: a swipe to
// the left goes forward, to the right back; none when slower than 300 px/s,
// in guide mode, or past either end.
std::optional<std::string> liveTabSwipeTarget(const std::vector<std::string>& ids,
                                              const std::string& current, double velocity,
                                              LiveDisplayMode mode);

// How the phone pager reaches page `target` from `currentPage` (none: it
// has no position yet): not at all when within 0.001, animated over 200 ms
// to a neighbouring page, else by a jump (always with reduced motion).
enum class LivePagerMove { none, animate, jump };
LivePagerMove livePagerMove(std::optional<double> currentPage, int target, bool reducedMotion);

// The entry a settled pager page stands for: the page index when `page` lies
// within 0.001 of one inside the list, else none.
std::optional<int> livePagerSettledIndex(double page, int count);

// The grid's columns: 2 in the phone layout or under 480 px, 3 under
// 840 px, else 4.
int liveChannelGridColumns(double width, bool phoneLayout);

// Whether the tile at `row` ends a grid row of `columns` (it keeps the next
// arrow key).
inline bool liveGridTileEndsRow(int row, int columns) {
  return columns > 0 && (row + 1) % columns == 0;
}

// The active sources that sync now (fresh progress only): their main
// catalogue, their live channels.
struct LiveSyncWaiting {
  bool content = false;
  bool live = false;
  bool any() const { return content || live; }
  friend bool operator==(const LiveSyncWaiting&, const LiveSyncWaiting&) = default;
};
LiveSyncWaiting liveSyncWaitingOf(const std::vector<Source>& sources, DateTime now);
// The same over the sources cell's state (nothing waits without a value).
LiveSyncWaiting liveSyncWaitingOf(const state::AsyncValue<ProfileScopedList<Source>>& sources,
                                  DateTime now);

// The fixed French texts of the live sync waiting card.
struct LiveSyncWaitingTexts {
  std::string title;
  std::string body;
  std::vector<std::string> pills;  // the main catalogue's first
};
LiveSyncWaitingTexts liveSyncWaitingTexts(LiveSyncWaiting waiting);
// The card's pills for QML.
QStringList liveSyncWaitingPills(LiveSyncWaiting waiting);

// Where a category's feed reads its channels: an add-on category its own
// channels (no paging, no category id); one member its single page, keyed
// and played by its own id; several members the merged page keyed by the
// member ids sorted and joined with ",", also the id handed to playback.
struct LiveCategoryFeedSource {
  enum class Kind { addon, single, merged };
  Kind kind = Kind::single;
  std::string pageKey;
  std::optional<std::string> listCategoryId;
  friend bool operator==(const LiveCategoryFeedSource&, const LiveCategoryFeedSource&) = default;
};
LiveCategoryFeedSource liveCategoryFeedSource(const CategoryWithChannels& category);

// The favourites order a finished reorder sends: the live favourites in
// their new order, then the list's other favourites, placeholders
// ("coming_soon_…") last. `favoriteIds` holds the server favourite ids when
// every item has one; otherwise it is empty and `channelIds` is sent.
struct LiveFavoritesOrder {
  std::vector<std::string> channelIds;
  std::vector<std::string> favoriteIds;
  bool byFavoriteId() const {
    return !channelIds.empty() && favoriteIds.size() == channelIds.size();
  }
};
LiveFavoritesOrder liveFavoritesOrder(const std::vector<Channel>& liveOrder,
                                      const FavoritesList* list);

}  // namespace ombrix
