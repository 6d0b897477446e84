#include "app/kit/channel_cards_model.h"

#include <algorithm>
#include <string_view>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include "app/kit/content_actions.h"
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

namespace ombrix {

namespace {

ChannelCardStyle cardStyleOf(ChannelCardsModel::Style style) {
  switch (style) {
    case ChannelCardsModel::Style::Poster:
      return ChannelCardStyle::poster;
    case ChannelCardsModel::Style::Wide:
      return ChannelCardStyle::wide;
    case ChannelCardsModel::Style::Large:
      return ChannelCardStyle::large;
    case ChannelCardsModel::Style::Plain:
      break;
  }
  return ChannelCardStyle::plain;
}

// The keys whose entries differ between two sorted maps.
template <typename Map>
std::vector<std::string> changedKeys(const Map& a, const Map& b) {
  std::vector<std::string> out;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->first < j->first)) {
      out.push_back((i++)->first);
    } else if (i == a.end() || j->first < i->first) {
      out.push_back((j++)->first);
    } else {
      if (!(i->second == j->second)) out.push_back(i->first);
      ++i;
      ++j;
    }
  }
  return out;
}

std::vector<std::string> setDifference(const std::set<std::string>& a,
                                       const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

void addRowsOf(const std::unordered_map<std::string, std::vector<int>>& index,
               const std::string& key, std::vector<int>& rows) {
  if (auto it = index.find(key); it != index.end()) {
    rows.insert(rows.end(), it->second.begin(), it->second.end());
  }
}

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

}  // namespace

ChannelCardsModel::ChannelCardsModel(Style style, Services services, QObject* parent)
    : QAbstractListModel(parent),
      style_(style),
      cardStyle_(cardStyleOf(style)),
      services_(std::move(services)),
      tv_(PlatformUtils::isTVCached()) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    if (screen->devicePixelRatio() > 0) devicePixelRatio_ = screen->devicePixelRatio();
  }
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ChannelCardsModel::refreshAll);
  // A changed row may have a new label for its shown cards.
  connect(this, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) {
            if (!ChannelCardAccessibility::active()) return;
            for (int row = from.row(); row <= to.row(); ++row) {
              auto it = shown_.find(row);
              if (it == shown_.end()) continue;
              for (const QPointer<QQuickItem>& view : it->second.views) {
                if (view) accessibility_.labelChanged(view);
              }
            }
          });
  listenToCells();
}

ChannelCardsModel::~ChannelCardsModel() {
  *alive_ = false;
  for (auto& [row, card] : shown_) {
    for (const QPointer<QQuickItem>& view : card.views) {
      if (view) TvHomeFocusTracker::unregister(view);
    }
  }
}

void ChannelCardsModel::listenToCells() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  subscriptions_.push_back(c->listen(watchHistoryMapProvider, [this](const HistoryMap& next) {
    onHistoryChanged(next, historyById_, rowsById_);
  }));
  subscriptions_.push_back(c->listen(watchHistoryTmdbMapProvider, [this](const HistoryMap& next) {
    onHistoryChanged(next, historyByTmdbKey_, rowsByTmdbKey_);
  }));
  subscriptions_.push_back(
      c->listen(watchedCardIdentitiesStateProvider,
                [this](const state::AsyncValue<WatchedCardIdentityKeys>& next) {
                  // The last known keys stay while they reload or after a failed reload.
                  if (next.hasValue()) onIdentitiesChanged(*next.valueOrNull());
                }));
  subscriptions_.push_back(c->listen(hasMultipleSourcesProvider, [this](bool next) {
    multipleSources_ = next;
    refreshAll();
  }));
  subscriptions_.push_back(
      c->listen(sourceNameMapProvider, [this](const std::map<std::string, std::string>& next) {
        sourceNames_ = next;
        refreshAll();
      }));
  historyById_ = c->read(watchHistoryMapProvider);
  historyByTmdbKey_ = c->read(watchHistoryTmdbMapProvider);
  const state::AsyncValue<WatchedCardIdentityKeys> keys =
      c->read(watchedCardIdentitiesStateProvider);
  if (keys.hasValue()) identities_ = *keys.valueOrNull();
  multipleSources_ = c->read(hasMultipleSourcesProvider);
  sourceNames_ = c->read(sourceNameMapProvider);
}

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
  std::vector<bool> settled(next.size(), false);
  {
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
  }

  size_t steps = 0;
  for (size_t r = 0; r < held; ++r)
    if (target[r] < 0 && (r == 0 || target[r - 1] >= 0)) ++steps;
  for (const int t : order)
    if (!settled[static_cast<size_t>(t)]) ++steps;
  for (size_t i = 0; i < next.size(); ++i)
    if (!wasHeld[i] && (i == 0 || wasHeld[i - 1])) ++steps;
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

