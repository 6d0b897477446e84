#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "app/details/detail_content_model.h"
#include "app/details/detail_more_actions_model.h"
#include "app/details/episode_strip_model.h"
#include "app/details/version_selector_model.h"
#include "app/kit/content_model.h"
#include "core/details/detail_page_rules.h"
#include "core/player/launch_context.h"
#include "core/stremio/stremio_stream_picker.h"
#include "models/detail_key.h"
#include "models/episode_season.h"
#include "runtime/state/container.h"

namespace ombrix {

struct ChannelDetail;
class SharedCompletion;

// Namespace for the title page's view enums (QML: `ChannelDetailView.Kind`).
namespace channel_detail_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(ChannelDetailView)
// resolving: an IMDb link waits for its TMDB id.
enum class Kind { resolving, loading, failed, content };
Q_ENUM_NS(Kind)
enum class Family { phone, tablet, tv };
Q_ENUM_NS(Family)
enum class TitleKind { movie, series, live };
Q_ENUM_NS(TitleKind)
// The primary control of the action area.
enum class PlayControl {
  none,           // a series played through an add-on: its episodes play
  loadingAddons,  // inert "Loading..."
  noVersion,      // "No version available" with favourite and list
  playResume,     // the title, from the start or resumed
  seriesLoading,  // an Xtream series while its seasons load
  seriesFailed,   // "Failed to load episodes"
  seriesEpisode,  // the chosen Xtream episode
  m3uEpisode,     // the chosen episode of a series held as items
};
Q_ENUM_NS(PlayControl)
}  // namespace channel_detail_view

// What the title page reaches beside the cells.
struct ChannelDetailServices {
  state::ProviderContainer* container = nullptr;
  // The launch context of the page (the launcher checks the share).
  std::function<LaunchContext(QObject* view)> launchContext;
  // Replaces the page's route (an IMDb link that names no TMDB title).
  std::function<void(const std::string& route)> replace;
  // Back, else "/home".
  std::function<void()> leave;
  // The language of the page's texts; empty: the locale's.
  std::string language;
};

