#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QVariantMap>

#include "app/home/home_feed_plan.h"
#include "app/home/home_hero_model.h"
#include "app/home/home_section_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The Home tab for QML (HomeTab.qml): its state (the list, the first-sync
// waiting card or the empty state), the list's entries keyed by section id
// (the hero, the expiry banner, the sections with their own models, the
// reorder button), the TV row order and the list's sizes.
//
// It watches its cells through narrow keys (the visible sections as a bit
// mask, the sources as the three-flag sync summary, …) and rebuilds the
// entries only when one of them changes; an entry that stays keeps its
// section model, so reordering or hiding other sections keeps its state.
//
// Thread affinity: the UI thread.
class HomeTabModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the application")
  Q_PROPERTY(ombrix::HomeTabModel::State state READ state NOTIFY planChanged)
  Q_PROPERTY(bool heroAtTop READ heroAtTop NOTIFY planChanged)
  Q_PROPERTY(bool contentSyncing READ contentSyncing NOTIFY planChanged)
  Q_PROPERTY(bool tmdbSyncing READ tmdbSyncing NOTIFY planChanged)
  Q_PROPERTY(QStringList rowIds READ rowIds NOTIFY planChanged)
  Q_PROPERTY(ombrix::HomeHeroModel* hero READ hero CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  // Home is the shell's selected tab (the TV row order follows it).
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  enum class State { list, waiting, empty };
  Q_ENUM(State)
  enum class EntryKind { hero, banner, section, collection, reorderButton };
  Q_ENUM(EntryKind)
  enum Role { KeyRole = Qt::UserRole + 1, KindRole, SectionRole, RowIdRole, PositionRole };

  struct Services {
    HomeSectionServices sections;
    bool chromecastLike = false;
  };

  explicit HomeTabModel(Services services, QObject* parent = nullptr);
  ~HomeTabModel() override;

  State state() const { return static_cast<State>(plan_.state); }
  bool heroAtTop() const { return plan_.heroAtTop; }
  bool contentSyncing() const { return inputs_.sync.contentSyncing; }
  bool tmdbSyncing() const { return inputs_.sync.tmdbSyncing; }
  QStringList rowIds() const;
  HomeHeroModel* hero() const { return hero_.get(); }
  bool tv() const { return services_.sections.tv; }
  bool active() const { return active_; }
  void setActive(bool active);

  const HomeFeedPlan& plan() const { return plan_; }
  const HomeFeedInputs& inputs() const { return inputs_; }
  // The section model of an entry shown now; null otherwise.
  HomeSectionModel* sectionModel(const std::string& key) const;
  // How often the entries were rebuilt (unrelated changes rebuild none).
  int rebuilds() const { return rebuilds_; }

  // topPadding, bottomPadding, cacheExtent, startPadding, wide; with
  // `heroAtTop` as the property gives it (passed, so that a binding on the
  // layout follows the hero coming or going).
  Q_INVOKABLE QVariantMap layout(qreal width, qreal height, qreal safeTop, qreal safeBottom,
                                 qreal contentRowHeight, bool heroAtTop) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void planChanged();
  void activeChanged();
  // The remote's previous key at a row's start (TV): the focus goes to the
  // navigation rail (unless the services handle it).
  void moveLeftRequested();

 private:
  void watch();
  void refresh();
  void apply(HomeFeedPlan plan);
  void publishRowOrder();
  std::unique_ptr<HomeSectionModel> makeSection(const HomeFeedEntry& entry);

  Services services_;
  std::unique_ptr<HomeHeroModel> hero_;
  HomeFeedInputs inputs_;
  HomeFeedPlan plan_;
  bool planned_ = false;
  bool active_ = false;
  int rebuilds_ = 0;
  std::map<std::string, std::unique_ptr<HomeSectionModel>> sections_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