ChannelCardItemState ChannelCardsModel::itemState(int row) const {
  const Channel& c = channels_[static_cast<size_t>(row)];
  ChannelCardItemState s;
  if (!c.isLive()) {
    if (auto it = historyById_.find(c.id); it != historyById_.end()) s.historyById = it->second;
    if (const std::string key = channelCardTmdbKey(c); !key.empty()) {
      if (auto it = historyByTmdbKey_.find(key); it != historyByTmdbKey_.end()) {
        s.historyByTmdbKey = it->second;
      }
    }
    s.watchedIdentity = identities_.contains(c);
  }
  if (auto it = downloads_.find(c.id); it != downloads_.end()) s.download = it->second;
  s.multipleSources = multipleSources_;
  if (multipleSources_) {
    if (auto it = sourceNames_.find(c.sourceId); it != sourceNames_.end()) {
      s.sourceName = it->second;
    }
  }
  if (c.isComingSoon() && c.tmdbId) {
    s.favorite = favoriteKeys_.contains(std::to_string(*c.tmdbId) + ":" + c.type) ||
                 favoriteTmdbIds_.contains(*c.tmdbId);
  }
  return s;
}

ChannelCardMarks ChannelCardsModel::computeMarks(int row) const {
  return channelCardMarks(channels_[static_cast<size_t>(row)], itemState(row), cardStyle_,
                          clock().now(), AppLocalizations::instance());
}

const ChannelCardMarks& ChannelCardsModel::marks(int row) const {
  std::optional<ChannelCardMarks>& held = marks_[static_cast<size_t>(row)];
  if (!held) held = computeMarks(row);
  return *held;
}

void ChannelCardsModel::refreshRow(int row) {
  if (row < 0 || row >= count()) return;
  std::optional<ChannelCardMarks>& held = marks_[static_cast<size_t>(row)];
  if (!held) return;  // computed when first read
  ChannelCardMarks next = computeMarks(row);
  if (next == *held) return;
  held = std::move(next);
  emit dataChanged(index(row), index(row));
}

void ChannelCardsModel::refreshRows(const std::vector<int>& rows) {
  for (const int row : rows) refreshRow(row);
}

void ChannelCardsModel::refreshAll() {
  for (int row = 0; row < count(); ++row) refreshRow(row);
}

void ChannelCardsModel::onHistoryChanged(
    const HistoryMap& next, HistoryMap& held,
    const std::unordered_map<std::string, std::vector<int>>& index) {
  std::vector<int> rows;
  for (const std::string& key : changedKeys(held, next)) addRowsOf(index, key, rows);
  held = next;
  refreshRows(rows);
}

void ChannelCardsModel::onIdentitiesChanged(const WatchedCardIdentityKeys& next) {
  std::vector<int> rows;
  for (const std::string& key : setDifference(identities_.ids, next.ids)) {
    addRowsOf(rowsById_, key, rows);
  }
  for (const std::string& key : setDifference(identities_.tmdbKeys, next.tmdbKeys)) {
    addRowsOf(rowsByTmdbKey_, key, rows);
  }
  for (const std::string& key : setDifference(identities_.sourceKeys, next.sourceKeys)) {
    addRowsOf(rowsBySourceKey_, key, rows);
  }
  identities_ = next;
  refreshRows(rows);
}

void ChannelCardsModel::onFavoritesChanged() {
  favoriteKeys_.clear();
  favoriteTmdbIds_.clear();
  if (comingSoonRows_.empty() || !services_.container) return;
  // Favourites not loaded (or failed) count as none.
  const auto list = services_.container->read(favoritesListProvider);
  if (const auto& value = list.valueOrNull()) {
    for (const VirtualFavorite& f : value->virtualFavorites) {
      favoriteKeys_.insert(std::to_string(f.tmdbId) + ":" + f.type);
    }
    for (const Channel& c : value->channels) {
      if (c.tmdbId) favoriteTmdbIds_.insert(*c.tmdbId);
    }
  }
  refreshRows(comingSoonRows_);
}