// "/channel/:id", "/detail/:type/:tmdbId" and "/detail/imdb/:type/:imdbId":
// the page of one film, series or live channel up to the press that opens
// the player. It watches the title's detail cell (by catalogue id, else by
// TMDB key), lays the detail record over the title, and derives every text
// and state the page shows: the layout family and sizes, the header (title
// or logo, facts, ratings, genres, synopsis), the primary play control and
// the sticky title row. The choices of the page (version, all-versions
// source, add-on) live in `DetailContentModel`, made once per loaded title
// and fed from the cells here.
//
// The content is rebuilt only when its inputs change (the detail, its key,
// `fromQuality` and the two add-on flags): an add-on list change that alters
// neither flag rebuilds nothing (`contentGeneration` stays).
//
// Thread affinity: the UI thread.
class ChannelDetailScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap route READ route WRITE setRoute NOTIFY contentChanged)
  Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
  Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY layoutChanged)
  Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY layoutChanged)
  Q_PROPERTY(ombrix::channel_detail_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(ombrix::channel_detail_view::Family family READ family NOTIFY layoutChanged)
  Q_PROPERTY(double heroHeight READ heroHeight NOTIFY layoutChanged)
  Q_PROPERTY(double collapseOffset READ collapseOffset NOTIFY layoutChanged)
  Q_PROPERTY(double controlSize READ controlSize NOTIFY layoutChanged)
  Q_PROPERTY(double controlGap READ controlGap NOTIFY layoutChanged)
  Q_PROPERTY(double logoHeight READ logoHeight NOTIFY layoutChanged)
  Q_PROPERTY(double logoMaxWidth READ logoMaxWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool backdropScales READ backdropScales NOTIFY layoutChanged)
  Q_PROPERTY(bool tv READ tv NOTIFY layoutChanged)
  Q_PROPERTY(ombrix::channel_detail_view::TitleKind titleKind READ titleKind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
  Q_PROPERTY(bool titlePending READ titlePending NOTIFY changed)
  Q_PROPERTY(QString backdropUrl READ backdropUrl NOTIFY changed)
  Q_PROPERTY(QString year READ year NOTIFY changed)
  Q_PROPERTY(QString runtime READ runtime NOTIFY changed)
  Q_PROPERTY(QString certification READ certification NOTIFY changed)
  Q_PROPERTY(QVariantList ratings READ ratings NOTIFY changed)
  Q_PROPERTY(QVariantList tvRatings READ tvRatings NOTIFY changed)
  Q_PROPERTY(QString ratingValue READ ratingValue NOTIFY changed)
  Q_PROPERTY(bool communityEntry READ communityEntry NOTIFY changed)
  Q_PROPERTY(qlonglong tmdbId READ tmdbId NOTIFY changed)
  Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
  Q_PROPERTY(QString synopsis READ synopsis NOTIFY changed)
  Q_PROPERTY(bool synopsisInHeader READ synopsisInHeader NOTIFY changed)
  Q_PROPERTY(bool showsSections READ showsSections NOTIFY changed)
  Q_PROPERTY(ombrix::channel_detail_view::PlayControl playControl READ playControl NOTIFY changed)
  Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
  Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
  Q_PROPERTY(QString stickyResume READ stickyResume NOTIFY changed)
  Q_PROPERTY(int contentGeneration READ contentGeneration NOTIFY changed)
  // The stream picker sheet of the chosen add-on: shown while `sheetOpen`.
  Q_PROPERTY(ombrix::StremioStreamPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  // The versions selector; shown when it offers more than one option.
  Q_PROPERTY(ombrix::VersionSelectorModel* versions READ versions NOTIFY changed)
  // The header's entrance slide: 5 % of its height below its place, none
  // on TV or under reduced motion.
  Q_PROPERTY(bool entranceAnimated READ entranceAnimated NOTIFY layoutChanged)
  // A series' episodes (none for films, live channels and a series without
  // episodes to show).
  Q_PROPERTY(ombrix::EpisodeStripModel* episodeStrip READ episodeStrip NOTIFY episodeStripChanged)

 public:
  using Kind = channel_detail_view::Kind;
  using Family = channel_detail_view::Family;
  using TitleKind = channel_detail_view::TitleKind;
  using PlayControl = channel_detail_view::PlayControl;

  explicit ChannelDetailScreenModel(QObject* parent = nullptr);
  ChannelDetailScreenModel(ChannelDetailServices services, QVariantMap route,
                           QObject* parent = nullptr);
  ~ChannelDetailScreenModel() override;

  QVariantMap route() const { return route_; }
  void setRoute(const QVariantMap& route);
  double viewWidth() const { return width_; }
  void setViewWidth(double width);
  double viewHeight() const { return height_; }
  void setViewHeight(double height);
  double textScale() const { return textScale_; }
  void setTextScale(double scale);

  Kind kind() const { return kind_; }
  Family family() const { return static_cast<Family>(layout_.family); }
  double heroHeight() const { return layout_.heroHeight; }
  double collapseOffset() const { return layout_.collapseOffset; }
  double controlSize() const { return layout_.controlSize; }
  double controlGap() const { return layout_.controlGap; }
  double logoHeight() const { return layout_.logoHeight; }
  double logoMaxWidth() const { return layout_.logoMaxWidth; }
  bool backdropScales() const { return layout_.backdropScales; }
  bool tv() const { return tv_; }

  TitleKind titleKind() const;
  QString title() const;
  QString logoUrl() const;
  bool titlePending() const;
  QString backdropUrl() const;
  QString year() const;
  QString runtime() const;
  QString certification() const;
  QVariantList ratings() const;
  QVariantList tvRatings() const;
  QString ratingValue() const;
  bool communityEntry() const;
  qlonglong tmdbId() const;
  QStringList genres() const;
  QString synopsis() const;
  bool synopsisInHeader() const { return titleKind() != TitleKind::series; }
  bool showsSections() const { return titleKind() != TitleKind::live; }
  PlayControl playControl() const { return playControl_; }
  QString playLabel() const { return playLabel_; }
  bool playEnabled() const { return playEnabled_; }
  QString stickyResume() const;
  int contentGeneration() const { return contentGeneration_; }
  StremioStreamPickerModel* picker() const { return picker_; }
  bool sheetOpen() const { return sheetOpen_; }
  VersionSelectorModel* versions() const { return selector_.get(); }
  EpisodeStripModel* episodeStrip() const { return strip_.get(); }
  bool entranceAnimated() const;

  // The detail key the content works with (the route's, else the loaded
  // title's TMDB id and type).
  std::optional<DetailKey> contentKey() const;
  DetailContentModel* contentModel() const { return content_.get(); }
  // What the more-actions sheet is given of the page now; none before the
  // content shows.
  std::optional<DetailMoreActionsInputs> moreActionsInputs() const;
  // The title as the page shows it; none before the content shows.
  const Channel* shownTitle() const { return shown(); }
  state::ProviderContainer* container() const { return services_.container; }
  // A snack bar of the page, dropped once the page is gone.
  void showPageMessage(const QString& message, std::chrono::milliseconds duration);
  const std::optional<SeriesPlayChoice>& seriesChoice() const { return seriesChoice_; }

  // Loads the page (a model QML makes starts by itself).
  void start();
  // The error view's retry: loads the detail cell again.
  Q_INVOKABLE void retry();
  // The primary control's press.
  Q_INVOKABLE void play();
  // The sticky row's disc: plays a film, else asks the view to scroll up.
  Q_INVOKABLE bool stickyPlays() const { return titleKind() == TitleKind::movie; }
  // The collapsed title bar's play control for a film: through the chosen
  // add-on, else the chosen version (or the title) resumed where the
  // title's progress has a resume position.
  Q_INVOKABLE void playFromTitleBar();
  // The picker sheet closed without a pick (Escape, a tap outside).
  Q_INVOKABLE void dismissSheet();
  // Shows the picker sheet; none when it was dismissed or the page went.
  QCoro::Task<std::optional<StremioStreamEntry>> showStreamPicker(std::string title,
                                                                  DetailStreamLoader loader);
  Q_INVOKABLE void leave() {
    if (services_.leave) services_.leave();
  }
  // The backdrop's scale at a scroll offset (1 unless the phone scales).
  Q_INVOKABLE double backdropScaleAt(double scrollOffset) const;
  // The TV synopsis in `maxHeight` × `maxWidth` drawn in `font` (line height
  // 1.4): its complete sentences that fit, and the lines to show (0: none).
  Q_INVOKABLE QString tvSynopsisText(double maxHeight, double maxWidth, const QFont& font) const;
  Q_INVOKABLE int tvSynopsisLines(double maxHeight, const QFont& font) const;

 signals:
  void changed();
  void layoutChanged();
  void sheetChanged();
  void episodeStripChanged();

 protected:
  void componentComplete() override;

 private:
  struct RouteInput {
    std::optional<std::string> channelId;
    std::optional<DetailKey> key;
    std::optional<std::pair<std::string, std::string>> imdb;  // type, id
    bool fromQuality = false;
  };
  void readRoute();
  void subscribe();
  void watchDetail();
  void onDetail();
  void onAddons();
  void rebuildContent();
  void watchContentCells();
  void watchRecord();
  void applySourceOrder();
  // An add-on chosen for a series with a TMDB id: the add-on's episodes.
  void watchAddonEpisodes();
  void updatePlay();
  PlayControl choosePlayControl() const;
  void relabelPlay();
  // The progress each play control needs, and the choice it makes from it.
  void watchPlainProgress();
  void watchHeldEpisodesProgress();
  void watchAddonEpisodesProgress();
  void watchSeriesEpisodes();
  void chooseHeldEpisode(const std::map<std::string, BatchProgressEntry>& progress, bool loaded);
  void chooseAddonEpisode();
  void chooseSeriesEpisode();
  void updateLayout();
  void updateSelector();
  void updateEpisodeStrip();
  // A series held as items: keeps the shown season one of its seasons and,
  // once the progress has come (`progress` not null), opens the season of
  // the next episode to watch.
  void showNextEpisodeSeason(const std::map<std::string, BatchProgressEntry>* progress);
  // The play control's episode, once the progress and the watched keys
  // have settled, to the resume-pointer sync (every time it is chosen).
  void handSeriesChoiceOver();
  // The episodes the page lists, once read, to the new-episode state.
  void watchCatchUp();
  void reportCatchUp();
  QCoro::Task<void> playAcrossVersions(PlaybackRequest request, SeriesPlayChoice choice,
                                       std::string seriesId, std::string episodesChannelId);

 public:
  // The request of episode `season`/`episode` in another version of the
  // series than `episodesChannelId`, best quality first; none when no
  // version holds it or the versions cannot be read.
  static QCoro::Task<std::optional<PlaybackRequest>> resolveEpisodeAcrossVariants(
      state::ProviderContainer* container, std::string seriesId, std::string episodesChannelId,
      int64_t season, int64_t episode);

 private:
  std::string language() const;
  // The detail's episode items, shared with the detail cell's value.
  std::shared_ptr<const EpisodesBySeason> heldEpisodes() const;
  const Channel* shown() const { return shown_ ? &*shown_ : nullptr; }
  std::string historyId() const;

  ChannelDetailServices services_;
  QVariantMap route_;
  RouteInput input_;
  double width_ = 1280;
  double height_ = 800;
  double textScale_ = 1;
  bool tv_ = false;
  DetailLayout layout_;
  Kind kind_ = Kind::loading;

  // The detail cell's value and the inputs of the content built from it.
  std::shared_ptr<const ChannelDetail> detail_;
  bool addonsLoading_ = true;
  bool noPlayableVersion_ = false;
  std::vector<std::pair<std::string, std::string>> streamAddons_;
  struct BuiltInputs {
    const void* detail = nullptr;
    std::optional<DetailKey> key;
    bool fromQuality = false;
    bool noPlayable = false;
    bool addonsLoading = false;
    bool operator==(const BuiltInputs&) const = default;
  };
  std::optional<BuiltInputs> built_;
  int contentGeneration_ = 0;
  std::unique_ptr<DetailContentModel> content_;

  // What the content's cells answered.
  std::optional<nlohmann::json> record_;
  bool recordSettled_ = false;
  std::optional<nlohmann::json> ratingsCell_;
  std::optional<Channel> shown_;  // the title with the record laid over it
  std::optional<ChannelProgress> progress_;
  // The film's own progress (by the page's channel, whatever version is
  // chosen): the sticky row's resume line and the title bar's play.
  std::optional<ChannelProgress> filmProgress_;
  std::optional<ChannelProgress> seriesProgress_;
  std::set<std::string> watchedKeys_;
  bool seriesProgressSettled_ = false;
  bool watchedKeysSettled_ = false;
  std::optional<std::vector<EpisodeSeason>> seasons_;
  bool seasonsFailed_ = false;
  std::map<std::string, BatchProgressEntry> batchProgress_;
  std::optional<SeriesPlayChoice> seriesChoice_;
  std::optional<M3uSeriesPlayChoice> m3uChoice_;
  PlayResumeChoice plainChoice_;

  PlayControl playControl_ = PlayControl::playResume;
  QString playLabel_;
  bool playEnabled_ = false;

  StremioStreamPickerModel* picker_;  // child
  bool sheetOpen_ = false;
  std::optional<StremioStreamEntry> sheetChoice_;
  std::shared_ptr<SharedCompletion> sheetClosed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<VersionSelectorModel> selector_;
  std::unique_ptr<EpisodeStripModel> strip_;
  // What the strip was made for: the seasons' id, else the items.
  std::optional<std::pair<std::string, const void*>> stripFor_;

  state::ProviderSubscription detailSubscription_;
  state::ProviderSubscription imdbSubscription_;
  state::ProviderSubscription addonsSubscription_;
  std::vector<state::ProviderSubscription> contentSubscriptions_;
  std::vector<state::ProviderSubscription> playSubscriptions_;
  // What the catch-up report of the episodes seen waits for.
  struct CatchUpReads {
    bool xtream = false;  // the Xtream seasons, else the items
    bool addon = false;   // the add-on's episodes
    bool watchedSettled = false;
    std::set<std::string> watched;
    bool seasonsSettled = false;
    std::vector<EpisodeSeason> seasons;
    bool itemsSettled = false;
    std::vector<Channel> items;
    bool batchSettled = false;
    bool anyCompleted = false;
  };
  CatchUpReads catchUp_;
  std::vector<state::ProviderSubscription> catchUpSubscriptions_;
};

}  // namespace ombrix
