/*
 * Keeps the main menu's arrangement as an async cell, stored per profile in the preferences and
 * mirrored into one app-meta row. Loading tries the profile's preference first and falls back to
 * the row, which may seed the profile. Changes run the other way: a pure helper computes a new
 * arrangement from the current value or refuses, and `persist` publishes the result before writing
 * it to both stores.
 */
#include "providers/menu_customization_cells.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <QCoro/QCoroTimer>

#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

const state::AsyncNotifierProvider<MenuCustomizationNotifier> menuCustomizationProvider(
    state::ProviderOptions{}
        .refreshedWith(syncedPreferencesRefreshGroup)
        .named("menuCustomizationProvider"));

const state::Provider<std::shared_ptr<AppMetaStorage>> menuCustomizationAppMetaProvider(
    [](state::Ref& ref) -> std::shared_ptr<AppMetaStorage> {
      return std::make_shared<AppMetaTableStorage>(*ref.watch(appDatabaseProvider));
    },
    state::ProviderOptions{}.named("menuCustomizationAppMetaProvider"));

namespace {

const std::string kPreferenceKey(preference_keys::kMenuCustomization);

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// The row of the app-meta table; none when it cannot be read (the default
// arrangement then stands).
QCoro::Task<std::optional<std::string>> readMetaRow(std::shared_ptr<AppMetaStorage> meta) {
  // Only this read has a fallback: a std::exception here is logged and counts as no row, while one
  // from `readPreference` leaves `build` and fails the load.
  try {
    auto reading = meta->get(kMenuCustomizationMetaKey);
    co_return co_await std::move(reading);
  } catch (const std::exception& e) {
    AppLogger::instance().warning("menu",
                                  std::string("[menu] stored arrangement skipped: ") + e.what());
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<std::string>> readPreference(std::string profileId) {
  auto reading = TokenStorage::getProfilePref(std::move(profileId), kPreferenceKey);
  co_return co_await std::move(reading);
}

// `visibleItems` with the item at `oldIndex` moved to `newIndex` (counted
// before the removal) and written back into the full order; none for an
// index outside the list.
std::optional<MenuCustomization> reordered(MenuCustomization menu, int oldIndex, int newIndex,
                                           const std::vector<AppMenuItem>& visibleItems) {
  const int count = static_cast<int>(visibleItems.size());
  // `newIndex` may equal `count`, which means a drop behind the last item; `oldIndex` must name an
  // existing item.
  if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) return std::nullopt;
  std::vector<AppMenuItem> moved = visibleItems;
  const AppMenuItem item = moved[oldIndex];
  moved.erase(moved.begin() + oldIndex);
  // Erasing shifts the later items down by one, so a target behind the old place is reduced by
  // one. With [A, B, C], moving 0 to 2 erases A, giving [B, C], and inserts at 1: [B, A, C].
  moved.insert(moved.begin() + (oldIndex < newIndex ? newIndex - 1 : newIndex), item);
  // Slots of items that are not visible are left alone; the others take the item now at the same
  // visible position. With the full order [A, X, B, C] and X not visible, the move above gives [B,
  // X, A, C]. The lookup uses the unmoved list, since `menu.order` still has the old arrangement.
  for (AppMenuItem& slot : menu.order) {
    const auto at = std::find(visibleItems.begin(), visibleItems.end(), slot);
    if (at != visibleItems.end()) slot = moved[at - visibleItems.begin()];
  }
  return menu;
}

// `item` shown when hidden, else hidden; none when hiding it would leave no
// visible offered item or no visible tab.
std::optional<MenuCustomization> toggled(MenuCustomization menu, AppMenuItem item,
                                         const std::vector<AppMenuItem>& offeredItems,
                                         bool defaultHidden) {
  MenuItemSet& hidden = menu.hidden;
  MenuItemSet& shown = menu.explicitlyShown;
  // An item counts as hidden when it is listed as such, or when the layout hides it by default and
  // it was not explicitly shown. Showing it needs no lower limit, so this branch returns before
  // the counts below.
  if (hidden.contains(item) || (defaultHidden && !shown.contains(item))) {
    hidden.erase(item);
    // Without this entry the default would hide the item again as soon as it left `hidden`.
    if (defaultHidden) shown.insert(item);
    return menu;
  }
  // From here on `item` is visible, so it is part of the count when it is offered: two visible
  // items allow one to be hidden, a count of one refuses. The default-hidden rule is applied to
  // `item` alone, because the flag describes no other entry.
  const auto staysVisible = [&](AppMenuItem offered) {
    if (hidden.contains(offered)) return false;
    return !(offered == item && defaultHidden) || shown.contains(offered);
  };
  if (std::count_if(offeredItems.begin(), offeredItems.end(), staysVisible) <= 1)
    return std::nullopt;
  const auto visibleTab = [&](AppMenuItem offered) {
    return opensTab(offered) && !hidden.contains(offered);
  };
  // The tab limit matters only when `item` itself opens a tab; hiding another entry cannot lower
  // the number of visible tabs.
  if (opensTab(item) && std::count_if(offeredItems.begin(), offeredItems.end(), visibleTab) <= 1)
    return std::nullopt;
  hidden.insert(item);
  return menu;
}

}  // namespace

// Uses the same precedence as `build`, the store's active profile before the selected one, so a
// change is written to the profile the arrangement is loaded from.
std::optional<std::string> MenuCustomizationNotifier::preferenceProfile() {
  if (auto active = TokenStorage::activePreferenceProfile()) return active;
  return ref().read(selectedProfileIdProvider);
}

QCoro::Task<MenuCustomization> MenuCustomizationNotifier::build(state::Ref& ref) {
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  std::shared_ptr<AppMetaStorage> meta = ref.read(menuCustomizationAppMetaProvider);
  // A new selection rebuilds the cell before the preference store follows
  // it: read once the selection has settled.
  if (TokenStorage::activePreferenceProfile() != selected) {
    auto settling = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(settling);
  }
  // Asked again after the wait, because the store's active profile may have changed during it. The
  // selection is the fallback when the store has none.
  std::optional<std::string> profile = TokenStorage::activePreferenceProfile();
  if (!profile) profile = selected;
  if (profile) {
    auto reading = readPreference(*profile);
    const std::optional<std::string> stored = co_await std::move(reading);
    if (stored) co_return MenuCustomization::fromJson(*stored);
  }
  auto readingMeta = readMetaRow(meta);
  std::optional<std::string> text = co_await std::move(readingMeta);
  // The app-meta row is shared by the profiles, so its text is only offered as a seed. The second
  // read decides: if seeding stored nothing for this profile, `text` becomes empty and the default
  // arrangement results. With no profile at all, the row's text is used directly.
  if (profile) {
    auto seeding = TokenStorage::seedLegacyMenu(*profile, text);
    co_await std::move(seeding);
    auto reading = readPreference(*profile);
    text = co_await std::move(reading);
  }
  co_return text ? MenuCustomization::fromJson(*text) : MenuCustomization{};
}

MenuCustomization MenuCustomizationNotifier::current() const {
  if (const auto& value = state().valueOrNull()) return *value;
  return {};
}

// The order of the first steps matters: the text is made before `customization` is moved away, and
// the profile is fixed before the first await, so a profile switch during the writes cannot
// redirect them. Each write has its own try block, so the mirror is still attempted after the
// profile write threw a std::exception.
QCoro::Task<void> MenuCustomizationNotifier::persist(MenuCustomization customization) {
  const std::string text = customization.toJson();
  const std::optional<std::string> profile = preferenceProfile();
  std::shared_ptr<AppMetaStorage> meta = ref().read(menuCustomizationAppMetaProvider);
  setData(std::move(customization));
  // A failed write keeps the published arrangement (the other store may
  // still hold it); the next change writes both again.
  try {
    auto writing = TokenStorage::setPrefForProfile(kPreferenceKey, text, profile);
    co_await std::move(writing);
  } catch (const std::exception& e) {
    AppLogger::instance().warning("menu", std::string("[menu] profile write failed: ") + e.what());
  }
  try {
    auto mirroring = meta->put(kMenuCustomizationMetaKey, text);
    co_await std::move(mirroring);
  } catch (const std::exception& e) {
    AppLogger::instance().warning("menu", std::string("[menu] app-meta write failed: ") + e.what());
  }
}

QCoro::Task<void> MenuCustomizationNotifier::reorder(int oldIndex, int newIndex,
                                                     std::vector<AppMenuItem> visibleItems) {
  std::optional<MenuCustomization> next = reordered(current(), oldIndex, newIndex, visibleItems);
  // A refused move ends here, with nothing published and nothing written.
  if (!next) co_return;
  auto persisting = persist(std::move(*next));
  co_await std::move(persisting);
}

QCoro::Task<void> MenuCustomizationNotifier::toggleVisibility(AppMenuItem item,
                                                              std::vector<AppMenuItem> offeredItems,
                                                              bool defaultHidden) {
  std::optional<MenuCustomization> next = toggled(current(), item, offeredItems, defaultHidden);
  if (!next) co_return;
  auto persisting = persist(std::move(*next));
  co_await std::move(persisting);
}

// Stores the default arrangement rather than removing the entry; a later `build` that finds it
// stored does not fall back to the app-meta row.
QCoro::Task<void> MenuCustomizationNotifier::reset() {
  auto persisting = persist(MenuCustomization{});
  co_await std::move(persisting);
}

}  // namespace ombrix