int ChannelCardsModel::shownCards() const { return static_cast<int>(shown_.size()); }

void ChannelCardsModel::cardShown(int row, QQuickItem* card) {
  if (row < 0 || row >= count()) return;
  shown_[row].views.emplace_back(card);
  accessibility_.cardShown(card);
  if (card && card->window()) {
    if (const QScreen* screen = card->window()->screen()) {
      const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1;
      if (ratio != devicePixelRatio_) {
        devicePixelRatio_ = ratio;
        emit devicePixelRatioChanged();
      }
    }
  }
  watchDownloads();
  updateClock();
}

// One subscription for the whole list, from its first shown card on.
void ChannelCardsModel::watchDownloads() {
  if (downloadsSubscription_.isActive() || !services_.container) return;
  downloadsSubscription_ = services_.container->listen(
      downloadItemsByChannelProvider,
      [this](const std::map<std::string, DownloadItem>& next) { onDownloadsChanged(next); }, true);
}

void ChannelCardsModel::onDownloadsChanged(const std::map<std::string, DownloadItem>& next) {
  std::vector<int> rows;
  for (const std::string& id : changedKeys(downloads_, next)) addRowsOf(rowsById_, id, rows);
  downloads_ = next;
  refreshRows(rows);
}

std::vector<QQuickItem*> ChannelCardsModel::shownViews() const {
  std::vector<QQuickItem*> views;
  for (const auto& [row, card] : shown_) {
    for (const QPointer<QQuickItem>& view : card.views) {
      if (view) views.push_back(view);
    }
  }
  return views;
}

void ChannelCardsModel::cardHidden(int row, QQuickItem* card) {
  auto it = shown_.find(row);
  if (it == shown_.end()) return;
  auto& views = it->second.views;
  const auto before = views.size();
  std::erase_if(views, [card](const QPointer<QQuickItem>& v) { return !v || v == card; });
  if (views.size() == before) return;  // a view of an earlier list
  if (card) TvHomeFocusTracker::unregister(card);
  pausedViews_.erase(card);
  if (views.empty()) {
    shown_.erase(it);
    hold_.cancelFor(row);
  }
  updateClock();
}

void ChannelCardsModel::cardTicking(QQuickItem* card, bool ticking) {
  if (!card) return;
  const bool wasRunning = clockRunning();
  if (ticking) {
    if (pausedViews_.erase(card) == 0) return;
  } else if (!pausedViews_.insert(card).second) {
    return;
  }
  updateClock();
  // Back on its page, a card catches up at once.
  if (!wasRunning && clockRunning()) tick();
}

void ChannelCardsModel::setColumns(int columns) {
  if (columns_ == columns) return;
  columns_ = columns;
  emit columnsChanged();
}

bool ChannelCardsModel::rowEnd(int row) const {
  if (row == count() - 1) return !trailingCard_;
  return columns_ > 0 && (row + 1) % columns_ == 0;
}

void ChannelCardsModel::setTickersEnabled(bool enabled) {
  if (tickersEnabled_ == enabled) return;
  tickersEnabled_ = enabled;
  emit tickersEnabledChanged();
  // Back on an active page the clock catches up at once.
  if (enabled) tick();
  updateClock();
}

void ChannelCardsModel::updateClock() {
  bool wanted = false;
  if (tickersEnabled_) {
    for (const int row : scheduleRows_) {
      const auto it = shown_.find(row);
      if (it == shown_.end()) continue;
      for (const QPointer<QQuickItem>& view : it->second.views) {
        wanted = wanted || (view && !pausedViews_.contains(view.data()));
      }
    }
  }
  if (!wanted) {
    clockTimer_.reset();
    return;
  }
  if (!clockTimer_)
    clockTimer_ = clock().schedule(
        kClockPeriod, [this] { tick(); }, true);
}

void ChannelCardsModel::tick() {
  for (const int row : scheduleRows_) {
    if (shown_.contains(row)) {
      refreshRow(row);
    } else {
      marks_[static_cast<size_t>(row)].reset();
    }
  }
}

void ChannelCardsModel::activate(int row) {
  if (row < 0 || row >= count() || !services_.activate) return;
  services_.activate(row, channels_[static_cast<size_t>(row)]);
}

void ChannelCardsModel::openQuickActions(int row) {
  if (row < 0 || row >= count()) return;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  if (channel.isComingSoon()) return;
  if (services_.quickActions) {
    services_.quickActions(channel);
    return;
  }
  detach(showQuickActionsThenReplay(channel, alive_), "cards");
}

