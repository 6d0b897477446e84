/*
 * Turns the customization held by a state provider into rows for a QML list and sends edits back
 * to that provider's notifier. Nothing is cached: order and hidden flags are read from the
 * container on each call, and the changed signal tells QML to read them again. For an edit the
 * notifier gets the call, and the new value comes back through the subscription. Without a
 * container, reads fall back to the default customization and edits do nothing.
 */
#include "app/kit/menu_reorder_sheet_model.h"

#include <algorithm>

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/menu_item_label.h"
#include "base/async/async.h"
#include "providers/menu_customization_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

MenuReorderSheetModel::MenuReorderSheetModel(QObject* parent)
    : ContentModel(parent), tv_(PlatformUtils::isTVCached()) {}

MenuReorderSheetModel::MenuReorderSheetModel(state::ProviderContainer* container, bool tv,
                                             QObject* parent)
    : ContentModel(parent), container_(container), tv_(tv) {
  start();
}

void MenuReorderSheetModel::setTv(bool tv) {
  if (tv_ == tv) return;
  tv_ = tv;
  emit changed();
}

void MenuReorderSheetModel::componentComplete() {
  // A container passed to the constructor wins over the content's own.
  if (content() && !container_) container_ = &content()->container();
  start();
}

void MenuReorderSheetModel::start() {
  // A repeated start keeps the first subscription, so componentComplete after the container
  // constructor does not listen twice.
  if (!container_ || subscription_.isActive()) return;
  subscription_ = container_->listen(
      menuCustomizationProvider,
      [this](const state::AsyncValue<MenuCustomization>&) { emit changed(); },
      /*fireImmediately=*/false);
  // The listener skips the current value, so this signal makes QML replace rows it read before the
  // container was there.
  emit changed();
}

MenuCustomization MenuReorderSheetModel::customization() const {
  if (!container_) return {};
  return container_->read(menuCustomizationProvider).valueOrNull().value_or(MenuCustomization{});
}

std::vector<AppMenuItem> MenuReorderSheetModel::availableItems() const {
  std::vector<AppMenuItem> out{AppMenuItem::home, AppMenuItem::movies, AppMenuItem::series,
                               AppMenuItem::live, AppMenuItem::lists};
  if (tv_) {
    out.push_back(AppMenuItem::search);
    out.push_back(AppMenuItem::calendar);
  }
  return out;
}

std::vector<AppMenuItem> MenuReorderSheetModel::visibleItems() const {
  const std::vector<AppMenuItem> available = availableItems();
  std::vector<AppMenuItem> out;
  // Hidden entries stay in the result, since only the layout filters here; the row indexes used by
  // the moves and the toggle point into this list.
  for (const AppMenuItem item : customization().order) {
    if (std::find(available.begin(), available.end(), item) != available.end()) out.push_back(item);
  }
  return out;
}

bool MenuReorderSheetModel::isHidden(AppMenuItem item) const {
  return customization().isHiddenFor(item, tv_);
}

QVariantList MenuReorderSheetModel::rows() const {
  const MenuCustomization menu = customization();
  const std::vector<AppMenuItem> items = visibleItems();
  QVariantList out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AppMenuItem item = items[i];
    out.push_back(QVariantMap{
        {QStringLiteral("key"), QString::fromUtf8(appMenuItemName(item).data(),
                                                  static_cast<int>(appMenuItemName(item).size()))},
        {QStringLiteral("label"), menuItemLabel(item)},
        {QStringLiteral("hidden"), menu.isHiddenFor(item, tv_)},
        {QStringLiteral("position"), static_cast<int>(i)},
        {QStringLiteral("canMoveUp"), i > 0},
        {QStringLiteral("canMoveDown"), i + 1 < items.size()},
    });
  }
  return out;
}

void MenuReorderSheetModel::reorderTo(int index, int beforeRemovalIndex) {
  if (!container_) return;
  auto& notifier = container_->read(menuCustomizationProvider.notifier());
  detach(notifier.reorder(index, beforeRemovalIndex, visibleItems()), "menu");
}

void MenuReorderSheetModel::move(int oldIndex, int newIndex) {
  if (oldIndex == newIndex) return;
  // The target is counted with the moved row still in the list: in a move from 1 to 3 the row goes
  // before index 4, from 3 to 1 before index 1.
  reorderTo(oldIndex, oldIndex < newIndex ? newIndex + 1 : newIndex);
}

void MenuReorderSheetModel::moveUp(int index) {
  if (index > 0) reorderTo(index, index - 1);
}

void MenuReorderSheetModel::moveDown(int index) {
  // Going down one place means passing the next row: from 1 the target is 3, as 2 is the slot the
  // row already fills.
  if (index + 1 < static_cast<int>(visibleItems().size())) reorderTo(index, index + 2);
}

void MenuReorderSheetModel::toggleVisibility(int index) {
  const std::vector<AppMenuItem> items = visibleItems();
  if (!container_ || index < 0 || index >= static_cast<int>(items.size())) return;
  const AppMenuItem item = items[index];
  // The entry this layout hides by default: hidden in the default arrangement.
  const bool defaultHidden = MenuCustomization{}.isHiddenFor(item, tv_);
  auto& notifier = container_->read(menuCustomizationProvider.notifier());
  detach(notifier.toggleVisibility(item, availableItems(), defaultHidden), "menu");
}

void MenuReorderSheetModel::reset() {
  if (!container_) return;
  detach(container_->read(menuCustomizationProvider.notifier()).reset(), "menu");
}

}  // namespace ombrix
