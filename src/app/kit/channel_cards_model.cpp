/*
 * Holds the poster marks of a list's channels and hands them to QML through the model roles. Marks
 * are computed when a row is first read and kept per row. When a shared cell changes, the new
 * value is compared with the held copy, the changed keys are turned into rows through the key
 * indexes, and those rows are recomputed, with a dataChanged signal only where the marks differ.
 * Cards report when they are shown, hidden or paused, which decides whether the programme clock
 * runs and when downloads are first listened to. Key, tap and focus calls from the cards go to the
 * injected services.
 */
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
      // Leaves the switch for the return below, which also covers a value outside the enumeration.
      break;
  }
  return ChannelCardStyle::plain;
}

// The keys whose entries differ between two sorted maps.
template <typename Map>
std::vector<std::string> changedKeys(const Map& a, const Map& b) {
  // Walks both maps side by side, always taking the smaller key, so it needs both sorted the same
  // way. For {x:1, y:2} and {y:3, z:1} it gives x (only in the first), y (values differ) and z
  // (only in the second).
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

// The keys in exactly one of the two sets: {a, b} and {b, c} give a and c. The sorted order of
// std::set is what the algorithm requires.
std::vector<std::string> setDifference(const std::set<std::string>& a,
                                       const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// A key can belong to several rows, or to none, in which case nothing is added. Rows are appended
// without removing duplicates, so a row reached through two keys is simply refreshed twice.
void addRowsOf(const std::unordered_map<std::string, std::vector<int>>& index,
               const std::string& key, std::vector<int>& rows) {
  if (auto it = index.find(key); it != index.end()) {
    rows.insert(rows.end(), it->second.begin(), it->second.end());
  }
}

}  // namespace

ChannelCardsModel::ChannelCardsModel(Style style, Services services, QObject* parent)
    : QAbstractListModel(parent),
      style_(style),
      cardStyle_(cardStyleOf(style)),
      services_(std::move(services)),
      tv_(PlatformUtils::isTVCached()) {
  // A starting value from the primary screen, until cardShown() reads the ratio of the window a
  // card is really in.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    if (screen->devicePixelRatio() > 0) devicePixelRatio_ = screen->devicePixelRatio();
  }
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ChannelCardsModel::refreshAll);
  // A changed row may have a new label for its shown cards.
  connect(this, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) {
            // The label is not part of the marks, so a changed row has to announce it separately;
            // without an active assistive technology that work is skipped.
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

// The flag cleared first is the one openQuickActions() shares with its task, which can outlive the
// model. Cards still alive are then taken off the focus tracker; a destroyed one has left a null
// QPointer and is passed over.
ChannelCardsModel::~ChannelCardsModel() {
  *alive_ = false;
  for (auto& [row, card] : shown_) {
    for (const QPointer<QQuickItem>& view : card.views) {
      if (view) TvHomeFocusTracker::unregister(view);
    }
  }
}

// Without a container nothing is subscribed or read, and the held copies keep their initial
// values.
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
  // This flag and the source names below have no index from key to rows, so a change goes through
  // the whole list; refreshRow() still signals only the rows whose marks differ.
  subscriptions_.push_back(c->listen(hasMultipleSourcesProvider, [this](bool next) {
    multipleSources_ = next;
    refreshAll();
  }));
  subscriptions_.push_back(
      c->listen(sourceNameMapProvider, [this](const std::map<std::string, std::string>& next) {
        sourceNames_ = next;
        refreshAll();
      }));
  // The held copies are the baseline for later comparisons. Left empty, the first change would
  // report every key of the new map as changed.
  historyById_ = c->read(watchHistoryMapProvider);
  historyByTmdbKey_ = c->read(watchHistoryTmdbMapProvider);
  const state::AsyncValue<WatchedCardIdentityKeys> keys =
      c->read(watchedCardIdentitiesStateProvider);
  if (keys.hasValue()) identities_ = *keys.valueOrNull();
  multipleSources_ = c->read(hasMultipleSourcesProvider);
  sourceNames_ = c->read(sourceNameMapProvider);
}

