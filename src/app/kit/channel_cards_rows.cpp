#include "app/kit/channel_cards_model.h"

#include <algorithm>
#include <string_view>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include "app/kit/catchup_programs_sheet.h"
#include "app/kit/content_quick_actions_model.h"
#include "app/kit/responsive.h"
#include "base/async/async.h"
#include "models/content_identity.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/focus_utilities.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

// The rows of the channel cards: a new list applied as the fewest keyed
// changes (removals, moves, insertions) the views can follow, and the
// indexes the rows are found by.
namespace ombrix {

namespace {

std::string sourceKeyOf(const Channel& channel) {
  if (channel.sourceId.empty()) return {};
  const std::optional<std::string> ref = channelSourceLocalRef(channel);
  return ref ? channel.sourceId + ":" + *ref : std::string();
}

// The addresses of `channels`, for the readers that take a list of them.
std::vector<const Channel*> addressesOf(const std::vector<Channel>& channels) {
  std::vector<const Channel*> items;
  items.reserve(channels.size());
  for (const Channel& c : channels) items.push_back(&c);
  return items;
}

// Copies of the channels at `items`.
std::vector<Channel> copiesOf(const std::vector<const Channel*>& items) {
  std::vector<Channel> all;
  all.reserve(items.size());
  for (const Channel* c : items) all.push_back(*c);
  return all;
}

// Moves the element at `from` to `to`, the ones between shifting by one.
template <typename List>
void moveElement(List& list, int from, int to) {
  const auto f = list.begin() + from;
  if (from < to) {
    std::rotate(f, f + 1, list.begin() + to + 1);
  } else {
    std::rotate(list.begin() + to, f, f + 1);
  }
}

// The targets (new rows, below `rows`) of a longest increasing run of
// `order`: the kept rows that can stay where they are.
std::vector<bool> longestIncreasingRun(const std::vector<int>& order, size_t rows) {
  std::vector<bool> settled(rows, false);
  std::vector<int> tails;  // index into `order` of each run length's smallest tail
  std::vector<int> before(order.size(), -1);
  for (size_t i = 0; i < order.size(); ++i) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), order[i],
                                     [&](int k, int value) { return order[k] < value; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(static_cast<int>(i));
    } else {
      *at = static_cast<int>(i);
    }
  }
  for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[static_cast<size_t>(k)])
    settled[static_cast<size_t>(order[static_cast<size_t>(k)])] = true;
  return settled;
}

// The model changes a keyed update takes: a removal per run of gone rows,
// a move per kept row out of the run, an insertion per run of new rows.
size_t keyedChangeSteps(const std::vector<int>& target, const std::vector<int>& order,
                        const std::vector<bool>& settled, const std::vector<bool>& wasHeld) {
  size_t steps = 0;
  for (size_t r = 0; r < target.size(); ++r)
    if (target[r] < 0 && (r == 0 || target[r - 1] >= 0)) ++steps;
  for (const int t : order)
    if (!settled[static_cast<size_t>(t)]) ++steps;
  for (size_t i = 0; i < wasHeld.size(); ++i)
    if (!wasHeld[i] && (i == 0 || wasHeld[i - 1])) ++steps;
  return steps;
}

}  // namespace

void ChannelCardsModel::setChannels(std::vector<Channel> channels) {
  beginResetModel();
  channels_ = std::move(channels);
  // Room for the pages a paged list appends next, so that an append moves
  // only its own items, never the rows already held.
  if (!channels_.empty())
    channels_.reserve(channels_.size() + std::max(channels_.size() / 2, kAppendHeadroom));
  marks_.assign(channels_.size(), std::nullopt);
  shown_.clear();
  hold_.reset();
  favoritesSubscription_ = {};
  favoritesWatched_ = false;
  rebuildIndexes();
  endResetModel();
  emit countChanged();
  onFavoritesChanged();
  updateClock();
}

void ChannelCardsModel::updateChannel(int row, Channel channel) {
  if (row < 0 || row >= count()) return;
  channels_[static_cast<size_t>(row)] = std::move(channel);
  marks_[static_cast<size_t>(row)].reset();
  emit dataChanged(index(row), index(row));
}

bool ChannelCardsModel::updateChannels(std::vector<Channel>&& channels) {
  const size_t held = channels_.size();
  bool prefix = channels.size() >= held;
  for (size_t i = 0; prefix && i < held; ++i) prefix = channels[i].id == channels_[i].id;
  if (!prefix || held == 0) {
    setChannels(std::move(channels));
    return held == 0 && !channels_.empty();
  }
  if (channels.size() == held) return true;
  beginInsertRows({}, static_cast<int>(held), static_cast<int>(channels.size()) - 1);
  channels_.insert(channels_.end(),
                   std::make_move_iterator(channels.begin() + static_cast<std::ptrdiff_t>(held)),
                   std::make_move_iterator(channels.end()));
  appendRows(held);
  return true;
}

