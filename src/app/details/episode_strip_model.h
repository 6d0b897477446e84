#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include "app/details/episode_actions.h"
#include "core/details/detail_playback.h"
#include "core/details/episode_strip_rules.h"
#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/episode_season.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace episode_strip_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(EpisodeStripView)
// What an episode list shows.
enum class Status {
  loading,  // the seasons have not answered yet
  failed,   // "Failed to load: …" with Retry
  empty,    // the source returned no episodes
  ready,
};
Q_ENUM_NS(Status)
// What a key does on the desktop strip.
enum class KeyAction {
  none,      // left to the enclosing views
  previous,  // one card back along the text direction
  next,      // one card on
  play,      // Enter on the current card
  actions,   // the context-menu key or Shift+F10
};
Q_ENUM_NS(KeyAction)
// What a key does on a TV episode row, once the row's rules have run.
enum class RowKey {
  ignore,     // ordinary handling (traversal between rows)
  consume,    // handled here (Select, the held Down on the last row …)
  heroFocus,  // back to the page's action buttons
};
Q_ENUM_NS(RowKey)
}  // namespace episode_strip_view

// What a series' episode list is given by its page.
struct EpisodeStripInputs {
  // An Xtream series: the id whose seasons are loaded. Empty for a series
  // of episode items (`items`).
  std::string episodesChannelId;
  // The page's series id: the key of the watched episodes and the progress.
  std::string seriesId;
  // Shared with the page's detail, never copied: a long series holds
  // thousands of items.
  std::shared_ptr<const EpisodesBySeason> items;
  std::optional<std::string> fallbackImage;
  std::string languageCode = "en";
  bool tv = false;
};

// What the list reaches on the page.
struct EpisodeStripServices {
  state::ProviderContainer* container = nullptr;
  // An Xtream episode's request: the page remembers the version about to
  // play (`persistActiveSeriesVariant`) and launches it.
  std::function<void(PlaybackRequest request)> launchXtream;
  // An item episode: the page's episode play (add-on episodes through the
  // add-on).
  std::function<void(DetailPlayArgs args)> playItem;
  // The page's add-on episode download.
  std::function<void(Channel episode)> downloadAddonEpisode;
  // The page's season of an item series and its change.
  std::function<std::optional<int64_t>()> chosenSeason;
  std::function<void(int64_t season)> chooseSeason;
  // A snack bar of the page (default duration when zero).
  std::function<void(const QString& message, std::chrono::milliseconds duration)> showMessage;
};

