#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/app_menu_item.h"
#include "providers/refresh_groups.h"
#include "runtime/state/state.h"

namespace ombrix {

class AppMetaStorage;

// The app-meta row that holds the last menu arrangement of any profile; it
// seeds the legacy claimant profile that has none yet.
inline constexpr const char* kMenuCustomizationMetaKey = "ui:menu-customization-v1";

// The app-meta table the menu arrangement is mirrored into (the local
// database's; tests give an in-memory one).
extern const state::Provider<std::shared_ptr<AppMetaStorage>> menuCustomizationAppMetaProvider;

// The profile's arrangement of the main menu. It loads from the preference
// profile's "menu_customization" (the preference store's active profile, else
// the selected one), else once from the app-meta row, and loads again when
// the selected profile changes. Every change becomes the value at once, then
// is written to the preference and to the app-meta row; a failed write fails
// the returned task and keeps the published value. UI thread only.
class MenuCustomizationNotifier : public state::AsyncNotifier<MenuCustomization> {
 public:
  QCoro::Task<MenuCustomization> build(state::Ref& ref) override;

  // Moves the item at `oldIndex` of `visibleItems` (the order as a sheet
  // shows it) to `newIndex`, counted before the removal (one place down is
  // the index plus 2); the other items of the full order keep their places.
  virtual QCoro::Task<void> reorder(int oldIndex, int newIndex,
                                    std::vector<AppMenuItem> visibleItems);
  // Shows a hidden item or hides a shown one. `defaultHidden`: `item` is the
  // entry this layout hides by default (shown, it is recorded as explicitly
  // shown). Hiding the last visible one of `offeredItems`, or the last
  // visible one that opens a tab, changes nothing.
  virtual QCoro::Task<void> toggleVisibility(AppMenuItem item,
                                             std::vector<AppMenuItem> offeredItems,
                                             bool defaultHidden);
  // Back to the default order with nothing hidden or explicitly shown.
  virtual QCoro::Task<void> reset();

 protected:
  // The present value, or the default one while there is none.
  MenuCustomization current() const;

 private:
  QCoro::Task<void> persist(MenuCustomization customization);
  std::optional<std::string> preferenceProfile();
};

extern const state::AsyncNotifierProvider<MenuCustomizationNotifier> menuCustomizationProvider;

}  // namespace ombrix
