#pragma once

#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "models/app_menu_item.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// The menu reorder sheet: the main menu's entries that this layout offers
// (home, movies, series, live and lists; on TV also search and calendar) in
// the profile's order, each shown or hidden. Every change goes through the
// menu customization's notifier, which publishes it at once; the rows follow
// its value. The desktop list reports drops, the TV cards single steps.
//
// Thread affinity: the UI thread.
class MenuReorderSheetModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // The TV layout (cards with Up and Down); set before the model starts.
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY changed)
  // Rows {key, label, hidden, position, canMoveUp, canMoveDown}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit MenuReorderSheetModel(QObject* parent = nullptr);
  // Over `container` (outlives the model), started at once.
  MenuReorderSheetModel(state::ProviderContainer* container, bool tv, QObject* parent = nullptr);

  bool tv() const { return tv_; }
  void setTv(bool tv);
  QVariantList rows() const;

  // The entries the sheet offers, and those of them in the profile's order.
  std::vector<AppMenuItem> availableItems() const;
  std::vector<AppMenuItem> visibleItems() const;
  // The notifier's value, or the default while it has none.
  MenuCustomization customization() const;
  bool isHidden(AppMenuItem item) const;

  // The list's drop: the row at `oldIndex` lands at `newIndex`, its index
  // after the move.
  Q_INVOKABLE void move(int oldIndex, int newIndex);
  // A card's Up and Down: one place.
  Q_INVOKABLE void moveUp(int index);
  Q_INVOKABLE void moveDown(int index);
  // The eye button of the row at `index`; hiding the last visible entry or
  // the last tab changes nothing (and says nothing).
  Q_INVOKABLE void toggleVisibility(int index);
  // "Reset": the default order and visibility.
  Q_INVOKABLE void reset();

  void start();
  void componentComplete() override;

 signals:
  void changed();

 private:
  // Calls the notifier's reorder in its before-removal convention.
  void reorderTo(int index, int beforeRemovalIndex);

  state::ProviderContainer* container_ = nullptr;
  bool tv_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
