#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/sources/deferred_reorder_session.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// One row of the priority sheet: a source, or an installed stream add-on.
struct PriorityItem {
  std::string id;
  std::string name;
  bool isExtension = false;
  // "src:<id>" or "ext:<id>": a row keeps its identity when it moves.
  std::string key() const { return (isExtension ? "ext:" : "src:") + id; }
  friend bool operator==(const PriorityItem&, const PriorityItem&) = default;
};

struct SourcePrioritySheetServices {
  state::ProviderContainer* container = nullptr;  // outlives the sheet
  // The snack bar ("Something went wrong").
  std::function<void(const QString&)> showSnackBar;
};

// The source-priority sheet: the profile's sources in priority order, which
// the user rearranges (drag, or the list's move keys) and saves as the new
// ranking, or resets to the default order (oldest first). The working order
// is built once from the sources and the ranking together and stays the
// sheet's own until a save closes the sheet or a reset rebuilds it from
// fresh data. Stream add-ons have a row kind of their own, after the
// sources, but the sheet lists none: it keeps no add-on order.
//
// Thread affinity: the UI thread.
class SourcePrioritySheetModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::SourcePrioritySheetModel::View view READ view NOTIFY changed)
  // Rows {key, id, name, isExtension, position, first}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)

 public:
  // Loading, fewer than two rows (nothing to order), or the list.
  enum class View { Loading, NeedMore, List };
  Q_ENUM(View)

  explicit SourcePrioritySheetModel(QObject* parent = nullptr);
  SourcePrioritySheetModel(SourcePrioritySheetServices services, QObject* parent = nullptr);
  ~SourcePrioritySheetModel() override;

  View view() const;
  QVariantList rows() const;
  bool dirty() const { return dirty_; }
  bool saving() const { return saving_; }
  // The working order; none until sources and ranking have loaded.
  std::optional<std::vector<PriorityItem>> order() const;

  // A drop: the item at `oldIndex` lands at `newIndex` (its final place).
  Q_INVOKABLE void move(int oldIndex, int newIndex);
  Q_INVOKABLE void moveUp(int index);
  Q_INVOKABLE void moveDown(int index);
  // Saves the order (sources and add-ons separately) and closes the sheet;
  // a failure keeps the sheet, its order and its save action.
  Q_INVOKABLE void save();
  QCoro::Task<void> saveNow();
  // After the user confirmed: forgets the ranking and rebuilds the list.
  Q_INVOKABLE void reset();
  QCoro::Task<void> resetNow();

  void start();
  void componentComplete() override;

 signals:
  void changed();
  void closeRequested();

 private:
  void build();
  void failed();

  SourcePrioritySheetServices services_;
  bool started_ = false;
  std::optional<DeferredReorderSession<PriorityItem>> session_;
  bool dirty_ = false;
  bool saving_ = false;
  bool resetting_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