bool ChannelCardsModel::updateChannels(const std::vector<Channel>& channels) {
  return updateChannelsFrom(addressesOf(channels));
}

bool ChannelCardsModel::updateChannels(const std::vector<ChannelRef>& channels) {
  std::vector<const Channel*> items;
  items.reserve(channels.size());
  for (const ChannelRef& c : channels) {
    if (c) items.push_back(c.get());
  }
  return updateChannelsFrom(items);
}

bool ChannelCardsModel::updateChannelsFrom(const std::vector<const Channel*>& channels) {
  const size_t held = channels_.size();
  bool prefix = channels.size() >= held;
  for (size_t i = 0; prefix && i < held; ++i) prefix = channels[i]->id == channels_[i].id;
  if (!prefix || held == 0) {
    setChannels(copiesOf(channels));
    return held == 0 && !channels_.empty();
  }
  if (channels.size() == held) return true;
  beginInsertRows({}, static_cast<int>(held), static_cast<int>(channels.size()) - 1);
  for (size_t i = held; i < channels.size(); ++i) channels_.push_back(*channels[i]);
  appendRows(held);
  return true;
}

bool ChannelCardsModel::applyChannels(const std::vector<Channel>& channels) {
  return applyChannels(addressesOf(channels));
}

bool ChannelCardsModel::applyChannels(const std::vector<const Channel*>& next) {
  const size_t held = channels_.size();
  size_t prefix = 0;
  while (prefix < held && prefix < next.size() && next[prefix]->id == channels_[prefix].id)
    ++prefix;
  if (prefix == held) {
    // Also the first items of an empty list: inserted rather than reset, so
    // that the views make their cards once, when they next lay out.
    if (next.size() > held) {
      if (held == 0) channels_.reserve(next.size() + std::max(next.size() / 2, kAppendHeadroom));
      beginInsertRows({}, static_cast<int>(held), static_cast<int>(next.size()) - 1);
      for (size_t i = held; i < next.size(); ++i) channels_.push_back(*next[i]);
      appendRows(held);
    }
    return true;
  }

  // The new row of each held one (-1: gone) and which new rows were held.
  std::vector<int> target(held, -1);
  std::vector<bool> wasHeld(next.size(), false);
  size_t kept = 0;
  bool unique = rowsById_.size() == held;
  if (unique && held > 0) {
    std::unordered_map<std::string_view, int> nextRows;
    nextRows.reserve(next.size());
    for (size_t i = 0; unique && i < next.size(); ++i)
      unique = nextRows.emplace(next[i]->id, static_cast<int>(i)).second;
    for (size_t r = 0; unique && r < held; ++r) {
      if (auto it = nextRows.find(channels_[r].id); it != nextRows.end()) {
        target[r] = it->second;
        wasHeld[static_cast<size_t>(it->second)] = true;
        ++kept;
      }
    }
  }

  // The kept rows that stay in place: a longest increasing run of targets.
  std::vector<int> order;  // the kept rows' targets in held order
  order.reserve(kept);
  for (const int t : target)
    if (t >= 0) order.push_back(t);
  std::vector<bool> settled = longestIncreasingRun(order, next.size());
  const size_t steps = keyedChangeSteps(target, order, settled, wasHeld);
  if (!unique || kept == 0 || steps > kMaxKeyedChanges) {
    setChannels(copiesOf(next));
    return false;
  }

  // Removes, last run first, so that the earlier rows keep their numbers.
  for (int r = static_cast<int>(held) - 1; r >= 0;) {
    if (target[static_cast<size_t>(r)] >= 0) {
      --r;
      continue;
    }
    const int last = r;
    while (r >= 0 && target[static_cast<size_t>(r)] < 0) --r;
    removeHeldRows(r + 1, last);
  }
  // Moves: each kept row out of the run goes right after the placed row
  // that precedes it in the new list, in the new list's order.
  for (size_t t = 0; t < next.size(); ++t) {
    if (!wasHeld[t] || settled[t]) continue;
    const auto value = static_cast<int>(t);
    const int from = static_cast<int>(std::find(order.begin(), order.end(), value) - order.begin());
    int after = -1;  // the placed predecessor's row
    for (size_t i = 0; i < order.size(); ++i)
      if (settled[static_cast<size_t>(order[i])] && order[i] < value) after = static_cast<int>(i);
    const int to = after < 0 ? 0 : (from < after ? after : after + 1);
    if (to != from) {
      moveHeldRow(from, to);
      moveElement(order, from, to);
    }
    settled[t] = true;
  }
  // Inserts, first run first: the rows before each run are already in place.
  for (size_t i = 0; i < next.size();) {
    if (wasHeld[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < next.size() && !wasHeld[end]) ++end;
    insertRows(static_cast<int>(i), next, i, end);
    i = end;
  }

  rebuildIndexes();
  if (count() != static_cast<int>(held)) emit countChanged();
  onFavoritesChanged();
  updateClock();
  return true;
}

void ChannelCardsModel::removeHeldRows(int first, int last) {
  beginRemoveRows({}, first, last);
  const int n = last - first + 1;
  remapRows([&](int row) { return row < first ? row : row > last ? row - n : -1; });
  channels_.erase(channels_.begin() + first, channels_.begin() + last + 1);
  marks_.erase(marks_.begin() + first, marks_.begin() + last + 1);
  endRemoveRows();
}

void ChannelCardsModel::moveHeldRow(int from, int to) {
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  remapRows([&](int row) {
    if (row == from) return to;
    if (from < to && row > from && row <= to) return row - 1;
    if (to < from && row >= to && row < from) return row + 1;
    return row;
  });
  moveElement(channels_, from, to);
  moveElement(marks_, from, to);
  endMoveRows();
}

void ChannelCardsModel::insertRows(int at, const std::vector<const Channel*>& items, size_t from,
                                   size_t end) {
  const auto n = static_cast<int>(end - from);
  beginInsertRows({}, at, at + n - 1);
  remapRows([&](int row) { return row < at ? row : row + n; });
  std::vector<Channel> copies;
  copies.reserve(end - from);
  for (size_t i = from; i < end; ++i) copies.push_back(*items[i]);
  channels_.insert(channels_.begin() + at, std::make_move_iterator(copies.begin()),
                   std::make_move_iterator(copies.end()));
  marks_.insert(marks_.begin() + at, end - from, std::nullopt);
  endInsertRows();
}

void ChannelCardsModel::remapRows(const std::function<int(int)>& to) {
  std::map<int, ShownCard> shown;
  for (auto& [row, card] : shown_) {
    if (const int next = to(row); next >= 0) {
      shown.emplace(next, std::move(card));
      continue;
    }
    // The row goes: its views are left to end with the list's change.
    for (const QPointer<QQuickItem>& view : card.views) {
      if (view) TvHomeFocusTracker::unregister(view);
    }
  }
  shown_ = std::move(shown);
  if (const int held = hold_.row(); held >= 0) hold_.follow(to(held));
  if (!services_.focusRowId.empty()) {
    if (const std::optional<int> focused = TvRowFocusMemory::indexOf(services_.focusRowId)) {
      if (const int next = to(*focused); next >= 0 && next != *focused)
        TvRowFocusMemory::remember(services_.focusRowId, next);
    }
  }
}

// After rows past `held` joined `channels_`, inside the insertion.
void ChannelCardsModel::appendRows(size_t held) {
  marks_.resize(channels_.size());
  indexRows(static_cast<int>(held));
  endInsertRows();
  emit countChanged();
  onFavoritesChanged();
  updateClock();
}

void ChannelCardsModel::rebuildIndexes() {
  rowsById_.clear();
  rowsByTmdbKey_.clear();
  rowsBySourceKey_.clear();
  scheduleRows_.clear();
  comingSoonRows_.clear();
  indexRows(0);
}

void ChannelCardsModel::indexRows(int from) {
  for (int row = from; row < count(); ++row) {
    const Channel& c = channels_[static_cast<size_t>(row)];
    rowsById_[c.id].push_back(row);
    if (std::string key = channelCardTmdbKey(c); !key.empty()) rowsByTmdbKey_[key].push_back(row);
    if (std::string key = sourceKeyOf(c); !key.empty()) rowsBySourceKey_[key].push_back(row);
    if (c.isLive() && c.epg && (c.epg->currentProgram || !c.epg->futurePrograms.empty())) {
      scheduleRows_.push_back(row);
    }
    if (c.isComingSoon() && c.tmdbId) comingSoonRows_.push_back(row);
  }
  // Favourites matter only to coming-soon titles: their cell is read only then.
  if (!favoritesWatched_ && !comingSoonRows_.empty() && services_.container) {
    favoritesWatched_ = true;
    favoritesSubscription_ = services_.container->listen(
        favoritesListProvider,
        [this](const state::AsyncValue<FavoritesList>&) { onFavoritesChanged(); });
  }
}

}  // namespace ombrix