// The row must be in range; callers check it. The result is a copy, so the marks are computed from
// one consistent picture of the held cells.
ChannelCardItemState ChannelCardsModel::itemState(int row) const {
  const Channel& c = channels_[static_cast<size_t>(row)];
  ChannelCardItemState s;
  // Live channels carry no watch history and no watched mark, so those lookups are left out for
  // them.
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
  // The name is looked up only with several sources; otherwise sourceName stays empty.
  if (multipleSources_) {
    if (auto it = sourceNames_.find(c.sourceId); it != sourceNames_.end()) {
      s.sourceName = it->second;
    }
  }
  if (c.isComingSoon() && c.tmdbId) {
    // Either match is enough: the id with its type, as in "603:movie", among the virtual
    // favourites, or the bare id among the favourite channels, where the type is not compared.
    s.favorite = favoriteKeys_.contains(std::to_string(*c.tmdbId) + ":" + c.type) ||
                 favoriteTmdbIds_.contains(*c.tmdbId);
  }
  return s;
}

ChannelCardMarks ChannelCardsModel::computeMarks(int row) const {
  return channelCardMarks(channels_[static_cast<size_t>(row)], itemState(row), cardStyle_,
                          clock().now(), AppLocalizations::instance());
}

// Fills the cache from a const method, so the first role read of a row pays for all its marks and
// later reads reuse them. The reference points into the cache, and tick() may empty that entry, so
// it should not be kept across calls.
const ChannelCardMarks& ChannelCardsModel::marks(int row) const {
  std::optional<ChannelCardMarks>& held = marks_[static_cast<size_t>(row)];
  if (!held) held = computeMarks(row);
  return *held;
}

