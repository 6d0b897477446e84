#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "app/live/epg_category_sidebar_model.h"
#include "app/live/live_epg_grid_model.h"
#include "app/live/live_home_model.h"
#include "app/live/tv_guide_now_playing.h"
#include "app/live/tv_live_channels_panel_model.h"
#include "core/epg/epg_refresh_notifier.h"
#include "core/live/live_display_mode.h"
#include "models/category_with_channels.h"
#include "runtime/state/container.h"

namespace ombrix {

// What the TV guide needs from the Live tab that shows it.
struct TvEpgGuideServices {
  state::ProviderContainer* container = nullptr;
  // The guide's clock (now-playing expiry, banner); empty: the container's.
  Clock* clock = nullptr;
  // Steps the stored display mode (list → grid → epg → list).
  std::function<void()> cycleDisplayMode;
  // The main navigation's hand-offs; either may be empty.
  std::function<void()> moveLeftToMenu;
  std::function<void(QQuickItem*)> registerEntry;
  // Whether the guide's route is the current one; empty: always.
  std::function<bool()> routeCurrent;
  // Opens live playback: the channel, the shown list for zapping, the
  // title and the live category id.
  std::function<void(Channel, std::vector<Channel>, std::string, std::optional<std::string>)>
      openChannel;
  // The quick actions of a channel; empty: the live channel quick actions
  // (their Replay opens the catch-up sheet of the copy the quality choice
  // gives).
  std::function<void(const Channel&, std::optional<std::string>)> channelActions;
  // What the live discovery home uses (its category choice is the guide's).
  std::function<LiveHomeServices()> homeServices;
};

// Which part of a selection a sidebar entry reads (see `TvEpgGuideModel`).
struct TvGuideSelection {
  enum class Kind { home, favorites, addon, merged, single };
  Kind kind = Kind::home;
  // The effective entry id ("__live_home__", "__live_favorites__", a
  // category id).
  std::string id;
  // The category page key (the merged key or the id).
  std::string pageKey;
  // The live category handed to the grid, the panel and playback.
  std::optional<std::string> liveCategoryId;
  const CategoryWithChannels* category = nullptr;
};
// The effective selection of `selected` among `categories`: Home for none,
// the fixed entries as themselves, a listed category, else Home.
TvGuideSelection tvGuideSelection(const std::optional<std::string>& selected,
                                  const std::vector<CategoryWithChannels>& categories);
// "HH:mm" in local time, in every locale.
std::string tvGuideTime(const DateTime& at);

// The Live tab of the TV layout: the category sidebar, the preview banner
// (not on Home) and the content — the live discovery home, the favourites
// or one category's channels as the programme grid (display mode `epg`) or
// the channel panel. It holds the selection (Home at start, kept only
// while the guide exists), reads the selection's channels, applies the
// now-playing previews to them, and moves the remote's focus between the
// rail, the sidebar and the content.
//
// Thread affinity: the UI thread.
class TvEpgGuideModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the Live tab")
  Q_PROPERTY(View view READ view NOTIFY contentChanged)
  Q_PROPERTY(QString message READ message NOTIFY contentChanged)
  Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY contentChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool contentFocused READ contentFocused NOTIFY focusPanelChanged)
  Q_PROPERTY(int displayMode READ displayModeIndex NOTIFY displayModeChanged)
  Q_PROPERTY(
      QQuickItem* contentScope READ contentScope WRITE setContentScope NOTIFY contentScopeChanged)
  // The content's entry node: the grid's item, or the entry channel's tile.
  Q_PROPERTY(QQuickItem* entryNode READ entryNode WRITE setEntryNode NOTIFY entryNodeChanged)
  Q_PROPERTY(ombrix::EpgCategorySidebarModel* sidebar READ sidebar CONSTANT)
  Q_PROPERTY(ombrix::TvLiveChannelsPanelModel* panel READ panel CONSTANT)
  Q_PROPERTY(ombrix::LiveEpgGridModel* grid READ grid NOTIFY gridChanged)
  Q_PROPERTY(ombrix::LiveHomeModel* home READ home NOTIFY homeChanged)
  // The preview banner.
  Q_PROPERTY(bool bannerHasChannel READ bannerHasChannel NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerLogoUrl READ bannerLogoUrl NOTIFY bannerChanged)
  Q_PROPERTY(bool bannerLive READ bannerLive NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerBadge READ bannerBadge NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerLine READ bannerLine NOTIFY bannerChanged)
  Q_PROPERTY(QString bannerDescription READ bannerDescription NOTIFY bannerChanged)
  Q_PROPERTY(bool bannerSkeleton READ bannerSkeleton NOTIFY bannerChanged)
  // The programme's progress from 0 to 1; negative: no bar.
  Q_PROPERTY(double bannerProgress READ bannerProgress NOTIFY bannerChanged)

 public:
  enum class View { loading, failed, noLiveChannels, home, empty, guide, panel };
  Q_ENUM(View)
  enum class FocusPanel { categories, channels };

  explicit TvEpgGuideModel(TvEpgGuideServices services, QObject* parent = nullptr);
  ~TvEpgGuideModel() override;

  // ---- Inputs of the Live tab ----
  void setDisplayMode(LiveDisplayMode mode);
  LiveDisplayMode displayMode() const { return mode_; }
  int displayModeIndex() const { return static_cast<int>(mode_); }
  bool active() const { return active_; }
  void setActive(bool active);
  QQuickItem* contentScope() const { return contentScope_; }
  void setContentScope(QQuickItem* scope);
  QQuickItem* entryNode() const { return entryNode_; }
  void setEntryNode(QQuickItem* node);

  // ---- State ----
  View view() const { return view_; }
  QString message() const { return message_; }
  bool bannerShown() const { return selection_.kind != TvGuideSelection::Kind::home; }
  const TvGuideSelection& selection() const { return selection_; }
  const std::optional<std::string>& selectedCategoryId() const { return selectedCategoryId_; }
  const ChannelRefList& shownChannels() const { return shown_; }
  bool hasMore() const { return hasMore_; }
  std::optional<int64_t> count() const { return count_; }
  FocusPanel focusPanel() const { return focusPanel_; }
  bool contentFocused() const { return focusPanel_ == FocusPanel::channels; }
  int focusRequest() const { return focusRequest_; }
  int focusedRow() const { return focusedRow_; }
  const ChannelRef& previewChannel() const { return previewChannel_; }
  const std::optional<EpgProgram>& previewProgramme() const { return previewProgramme_; }
  EpgCategorySidebarModel* sidebar() const { return sidebar_; }
  TvLiveChannelsPanelModel* panel() const { return panel_; }
  LiveEpgGridModel* grid() const { return grid_; }
  LiveHomeModel* home() const { return home_; }

  bool bannerHasChannel() const { return previewChannel_ != nullptr; }
  QString bannerTitle() const;
  QString bannerLogoUrl() const;
  bool bannerLive() const;
  QString bannerBadge() const;
  QString bannerLine() const;
  QString bannerDescription() const;
  bool bannerSkeleton() const;
  double bannerProgress() const;

  // ---- Operations ----
  void selectCategory(const std::string& id, bool enterCategory = false);
  Q_INVOKABLE void selectEntry(const QString& id, bool enterCategory = false) {
    selectCategory(id.toStdString(), enterCategory);
  }
  Q_INVOKABLE void enterContent();
  Q_INVOKABLE void returnToSidebar();
  Q_INVOKABLE void retry();
  // The content scope's key handler: true when the key is used.
  Q_INVOKABLE bool contentKey(int qtKey, bool isRepeat, bool descendantFocused);
  // The content scope's focus changed.
  Q_INVOKABLE void contentFocusChanged();
  void focusReadyContent();
  // The programme grid's selection: its row, channel and programme.
  void gridSelectionChanged(int row, const Channel& channel,
                            const std::optional<EpgProgram>& programme);
  void openChannel(const Channel& channel);
  void openChannelQuickActions(const Channel& channel);
  // Loads the next page of the selection (only categories with pages).
  void loadMore();

 signals:
  void contentChanged();
  void activeChanged();
  void focusPanelChanged();
  void displayModeChanged();
  void contentScopeChanged();
  void entryNodeChanged();
  void gridChanged();
  void homeChanged();
  void bannerChanged();

 private:
  Clock& clock() const;
  void followPage();
  void update();
  void setPreview(ChannelRef channel, std::optional<EpgProgram> programme);
  void syncGrid();
  void syncHome();
  void scheduleContentFocus();
  bool routeCurrent() const;
  bool contentScopeHoldsFocus() const;

  TvEpgGuideServices services_;
  EpgCategorySidebarModel* sidebar_;  // child
  TvLiveChannelsPanelModel* panel_;   // child
  LiveEpgGridModel* grid_ = nullptr;  // child, in guide mode with channels
  LiveHomeModel* home_ = nullptr;     // child, while Home shows
  TvGuideNowPlaying nowPlaying_;
  LiveDisplayMode mode_ = LiveDisplayMode::epg;
  bool active_ = false;
  QPointer<QQuickItem> contentScope_;
  QPointer<QQuickItem> entryNode_;

  std::optional<std::string> selectedCategoryId_;
  TvGuideSelection selection_;
  FocusPanel focusPanel_ = FocusPanel::categories;
  int focusRequest_ = 0;
  int focusedRow_ = 0;
  ChannelRef previewChannel_;
  std::optional<EpgProgram> previewProgramme_;
  bool previewSeeded_ = false;

  // The cells' last values.
  std::vector<CategoryWithChannels> categories_;
  bool categoriesHaveValue_ = false;
  bool categoriesLoading_ = true;
  bool categoriesFailed_ = false;
  std::string pageFollowed_;
  ChannelRefList input_;
  std::vector<ChannelRef> addonChannels_;
  ChannelRefList empty_ = std::make_shared<const std::vector<ChannelRef>>();
  bool pageLoading_ = false;
  bool pageFailed_ = false;
  bool pageHasMore_ = false;
  std::optional<int64_t> pageTotal_;
  EpgPreviewMapRef previews_;
  EpgRefreshState refreshState_;

  View view_ = View::loading;
  QString message_;
  ChannelRefList shown_;
  bool hasMore_ = false;
  std::optional<int64_t> count_;
  ChannelRefList gridChannels_;

  state::ProviderSubscription categoriesSub_;
  state::ProviderSubscription pageSub_;
  state::ProviderSubscription previewsSub_;
  state::ProviderSubscription refreshSub_;
  bool updating_ = false;
  bool updateAgain_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