// The episodes of one series on its title page, one row per card of the
// season shown: the desktop strip and the TV panel draw the same rows.
//
// Xtream: the seasons of `episodesChannelId`; the first season shown is
// chosen once per id, when neither the watched keys nor the progress is
// loading (resume pointer, else first unwatched episode); a season picked
// later stays. Items: the page's season, else the lowest, with progress
// from the batch entries (add-on series: the series progress and the
// watched keys).
//
// Cards are masked (image and plot) when they are not drawn watched and
// spoiler protection is on or not known yet.
//
// Thread affinity: the UI thread.
class EpisodeStripModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The title page makes its episode list")
  Q_PROPERTY(ombrix::episode_strip_view::Status status READ status NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(int season READ season NOTIFY changed)
  Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
  Q_PROPERTY(QStringList seasonLabels READ seasonLabels NOTIFY changed)
  Q_PROPERTY(int seasonIndex READ seasonIndex NOTIFY changed)
  Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY changed)
  Q_PROPERTY(QString episodeCountText READ episodeCountText NOTIFY changed)
  Q_PROPERTY(int targetIndex READ targetIndex NOTIFY changed)
  Q_PROPERTY(QString targetKey READ targetKey NOTIFY changed)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  // A series of episode items: its season is the page's, and a pick moves
  // the TV focus to the new season's target row.
  Q_PROPERTY(bool itemSeries READ itemSeries CONSTANT)
  Q_PROPERTY(
      ombrix::EpisodeActionsHost* actions READ actions WRITE setActions NOTIFY actionsChanged)

 public:
  using Status = episode_strip_view::Status;
  enum Role {
    LabelRole = Qt::UserRole + 1,
    TitleRole,
    PlotRole,
    DurationRole,
    RatingRole,
    AirDateRole,
    ImageRole,
    SecondImageRole,
    WatchedRole,
    InProgressRole,
    ProgressRole,
    WatchedMarkRole,
    ShowWatchedButtonRole,
    MaskedRole,
    PlayableRole,
  };

  EpisodeStripModel(EpisodeStripServices services, EpisodeStripInputs inputs,
                    QObject* parent = nullptr);
  ~EpisodeStripModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Status status() const { return status_; }
  QString errorMessage() const { return errorMessage_; }
  int season() const { return static_cast<int>(shownSeason_); }
  QVariantList seasons() const;
  QStringList seasonLabels() const;
  int seasonIndex() const;
  QString seasonTitle() const;
  QString episodeCountText() const;
  int targetIndex() const { return static_cast<int>(target_); }
  QString targetKey() const;
  bool tv() const { return inputs_.tv; }
  bool itemSeries() const { return !xtream(); }
  EpisodeActionsHost* actions() const { return actions_; }
  void setActions(EpisodeActionsHost* host);
  const std::vector<EpisodeCardRow>& rows() const { return rows_; }
  const EpisodeStripInputs& inputs() const { return inputs_; }
  // Spoiler protection as the cards see it (on while it loads).
  bool spoilerProtection() const { return spoilers_.value_or(true); }

  // The card's play: an episode without a stream does nothing.
  Q_INVOKABLE void play(int row);
  // The card's actions menu (right click, the context-menu key, a held
  // Select on TV).
  Q_INVOKABLE void showActions(int row);
  // The card's watched button.
  Q_INVOKABLE void toggleWatched(int row);
  // The picker's choice; a number the series lacks does nothing.
  Q_INVOKABLE void selectSeason(int season);
  // The error view's retry: loads the seasons again.
  Q_INVOKABLE void retry();

  // Positioning: true once per distinct target key (the view then jumps to
  // `targetOffset`); a key seen before leaves the user's scrolling alone.
  Q_INVOKABLE bool takePositioning();
  // The strip's offset of the target card, or on TV the list's offset that
  // puts the row before it at the top.
  Q_INVOKABLE double targetOffset(double maxExtent) const;
  // An arrow key's step along the strip from `offset` (`next`: the key
  // pointing forward in the text direction); -1 when it would not move.
  Q_INVOKABLE double arrowStep(double offset, bool next, double minExtent, double maxExtent) const;
  // A key on the strip (`rightToLeft`: the text direction): the arrows step
  // on key-down and repeat, Enter plays on key-down, the context-menu key
  // and Shift+F10 open the actions; a long press does nothing.
  Q_INVOKABLE ombrix::episode_strip_view::KeyAction keyAction(int key, int modifiers,
                                                              bool autoRepeat,
                                                              bool rightToLeft) const;
  // A key on TV row `row` (`released`, `autoRepeat` as the event has them):
  // Select or Enter plays on release unless held until it repeated, when
  // the actions open once; the previous-direction key goes back to the
  // page's buttons; Down stays on the last row, a held Up on the first.
  Q_INVOKABLE ombrix::episode_strip_view::RowKey tvRowKey(int row, int key, bool released,
                                                          bool autoRepeat, bool rightToLeft);
  // The TV list's offset that shows row `row` at its place in a viewport
  // of `viewport` (the first row at the top, the target in the middle,
  // others at 30 %).
  Q_INVOKABLE double tvRowOffset(int row, double viewport, double maxExtent) const;
  // The card that starts the strip at `offset`.
  Q_INVOKABLE int cardAt(double offset) const;
  // The decoding width of the cards' images.
  Q_INVOKABLE int imageCacheWidth(double devicePixelRatio) const;

 signals:
  void changed();
  void actionsChanged();

 private:
  bool xtream() const { return inputs_.episodesChannelId.size() > 0; }
  bool addonSeries() const;
  void watch();
  void rebuild();
  void rebuildXtream();
  void rebuildItems();
  std::vector<Channel> allItems() const;
  void publish(std::vector<EpisodeCardRow> rows);
  bool downloadsAllowed(const std::vector<std::string>& sourceIds) const;
  std::function<void()> downloadFor(int row);
  QCoro::Task<void> toggle(int row);
  QCoro::Task<void> toggleItem(int row);
  // What both toggles ask of the page: the previous-episodes question, the
  // failure notice, and whether the strip still stands.
  EpisodeToggleServices toggleServices();

  EpisodeStripServices services_;
  EpisodeStripInputs inputs_;
  QPointer<EpisodeActionsHost> actions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<state::ProviderSubscription> subscriptions_;

  Status status_ = Status::loading;
  QString errorMessage_;
  std::optional<bool> spoilers_;
  // Xtream: the loaded seasons and the season choice.
  std::vector<EpisodeSeason> seasons_;
  std::optional<size_t> selectedSeasonIndex_;
  bool initialSeasonSettled_ = false;
  std::set<std::string> watchedKeys_;
  bool watchedLoading_ = true;
  std::optional<ChannelProgress> progress_;
  bool progressLoading_ = true;
  std::optional<std::string> detailSourceId_;
  bool detailKnown_ = false;
  // Items: the progress entries by episode id.
  std::map<std::string, BatchProgressEntry> entries_;
  std::optional<ChannelProgress> itemSeriesProgress_;

  int64_t shownSeason_ = 0;
  std::vector<EpisodeCardRow> rows_;
  size_t target_ = 0;
  std::optional<QString> positionedKey_;
  // TV rows whose held Select already opened the actions.
  std::set<int> longPressFired_;
};

}  // namespace ombrix