void ChannelCardsModel::refreshRow(int row) {
  if (row < 0 || row >= count()) return;
  std::optional<ChannelCardMarks>& held = marks_[static_cast<size_t>(row)];
  // Nothing is lost by returning here: the first read will use the state held by then.
  if (!held) return;  // computed when first read
  ChannelCardMarks next = computeMarks(row);
  // Equal marks send no signal, which keeps a refresh of the whole list from making every card
  // update its bindings.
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

// Serves both history maps: `held` and `index` must be the pair for the same kind of key. The
// comparison has to come before `held` is overwritten, and the overwrite before the refresh,
// because computeMarks() reads the held map.
void ChannelCardsModel::onHistoryChanged(
    const HistoryMap& next, HistoryMap& held,
    const std::unordered_map<std::string, std::vector<int>>& index) {
  std::vector<int> rows;
  for (const std::string& key : changedKeys(held, next)) addRowsOf(index, key, rows);
  held = next;
  refreshRows(rows);
}

// Each of the three key sets has its own index to rows. As with the history, the held keys are
// replaced after the comparison and before the refresh.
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

// Rebuilds both lookup sets from nothing, so a removed favourite disappears as well. Only
// coming-soon rows read them, so a list without such rows stops after clearing.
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
  // A row may have more than one view at a time, so each is added to the row's list instead of
  // replacing the last.
  shown_[row].views.emplace_back(card);
  accessibility_.cardShown(card);
  if (card && card->window()) {
    if (const QScreen* screen = card->window()->screen()) {
      const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1;
      // The model keeps one ratio for all its cards: that of the window in which a card was last
      // shown.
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
  // Called for every shown card; an active subscription makes it return at once. Hiding the cards
  // does not end the subscription.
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
  // Also sweeps out views that were destroyed without being reported as hidden.
  std::erase_if(views, [card](const QPointer<QQuickItem>& v) { return !v || v == card; });
  if (views.size() == before) return;  // a view of an earlier list
  if (card) TvHomeFocusTracker::unregister(card);
  // Paused cards are known by their address; an entry left behind could make a later card at the
  // same address count as paused.
  pausedViews_.erase(card);
  if (views.empty()) {
    shown_.erase(it);
    // With its last view gone the row can no longer receive the key release, so a pending hold is
    // dropped.
    hold_.cancelFor(row);
  }
  updateClock();
}

void ChannelCardsModel::cardTicking(QQuickItem* card, bool ticking) {
  if (!card) return;
  // Read before the paused set changes, so that the step below can tell a clock that has just
  // started from one already running. Cards count as ticking until they report otherwise, and a
  // repeated report returns early.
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

// The last card is judged first and only by whether a trailing card follows it. For the others, 5
// columns make rows 4, 9 and 14 ends, since (4 + 1) % 5 is 0; without columns no other row is an
// end.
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

// The clock is wanted while tickers are enabled and at least one row with a schedule has a living,
// unpaused view. It must be called after each change to one of these.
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
  // A timer already running is kept, so showing more cards while scrolling does not keep pushing
  // back the next tick.
  if (!clockTimer_)
    clockTimer_ = clock().schedule(
        kClockPeriod, [this] { tick(); }, true);
}

void ChannelCardsModel::tick() {
  for (const int row : scheduleRows_) {
    if (shown_.contains(row)) {
      refreshRow(row);
    } else {
      // A row off screen is not recomputed on each tick; its marks are dropped, so its next read
      // computes them for the time it is shown.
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
  // A handler given by the owner replaces the built-in quick actions entirely.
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
  // The coroutine takes its values as parameters, not captures: parameters are copied into its
  // frame and survive suspension, whereas captures would go with the temporary lambda. It
  // therefore touches neither the model nor the channel once this call returns.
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

// Returns true when the key is used up. The order of the checks matters: the row's end and the TV
// hold deal with repeats themselves, before repeats are turned away for everything after them.
bool ChannelCardsModel::keyPressed(int row, int qtKey, int modifiers, bool isRepeat) {
  const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  const int previousKey = rtl ? Qt::Key_Right : Qt::Key_Left;
  const int nextKey = rtl ? Qt::Key_Left : Qt::Key_Right;
  // With 5 columns, rows 0, 5 and 10 start a line and rows 0 to 4 are the top one. Without columns
  // the list is a single line: only row 0 starts it, and every row counts as top.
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
  // Swallowed even on repeat, so holding the key stops at the end of the line and does not carry
  // focus elsewhere.
  if (qtKey == nextKey && rowEnd(row)) return true;
  if (tv_ && isCardSelectKey(qtKey)) {
    // On TV a press only starts the hold, which opens the quick actions if it completes; a short
    // press activates in keyReleased(). Repeats are consumed without starting it again.
    if (!isRepeat) hold_.press(clock(), row, qtKey, [this](int held) { openQuickActions(held); });
    return true;
  }
  // From here on a held key acts once, on its first press.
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
  // Auto-repeat also sends releases; those are consumed without ending the hold. The row is
  // activated only when the hold accepts the release as its own.
  if (!isRepeat && hold_.release(row, qtKey)) activate(row);
  return true;
}

void ChannelCardsModel::tapped(int row) { activate(row); }

void ChannelCardsModel::secondaryClicked(int row) {
  if (!tv_) openQuickActions(row);
}

void ChannelCardsModel::focusGained(int row, QQuickItem* card) {
  // Without a row id the list takes no part in focus memory or tracking, but the card is still
  // centred and the signal sent.
  if (!services_.focusRowId.empty()) {
    TvRowFocusMemory::remember(services_.focusRowId, row);
    if (card) TvHomeFocusTracker::registerCard(card, services_.focusRowId, row);
  }
  if (card) centerTvFocusedElement(card, tv_);
  emit cardFocused(row, card);
}

void ChannelCardsModel::focusLost(int row, QQuickItem* card) {
  // Keeps a hold begun on this card from opening its quick actions after focus has moved on.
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
  // Stays empty for the plain style, which leaves the choice of dimensions to HomeCardDimensions.
  std::optional<HomeCardStyle> style;
  if (style_ == Style::Poster) style = HomeCardStyle::poster;
  if (style_ == Style::Wide) style = HomeCardStyle::wide;
  if (style_ == Style::Large) style = HomeCardStyle::large;
  const HomeCardDimensions d = HomeCardDimensions::of(c, style);
  return {{"width", d.width}, {"rowHeight", d.rowHeight}, {"imageHeight", d.imageHeight}};
}

int ChannelCardsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is one of the rows, and rows have no children.
  return parent.isValid() ? 0 : count();
}

QVariant ChannelCardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  return channelCardRoleData(marks(index.row()), role);
}

QHash<int, QByteArray> ChannelCardsModel::roleNames() const { return channelCardRoleNames(); }

}  // namespace ombrix
