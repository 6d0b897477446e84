#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/live/live_home_model.h"
#include "app/live/live_tab_rules.h"
#include "models/category_with_channels.h"
#include "runtime/state/async_value.h"
#include "runtime/state/container.h"

namespace ombrix {

class LiveTabFeedModel;
class TvEpgGuideModel;
struct LiveTabFeedServices;

// The chips of the live tab, one row per entry: its id, its label (the
// category's name; "Home" and "Favorites" for the fixed entries), its kind
// and whether it is the selected one.
//
// Thread affinity: the UI thread.
class LiveTabEntriesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the live tab")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum class Kind { home, favorites, category };
  Q_ENUM(Kind)
  enum Role { EntryIdRole = Qt::UserRole + 1, LabelRole, KindRole, SelectedRole };

  using QAbstractListModel::QAbstractListModel;

  void reset(const std::vector<CategoryWithChannels>& categories, const std::string& selected);
  void select(const std::string& selected);
  // The labels of the live home and the favourites in the new language.
  void retranslate();
  const std::vector<std::string>& ids() const { return ids_; }
  int indexOf(const std::string& id) const;
  int count() const { return static_cast<int>(ids_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<std::string> ids_;
  std::vector<QString> labels_;
  int selected_ = -1;
};

// The live tab outside TV: the chips of its entries (the live home, the
// favourites, every live category), the header of the selected entry (its
// heading, the display-mode button, the favourites reorder), the phone
// pager's rules and the swipe between neighbours, the loading, error,
// waiting and empty states of the category list, and the feeds of the
// entries (`createFeed`). The selection lives in `liveBrowseProvider`; one
// that names no listed category shows the live home without being cleared.
//
// Thread affinity: the UI thread.
class LiveTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the application content")
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool waitingContent READ waitingContent NOTIFY statusChanged)
  Q_PROPERTY(bool waitingLive READ waitingLive NOTIFY statusChanged)
  Q_PROPERTY(QString waitingTitle READ waitingTitle NOTIFY statusChanged)
  Q_PROPERTY(QString waitingBody READ waitingBody NOTIFY statusChanged)
  Q_PROPERTY(QStringList waitingPills READ waitingPills NOTIFY statusChanged)
  Q_PROPERTY(ombrix::LiveTabEntriesModel* entries READ entries CONSTANT)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
  Q_PROPERTY(
      ombrix::LiveTabEntriesModel::Kind selectedKind READ selectedKind NOTIFY selectionChanged)
  Q_PROPERTY(bool headerShown READ headerShown NOTIFY selectionChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY selectionChanged)
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool phoneLayout READ phoneLayout NOTIFY layoutChanged)
  Q_PROPERTY(Mode displayMode READ displayMode NOTIFY layoutChanged)
  Q_PROPERTY(Mode nextMode READ nextMode NOTIFY layoutChanged)
  Q_PROPERTY(QString nextModeLabel READ nextModeLabel NOTIFY layoutChanged)
  Q_PROPERTY(bool swipeEnabled READ swipeEnabled NOTIFY layoutChanged)
  Q_PROPERTY(bool reordering READ reordering WRITE setReordering NOTIFY reorderingChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY layoutChanged)
  // The Live / Replay switch (at 600 wide and more, never on TV) and its
  // choice, `live` whenever the tab is made.
  Q_PROPERTY(bool switchShown READ switchShown NOTIFY layoutChanged)
  Q_PROPERTY(LiveMode liveMode READ liveMode WRITE setLiveMode NOTIFY layoutChanged)
  Q_PROPERTY(bool replayShown READ replayShown NOTIFY layoutChanged)

 public:
  enum class Status { loading, failed, waiting, empty, content };
  Q_ENUM(Status)
  // The display modes, in the stored enum's order.
  enum class Mode { epg, list, grid };
  Q_ENUM(Mode)
  enum class PagerMove { none, animate, jump };
  enum class LiveMode { live, replay };
  Q_ENUM(LiveMode)
  Q_ENUM(PagerMove)

  struct Services {
    state::ProviderContainer* container = nullptr;
    bool tv = false;
    // What the feeds of the entries use (the opening of a channel …).
    std::function<LiveTabFeedServices()> feedServices;
    // What the live home entry shown in `view` uses; its category choice
    // is the tab's own.
    std::function<LiveHomeServices(QObject* view)> homeServices;
  };

  explicit LiveTabModel(Services services, QObject* parent = nullptr);
  ~LiveTabModel() override;

  Status status() const { return status_; }
  bool waitingContent() const { return waiting_.content; }
  bool waitingLive() const { return waiting_.live; }
  QString waitingTitle() const;
  QString waitingBody() const;
  QStringList waitingPills() const;
  LiveTabEntriesModel* entries() const { return entries_; }
  int selectedIndex() const { return entries_->indexOf(selected_); }
  QString selectedId() const { return QString::fromStdString(selected_); }
  const std::string& selectedEntry() const { return selected_; }
  LiveTabEntriesModel::Kind selectedKind() const;
  bool headerShown() const { return status_ == Status::content && selected_ != kLiveTabHomeId; }
  QString heading() const;
  qreal width() const { return width_; }
  void setWidth(qreal width);
  bool phoneLayout() const;
  Mode displayMode() const { return static_cast<Mode>(mode()); }
  LiveDisplayMode mode() const;
  Mode nextMode() const;
  QString nextModeLabel() const;
  bool swipeEnabled() const { return !phoneLayout() && mode() != LiveDisplayMode::epg; }
  bool reordering() const { return reordering_; }
  void setReordering(bool on);
  bool active() const { return active_; }
  void setActive(bool active);
  bool reducedMotion() const { return reducedMotion_; }
  bool switchShown() const { return !services_.tv && width_ >= kLiveTabPhoneWidth; }
  LiveMode liveMode() const { return liveMode_; }
  void setLiveMode(LiveMode mode);
  // The catch-up browser in place of the channels.
  bool replayShown() const { return switchShown() && liveMode_ == LiveMode::replay; }
  void setReducedMotion(bool on);
  // The category of an entry id, when listed.
  const CategoryWithChannels* categoryOf(const std::string& id) const;

  // A chip tapped (also the selected one).
  Q_INVOKABLE void select(int index);
  Q_INVOKABLE void selectId(const QString& id);
  // The display-mode button, and the phone's "TV guide" button.
  Q_INVOKABLE void cycleDisplayMode();
  Q_INVOKABLE void showGuide();
  // A horizontal release at `velocity` px/s over the feed (not on phones).
  Q_INVOKABLE void swipeEnded(double velocity);
  // The phone pager settled at page value `page`.
  Q_INVOKABLE void pagerSettled(double page);
  // How the pager moves to the selected page from `currentPage` (negative:
  // it has no position yet).
  Q_INVOKABLE ombrix::LiveTabModel::PagerMove pagerMove(double currentPage) const;
  Q_INVOKABLE void retry();
  // The feed of one entry; it lives as long as `view`.
  Q_INVOKABLE ombrix::LiveTabFeedModel* createFeed(const QString& entryId, QObject* view);
  // The live home of the "__live_home__" entry, owned by `view`; it shows
  // the tab's categories as its groups and selects one when a group opens.
  Q_INVOKABLE ombrix::LiveHomeModel* createHome(QObject* view);
  Q_MOC_INCLUDE("app/live/tv_epg_guide_model.h")
  // The TV guide that is the tab under TV, owned by `view`: its display
  // mode is the tab's stored one, its mode entry steps it; it hands focus
  // to the rail and registers its entry with `focus` (may be null).
  Q_INVOKABLE ombrix::TvEpgGuideModel* createGuide(QObject* view, QObject* focus);

 signals:
  void statusChanged();
  void selectionChanged();
  void layoutChanged();
  void reorderingChanged();
  void activeChanged();
  // Scroll the chip at `index` into view, centred, over `duration` ms (0:
  // at once); once per change of the selected entry.
  void chipScrollRequested(int index, int duration);

 private:
  void readCategories(const state::AsyncValue<std::vector<CategoryWithChannels>>& value);
  void readSources();
  void resolveSelection();
  void requestChipScroll();

  Services services_;
  LiveTabEntriesModel* entries_;  // child
  QPointer<LiveHomeModel> home_;
  std::vector<CategoryWithChannels> categories_;
  Status status_ = Status::loading;
  LiveSyncWaiting waiting_;
  bool categoriesLoaded_ = false;
  std::optional<std::string> stored_;
  std::string selected_ = kLiveTabHomeId;
  std::optional<std::string> lastScrolled_;
  std::optional<LiveDisplayMode> storedMode_;
  qreal width_ = 0;
  bool reordering_ = false;
  bool active_ = true;
  bool reducedMotion_ = false;
  LiveMode liveMode_ = LiveMode::live;
  state::ProviderSubscription categoriesSub_;
  state::ProviderSubscription sourcesSub_;
  state::ProviderSubscription selectionSub_;
  state::ProviderSubscription modeSub_;
  state::ProviderSubscription mergeSub_;
  bool autoMerge_ = false;
};

}  // namespace ombrix