void ChannelCardsModel::toggleFavorite(int row) {
  if (row < 0 || row >= count() || !services_.container) return;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  if (!channel.isComingSoon() || !channel.tmdbId) return;
  auto notifier = favoriteIdsNotifier(*services_.container);
  detach(
      [](std::shared_ptr<FavoriteIdsNotifier> n, int64_t tmdbId,
         std::string type) -> QCoro::Task<void> {
        // A failed toggle leaves the heart as the favourites list says.
        try {
          co_await n->toggleTmdb(tmdbId, std::move(type));
        } catch (...) {
        }
      }(std::move(notifier), *channel.tmdbId, channel.type),
      "cards");
}

bool ChannelCardsModel::keyPressed(int row, int qtKey, int modifiers, bool isRepeat) {
  const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  const int previousKey = rtl ? Qt::Key_Right : Qt::Key_Left;
  const int nextKey = rtl ? Qt::Key_Left : Qt::Key_Right;
  const bool firstOfRow = columns_ > 0 ? row % columns_ == 0 : row == 0;
  const bool firstRow = columns_ <= 0 || row < columns_;
  if (qtKey == Qt::Key_Up && !isRepeat && firstRow && services_.navigateUp) {
    services_.navigateUp();
    return true;
  }
  if (qtKey == previousKey && !isRepeat && firstOfRow && services_.navigatePrevious) {
    services_.navigatePrevious();
    return true;
  }
  if (qtKey == nextKey && rowEnd(row)) return true;
  if (tv_ && isCardSelectKey(qtKey)) {
    if (!isRepeat) hold_.press(clock(), row, qtKey, [this](int held) { openQuickActions(held); });
    return true;
  }
  if (isRepeat) return false;
  if (!tv_ && (isCardSelectKey(qtKey) || qtKey == Qt::Key_Space)) {
    activate(row);
    return true;
  }
  const bool shiftF10 = qtKey == Qt::Key_F10 && (modifiers & Qt::ShiftModifier) != 0;
  if (qtKey == Qt::Key_Menu || shiftF10) {
    openQuickActions(row);
    return true;
  }
  return false;
}

bool ChannelCardsModel::keyReleased(int row, int qtKey, bool isRepeat) {
  if (!tv_ || !isCardSelectKey(qtKey)) return false;
  if (!isRepeat && hold_.release(row, qtKey)) activate(row);
  return true;
}

void ChannelCardsModel::tapped(int row) { activate(row); }

void ChannelCardsModel::secondaryClicked(int row) {
  if (!tv_) openQuickActions(row);
}

void ChannelCardsModel::focusGained(int row, QQuickItem* card) {
  if (!services_.focusRowId.empty()) {
    TvRowFocusMemory::remember(services_.focusRowId, row);
    if (card) TvHomeFocusTracker::registerCard(card, services_.focusRowId, row);
  }
  if (card) centerTvFocusedElement(card, tv_);
  emit cardFocused(row, card);
}

void ChannelCardsModel::focusLost(int row, QQuickItem* card) {
  hold_.cancelFor(row);
  emit cardFocusLost(row, card);
}

int ChannelCardsModel::rememberedIndex() const {
  if (services_.focusRowId.empty()) return -1;
  return TvRowFocusMemory::indexOf(services_.focusRowId).value_or(-1);
}

QVariantMap ChannelCardsModel::cardSize(qreal cardScale, qreal windowWidth,
                                        qreal windowHeight) const {
  ResponsiveContext c;
  c.width = windowWidth;
  c.height = windowHeight;
  c.cardScale = cardScale;
  c.isTv = tv_;
  std::optional<HomeCardStyle> style;
  if (style_ == Style::Poster) style = HomeCardStyle::poster;
  if (style_ == Style::Wide) style = HomeCardStyle::wide;
  if (style_ == Style::Large) style = HomeCardStyle::large;
  const HomeCardDimensions d = HomeCardDimensions::of(c, style);
  return {{"width", d.width}, {"rowHeight", d.rowHeight}, {"imageHeight", d.imageHeight}};
}

int ChannelCardsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ChannelCardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  return channelCardRoleData(marks(index.row()), role);
}

QHash<int, QByteArray> ChannelCardsModel::roleNames() const { return channelCardRoleNames(); }

}  // namespace ombrix
