#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>

#include "app/kit/channel_card_accessibility.h"
#include "app/kit/channel_card_marks.h"
#include "app/kit/select_hold.h"
#include "base/async/clock.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

// The poster cards of one list (a row, a grid): each item's marks as roles
// (`channelCardRoleNames`), kept current from the shared cells narrowed to
// the item, so that a change of one item's history, watched mark, download
// or source name changes that row only. The views made for the rows report
// themselves (`cardShown`, `cardHidden`, `cardTicking`): only shown cards on
// a shown, active page run the live clock, and the list reads the downloads
// once a first card is shown; the marks of other rows are computed when
// first read. While an assistive technology is
// active a shown card is a button named by its label that a press taps
// (`ChannelCardAccessibility`).
//
// Inputs: a tap or Enter, keypad Enter or Space activate (outside TV, on key
// down); a secondary click, the context-menu key or Shift+F10 open the quick
// actions (never for a "coming_soon_" item; no secondary click on TV). On TV
// select or enter activate on release, or open the quick actions when held
// for 550 ms. Arrow up (first row) calls `navigateUp` and the previous arrow
// (left; right in a right-to-left layout; first column) `navigatePrevious`
// when set; on a row end
// (`columns`: a grid's last column; the last item) the next arrow is taken,
// so focus does not wrap into the next row.
//
// Thread affinity: the UI thread.
class ChannelCardsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the list that shows the cards")
  // Final, so that the cards' bindings on them compile to C++.
  Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
  Q_PROPERTY(Style cardStyle READ cardStyle CONSTANT FINAL)
  Q_PROPERTY(bool tv READ tv CONSTANT FINAL)
  Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged FINAL)
  Q_PROPERTY(
      bool tickersEnabled READ tickersEnabled WRITE setTickersEnabled NOTIFY tickersEnabledChanged)
  // The pixel ratio of the screen the cards are shown on (1 until a card is
  // shown on a screen), read once for the whole list.
  Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged FINAL)

 public:
  enum class Style { Plain, Poster, Wide, Large };
  Q_ENUM(Style)
  static constexpr Millis kClockPeriod{30000};
  // The least room kept past the rows of a new list for appended pages.
  static constexpr size_t kAppendHeadroom = 64;
  // The most removed runs, moves and inserted runs applied in place.
  static constexpr size_t kMaxKeyedChanges = 64;

  struct Services {
    state::ProviderContainer* container = nullptr;
    Clock* clock = nullptr;  // null: the system clock
    // The card's activation (required).
    std::function<void(int row, const Channel& channel)> activate;
    // Opens the quick actions; empty: the item menu, then for a returned
    // channel the catch-up programmes.
    std::function<void(const Channel& channel)> quickActions;
    // Arrow up on the first row's cards (every card of a row list), the
    // previous arrow on the first card of a row (the first column of a
    // grid); empty: left to the list.
    std::function<void()> navigateUp;
    std::function<void()> navigatePrevious;
    // The TV row id the cards' focus is remembered under; empty: none.
    std::string focusRowId;
  };

  ChannelCardsModel(Style style, Services services, QObject* parent = nullptr);
  ~ChannelCardsModel() override;

  void setChannels(std::vector<Channel> channels);
  // The item of `row` replaced by a richer copy of itself (same id and
  // identity: artwork, texts); the card redraws in place.
  void updateChannel(int row, Channel channel);
  // The next state of a paged list: when the shown ids lead the new list in
  // the same order, only the rest is inserted (the cards, their views and
  // the focus stay); anything else is a reset. Returns true on an append.
  bool updateChannels(std::vector<Channel>&& channels);
  // The same for a list the caller keeps (a cell's state): only the items
  // past the shown ones are copied. Null references are left out.
  bool updateChannels(const std::vector<Channel>& channels);
  bool updateChannels(const std::vector<ChannelRef>& channels);
  // The next state of a list whose items come, go and move (results merged
  // from several answers): applied as keyed removes, moves and inserts
  // around the held cards, so their views, their marks and the focus stay,
  // also when only the head changes. Held items keep their values; only the
  // new ones are copied; an empty list takes its first items as an insert,
  // so views make their cards once, when they next lay out. A list with
  // repeated ids, one that keeps no held item, or one that would take more
  // than `kMaxKeyedChanges` steps is a reset. Returns false on a reset.
  bool applyChannels(const std::vector<Channel>& channels);
  bool applyChannels(const std::vector<const Channel*>& channels);
  const std::vector<Channel>& channels() const { return channels_; }
  const ChannelCardMarks& marks(int row) const;
  bool rowEnd(int row) const;
  // A card follows the last item (a see-all): the last item is no row end.
  void setTrailingCard(bool trailing) { trailingCard_ = trailing; }

  int count() const { return static_cast<int>(channels_.size()); }
  Style cardStyle() const { return style_; }
  bool tv() const { return tv_; }
  int columns() const { return columns_; }
  void setColumns(int columns);
  bool tickersEnabled() const { return tickersEnabled_; }
  void setTickersEnabled(bool enabled);
  qreal devicePixelRatio() const { return devicePixelRatio_; }
  bool clockRunning() const { return clockTimer_ != nullptr; }
  int shownCards() const;

  // A card's view exists (`cardShown`) or is gone; `card` is the view.
  Q_INVOKABLE void cardShown(int row, QQuickItem* card);
  Q_INVOKABLE void cardHidden(int row, QQuickItem* card);
  // A shown card's page was hidden or its ticker mode paused (`ticking`
  // false), or it is back: only ticking cards run the live clock, and the
  // clock catches up at once when it starts again.
  void cardTicking(QQuickItem* card, bool ticking);
  // A key event on the card of `row`; true when the card took it.
  Q_INVOKABLE bool keyPressed(int row, int qtKey, int modifiers, bool isRepeat);
  Q_INVOKABLE bool keyReleased(int row, int qtKey, bool isRepeat);
  Q_INVOKABLE void tapped(int row);
  Q_INVOKABLE void secondaryClicked(int row);
  Q_INVOKABLE void toggleFavorite(int row);
  // Focus came to or left the card `card` of `row`; emits `cardFocused` or
  // `cardFocusLost`, so that a view follows its cards' focus by one
  // connection rather than a handler on each card.
  Q_INVOKABLE void focusGained(int row, QQuickItem* card);
  Q_INVOKABLE void focusLost(int row, QQuickItem* card = nullptr);
  // The card last focused in the row (`focusRowId`), -1 when none.
  Q_INVOKABLE int rememberedIndex() const;
  // The size of a card (width, rowHeight, imageHeight) in a window, by the
  // row's style and the card scale in effect at the card; the plain card:
  // the poster card's.
  Q_INVOKABLE QVariantMap cardSize(qreal cardScale, qreal windowWidth, qreal windowHeight) const;
  Q_INVOKABLE int descriptionLines(qreal artworkHeight) const {
    return channelCardDescriptionLines(artworkHeight);
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void columnsChanged();
  void tickersEnabledChanged();
  void devicePixelRatioChanged();
  void cardFocused(int row, QQuickItem* card);
  void cardFocusLost(int row, QQuickItem* card);

 private:
  using HistoryMap = std::map<std::string, WatchHistoryItem>;
  struct ShownCard {
    std::vector<QPointer<QQuickItem>> views;
  };
  Clock& clock() const { return services_.clock ? *services_.clock : Clock::system(); }
  ChannelCardItemState itemState(int row) const;
  ChannelCardMarks computeMarks(int row) const;
  // Recomputes the marks of `row` when they were read; emits its change.
  void refreshRow(int row);
  void refreshRows(const std::vector<int>& rows);
  void refreshAll();
  bool updateChannelsFrom(const std::vector<const Channel*>& channels);
  void appendRows(size_t held);
  void removeHeldRows(int first, int last);
  void moveHeldRow(int from, int to);
  void insertRows(int at, const std::vector<const Channel*>& items, size_t from, size_t end);
  // Carries the per-row state (the shown views, the select hold, the
  // remembered focus) over a change of rows: `to` gives an old row's new
  // one, -1 for a row that goes.
  void remapRows(const std::function<int(int)>& to);
  void rebuildIndexes();
  // Adds the rows from `from` on to the indexes (an appended page).
  void indexRows(int from);
  void listenToCells();
  void onHistoryChanged(const HistoryMap& next, HistoryMap& held,
                        const std::unordered_map<std::string, std::vector<int>>& index);
  void onIdentitiesChanged(const WatchedCardIdentityKeys& next);
  void onFavoritesChanged();
  void watchDownloads();
  void onDownloadsChanged(const std::map<std::string, DownloadItem>& next);
  void updateClock();
  void tick();
  void activate(int row);
  void openQuickActions(int row);
  std::vector<QQuickItem*> shownViews() const;

  Style style_;
  ChannelCardStyle cardStyle_;
  Services services_;
  bool tv_;
  int columns_ = 0;
  bool trailingCard_ = false;
  bool tickersEnabled_ = true;
  std::vector<Channel> channels_;
  // A deque: an appended page adds its rows without moving the others'.
  mutable std::deque<std::optional<ChannelCardMarks>> marks_;
  std::unordered_map<std::string, std::vector<int>> rowsById_;
  std::unordered_map<std::string, std::vector<int>> rowsByTmdbKey_;
  std::unordered_map<std::string, std::vector<int>> rowsBySourceKey_;
  std::vector<int> scheduleRows_;  // live rows with a programme schedule
  std::vector<int> comingSoonRows_;
  // What the cells last said.
  HistoryMap historyById_;
  HistoryMap historyByTmdbKey_;
  WatchedCardIdentityKeys identities_;
  bool multipleSources_ = false;
  std::map<std::string, std::string> sourceNames_;
  std::set<std::string> favoriteKeys_;  // virtual favourites: "<tmdb id>:<type>"
  std::set<int64_t> favoriteTmdbIds_;   // favourite channels
  // Every download by channel id, once a card was shown.
  std::map<std::string, DownloadItem> downloads_;
  state::ProviderSubscription downloadsSubscription_;
  qreal devicePixelRatio_ = 1;
  std::map<int, ShownCard> shown_;
  // The shown views whose page is hidden or paused.
  std::set<QQuickItem*> pausedViews_;
  std::vector<state::ProviderSubscription> subscriptions_;
  state::ProviderSubscription favoritesSubscription_;
  bool favoritesWatched_ = false;
  std::unique_ptr<ClockTimer> clockTimer_;
  SelectHold hold_;
  // Each card's role, name and press action, while an assistive technology
  // is active.
  ChannelCardAccessibility accessibility_{
      [this] { return shownViews(); },
      [this](int row) { return data(index(row), ChannelCardAccessibleLabelRole).toString(); },
      [this](int row) { tapped(row); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
