#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app/kit/text_shadows.h"
#include "app/shell/dock_scroll_tracker.h"
#include "app/shell/shell_banners.h"
#include "core/sync/sync_records.h"
#include "models/app_menu_item.h"
#include "models/profile.h"
#include "providers/live_browse_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/state/container.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// What the main shell reads of the application's state.
struct MainShellInputs {
  // The profile's sources (the previous list while one loads or after a
  // failure; none while there is none) and whether a load runs.
  std::optional<std::vector<SourceSyncFlags>> sources;
  bool sourcesLoading = false;
  // The enabled add-ons; none while they load.
  std::optional<std::vector<StremioAddonEntry>> addons;
  MenuCustomization menu;
  bool floatingDock = true;
  VisualThemeId visualTheme = VisualThemeId::origin;
  std::optional<SyncProgressEvent> latestProgress;
  std::optional<double> tmdbProgress;
  std::optional<Profile> profile;
  // The home hero has items for the current language.
  bool heroItems = false;
  // A streaming stick with little memory (`PlaybackDeviceProfile::
  // isChromecastLike`): on TV, hidden catalogue tabs are not kept.
  bool lowMemoryDevice = false;
};

// What the main shell does outside itself.
struct MainShellServices {
  std::function<void(const std::string&)> push;
  std::function<void()> closeApplication;
  // Empties the backend client's whole response cache (never fails).
  std::function<QCoro::Task<void>()> clearResponseCache;
  // Drops the cached content cells so every list reloads.
  std::function<void()> invalidateContent;
  std::function<void(std::string)> setLiveCategory;
  // Asked before leaving the current profile; true allows.
  std::function<QCoro::Task<bool>()> guardKidsProfileExit;
  // Runs a callback after the current frame (default: after this event).
  std::function<void(std::function<void()>)> afterFrame;
  std::function<DateTime()> now;
};

// The menu destinations as rows (roles "item", "itemLabel", "itemSymbol").
// A new list is applied as the row removals and insertions that turn the
// old one into it, so a view keeps the entries that stay (and the focus
// one of them holds) instead of rebuilding them all.
//
// Thread affinity: the UI thread.
class ShellDestinationList : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { ItemRole = Qt::UserRole + 1, LabelRole, SymbolRole };

  // `label` and `symbol` describe an item when a view asks for it.
  ShellDestinationList(std::function<QString(AppMenuItem)> label,
                       std::function<int(AppMenuItem)> symbol, QObject* parent = nullptr);

  void setItems(const std::vector<AppMenuItem>& items);
  // The labels in the new language (the rows stay).
  void retranslate();
  const std::vector<AppMenuItem>& items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::function<QString(AppMenuItem)> label_;
  std::function<int(AppMenuItem)> symbol_;
  std::vector<AppMenuItem> items_;
};

// The main shell of "/home" for QML: the four tabs (Home, Movies, Series,
// Live) built on first visit and kept, the menu destinations, the side rail
// (600 wide and more) or the phone app bar and dock, the sync and TMDB
// banners, the dock's scroll rule and the reset of cached content when a
// TMDB matching ends.
//
// `inputsChanged` is called by whoever watches the cells the shell reads;
// `width` and `height` by the view.
//
// Thread affinity: the UI thread.
class MainShellModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
  Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY layoutChanged)
  // The side rail layout (TV, or 600 wide and more), else the phone layout.
  Q_PROPERTY(bool rail READ rail NOTIFY layoutChanged)
  // The TV layouts (the platform's TV flag, fixed for the model's life).
  Q_PROPERTY(bool tv READ tv CONSTANT)
  // Each: {item, label, symbol} in menu order.
  Q_PROPERTY(QVariantList destinations READ destinations NOTIFY menuChanged)
  // The same as rows that change in place (the rail keeps its entries).
  Q_PROPERTY(QAbstractItemModel* destinationList READ destinationList CONSTANT)
  Q_PROPERTY(QString selectedItem READ selectedItem NOTIFY tabsChanged)
  Q_PROPERTY(QString activeItem READ activeItem NOTIFY tabsChanged)
  Q_PROPERTY(int activeIndex READ activeIndex NOTIFY tabsChanged)
  // The active tab is Home (its hero under the app bar) or Series (with
  // the calendar action).
  Q_PROPERTY(bool homeActive READ homeActive NOTIFY tabsChanged)
  Q_PROPERTY(bool seriesActive READ seriesActive NOTIFY tabsChanged)
  // Bit i set: tab i was built (visited).
  Q_PROPERTY(int builtTabs READ builtTabs NOTIFY tabsChanged)
  Q_PROPERTY(bool liveVisible READ liveVisible NOTIFY menuChanged)
  // Raised on each new visit of Live: the tab starts afresh.
  Q_PROPERTY(int liveGeneration READ liveGeneration NOTIFY tabsChanged)
  Q_PROPERTY(bool railExpanded READ railExpanded WRITE setRailExpanded NOTIFY railExpandedChanged)
  Q_PROPERTY(bool dockCompact READ dockCompact NOTIFY dockCompactChanged)
  Q_PROPERTY(bool floatingDock READ floatingDock NOTIFY appearanceChanged)
  Q_PROPERTY(bool heroPassed READ heroPassed NOTIFY heroChanged)
  // The phone app bar is transparent over the Home hero.
  Q_PROPERTY(bool overHero READ overHero NOTIFY heroChanged)
  // The phone app bar's look: over the Home hero no background, and the
  // logo, the name and the search and settings icons white with the shadows
  // of text over a picture; elsewhere the page background and the theme's
  // text colour without shadows. The calendar icon never takes the hero's
  // form.
  Q_PROPERTY(QColor appBarColor READ appBarColor NOTIFY heroChanged)
  Q_PROPERTY(QColor appBarContentColor READ appBarContentColor NOTIFY heroChanged)
  Q_PROPERTY(ombrix::TextShadows appBarShadows READ appBarShadows NOTIFY heroChanged)
  Q_PROPERTY(QColor appBarCalendarColor READ appBarCalendarColor NOTIFY heroChanged)
  Q_PROPERTY(bool seasonal READ seasonal NOTIFY appearanceChanged)
  Q_PROPERTY(QString visualTheme READ visualTheme NOTIFY appearanceChanged)
  Q_PROPERTY(bool syncBannerShown READ syncBannerShown NOTIFY bannersChanged)
  Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY bannersChanged)
  Q_PROPERTY(bool tmdbBannerShown READ tmdbBannerShown NOTIFY bannersChanged)
  Q_PROPERTY(QString tmdbBannerText READ tmdbBannerText NOTIFY bannersChanged)
  Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
  // The profile's name, or "Manage profiles" without a profile.
  Q_PROPERTY(QString profileLabel READ profileLabel NOTIFY profileChanged)
  Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
  Q_PROPERTY(bool profileKids READ profileKids NOTIFY profileChanged)
  // The first letter of the profile's name (its tile).
  Q_PROPERTY(QString profileInitial READ profileInitial NOTIFY profileChanged)
  // The profile's avatar value; `profileHasAvatar` false when it has none.
  Q_PROPERTY(QString profileAvatar READ profileAvatar NOTIFY profileChanged)
  Q_PROPERTY(bool profileHasAvatar READ profileHasAvatar NOTIFY profileChanged)

 public:
  MainShellModel(MainShellServices services, std::function<MainShellInputs()> inputs,
                 QObject* parent = nullptr);
  ~MainShellModel() override;

  qreal width() const { return width_; }
  void setWidth(qreal width);
  qreal height() const { return height_; }
  void setHeight(qreal height);
  bool rail() const;
  bool tv() const { return tv_; }
  QVariantList destinations() const;
  ShellDestinationList* destinationList() { return &destinationList_; }
  QString selectedItem() const;
  QString activeItem() const;
  int activeIndex() const { return navigationIndex(active_); }
  bool homeActive() const { return active_ == AppMenuItem::home; }
  bool seriesActive() const { return active_ == AppMenuItem::series; }
  int builtTabs() const;
  bool liveVisible() const { return liveVisible_; }
  int liveGeneration() const { return liveGeneration_; }
  bool railExpanded() const { return railExpanded_; }
  void setRailExpanded(bool expanded);
  bool dockCompact() const { return dock_.compact(); }
  bool floatingDock() const { return in_.floatingDock; }
  bool heroPassed() const { return heroPassed_; }
  bool overHero() const;
  QColor appBarColor() const;
  QColor appBarContentColor() const;
  TextShadows appBarShadows() const;
  QColor appBarCalendarColor() const;
  bool seasonal() const;
  QString visualTheme() const;
  bool syncBannerShown() const { return summary_.syncing; }
  QString syncBannerText() const;
  bool tmdbBannerShown() const { return summary_.tmdbRunning; }
  QString tmdbBannerText() const;
  bool hasProfile() const { return in_.profile.has_value(); }
  QString profileLabel() const;
  QString profileName() const;
  bool profileKids() const { return in_.profile && in_.profile->isKids; }
  QString profileInitial() const;
  QString profileAvatar() const {
    return in_.profile ? QString::fromStdString(in_.profile->avatarUrl.value_or("")) : QString();
  }
  bool profileHasAvatar() const { return in_.profile && in_.profile->avatarUrl.has_value(); }
  // The title of tab `tab` (0 to 3).
  Q_INVOKABLE QString tabTitle(int tab) const;

  // Reads the inputs again.
  Q_INVOKABLE void inputsChanged();
  // What every menu, rail and dock entry calls ("home", "lists", …).
  Q_INVOKABLE void select(const QString& item);
  // The phone's back action: Home from another tab, else the quit question.
  Q_INVOKABLE void back();
  // Ask "Quit Ombrix Player?" (the TV back ladder's last step).
  Q_INVOKABLE void askToQuit() { emit exitConfirmationRequested(); }
  // The quit question answered "Quit".
  Q_INVOKABLE void quit();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void openProfiles();
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void openCalendar();
  // A scroll of tab `tab`'s vertical feed (offset from its start); `user`
  // when the user moves it (drag, wheel, keys).
  Q_INVOKABLE void feedScrolled(int tab, qreal offset, bool user);
  // Tab `tab`'s feed changed size with its offset at `offset`.
  Q_INVOKABLE void feedResized(int tab, qreal offset);

  // Keeps `subscriptions` (of the cells the inputs read) as long as the model.
  void keep(std::vector<state::ProviderSubscription> subscriptions) {
    subscriptions_ = std::move(subscriptions);
  }

  // For tests.
  const std::optional<double>& dockAnchor() const { return dock_.anchor(); }
  AppMenuItem selected() const { return selected_; }
  AppMenuItem active() const { return active_; }
  const std::vector<AppMenuItem>& visibleItems() const { return visible_; }

 signals:
  void layoutChanged();
  void menuChanged();
  void tabsChanged();
  void railExpandedChanged();
  void dockCompactChanged();
  void appearanceChanged();
  void heroChanged();
  void bannersChanged();
  void profileChanged();
  // Scroll tab `tab`'s feed back to its start (350 ms ease-out cubic, a
  // jump under reduced motion).
  void scrollToTopRequested(int tab);
  // Ask "Quit Ombrix Player?"; "Quit" calls `quit`.
  void exitConfirmationRequested();
  // A tab item was chosen (re-chosen on TV) and is now the active tab.
  void tabChosen(const QString& item);
  // The selected item is no longer a visible tab: sent before the active
  // tab changes, then `selectionCorrected` once the first visible tab (or
  // Home) is selected after the frame.
  void selectionCorrecting();
  void selectionCorrected();

 private:
  void apply(MainShellInputs in);
  void activateTab(AppMenuItem item);
  void resetDockScrollAnchor() { dock_.reset(); }
  void correctSelection();
  void handleTmdbRunningTransition(bool running);
  QCoro::Task<void> resetContent();
  QCoro::Task<void> guardedPush(std::string location);
  void later(std::function<void()> fn);
  std::optional<double> heroThreshold() const;
  void updateHero(int tab, qreal offset);

  bool tv_ = false;
  MainShellServices services_;
  std::function<MainShellInputs()> inputs_;
  MainShellInputs in_;
  ShellSourceSummary summary_;
  qreal width_ = 0;
  qreal height_ = 0;
  AppMenuItem selected_ = AppMenuItem::home;
  AppMenuItem active_ = AppMenuItem::home;
  std::set<int> visited_{0};
  int liveGeneration_ = 0;
  bool liveVisible_ = true;
  std::vector<AppMenuItem> visible_;
  ShellDestinationList destinationList_;
  std::set<int> feeds_;  // tabs whose feed has reported a scroll
  DockScrollTracker dock_;
  bool railExpanded_ = false;
  bool heroPassed_ = false;
  bool lastTmdbRunning_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
