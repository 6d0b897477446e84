/*
 * Holds which platforms are hidden and in what order they are shown, and writes changes back as
 * text. Each edit except a reset first loads the current value, changes a copy and passes it to
 * `persist`, which publishes the state before it saves. Hiding and showing save only the hidden
 * ids, ordering saves only the order. An edit is dropped when the profile selection changes while
 * it waits, as the saves themselves name no profile.
 */
#include "providers/platform_preferences_cells.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/browse/catalogue_section.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "providers/profile_preference_reads.h"
#include "providers/refresh_groups.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

QCoro::Task<PlatformPreferences> PlatformPreferencesNotifier::build(state::Ref& ref) {
  // Watched before any suspension, so switching profiles rebuilds the preferences.
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  auto readingHidden = readSelectedProfilePreference(selected, &TokenStorage::getHiddenPlatforms);
  const std::optional<std::string> hiddenText = co_await std::move(readingHidden);
  auto readingOrder = TokenStorage::getPlatformOrder();
  const std::optional<std::string> orderText = co_await std::move(readingOrder);
  PlatformPreferences out;
  for (int64_t id : parsePlatformIds(hiddenText)) {
    // Keeps the first of repeated ids: 5, 7, 5 becomes 5, 7. The order below is taken as parsed.
    if (!out.isHidden(id)) out.hidden.push_back(id);
  }
  out.order = parsePlatformIds(orderText);
  co_return out;
}

QCoro::Task<std::optional<PlatformPreferences>> PlatformPreferencesNotifier::loaded() {
  // The epoch is noted before the wait and compared after it. This also catches a switch away and
  // back, which comparing profile ids would miss if each selection raises the epoch.
  const int64_t epoch = ref().read(profileSelectionEpochProvider);
  auto waiting = ref().container().read(platformPreferencesProvider.future());
  PlatformPreferences current = co_await std::move(waiting);
  // None tells the caller to give up: the value belongs to an earlier selection and would
  // otherwise be saved under the new one.
  if (!mounted() || ref().read(profileSelectionEpochProvider) != epoch) co_return std::nullopt;
  co_return current;
}

QCoro::Task<void> PlatformPreferencesNotifier::persist(PlatformPreferences preferences,
                                                       bool saveHidden, bool saveOrder) {
  // Both texts are made before `preferences` is moved into the state.
  const std::string hiddenText = platformIdsText(preferences.hidden);
  const std::string orderText = platformIdsText(preferences.order);
  // Published ahead of the writes, so listeners see the change without waiting for storage.
  setData(std::move(preferences));
  if (saveHidden) {
    auto writing = TokenStorage::saveHiddenPlatforms(hiddenText);
    co_await std::move(writing);
  }
  if (saveOrder) {
    auto writing = TokenStorage::savePlatformOrder(orderText);
    co_await std::move(writing);
  }
}

QCoro::Task<void> PlatformPreferencesNotifier::reorder(std::vector<int64_t> ids, int oldIndex,
                                                       int newIndex) {
  // Negative indexes are refused before the casts, which would turn them into huge unsigned
  // values.
  if (oldIndex < 0 || newIndex < 0) co_return;
  const auto target =
      reorderedIndex(ids.size(), static_cast<size_t>(oldIndex), static_cast<size_t>(newIndex));
  if (!target) co_return;
  const int64_t moved = ids[static_cast<size_t>(oldIndex)];
  ids.erase(ids.begin() + oldIndex);
  // `target` counts positions in the list after the removal. With ids 10, 20, 30, old index 0 and
  // target 2, the erase leaves 20, 30 and the insert gives 20, 30, 10.
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(*target), moved);
  auto ordering = setOrder(std::move(ids));
  co_await std::move(ordering);
}

// Accepts a partial list: ids stored earlier but absent from it are kept behind it in their old
// sequence. Stored 1, 2, 3, 4 and given 3, 1 gives 3, 1, 2, 4.
QCoro::Task<void> PlatformPreferencesNotifier::setOrder(std::vector<int64_t> order) {
  auto waiting = loaded();
  std::optional<PlatformPreferences> current = co_await std::move(waiting);
  if (!current) co_return;
  std::vector<int64_t> next = std::move(order);
  // A separate copy, because `next` grows in the loop; an id stored twice but not given is
  // therefore appended twice.
  const std::vector<int64_t> given = next;
  for (int64_t id : current->order) {
    if (std::find(given.begin(), given.end(), id) == given.end()) next.push_back(id);
  }
  current->order = std::move(next);
  auto persisting = persist(std::move(*current), false, true);
  co_await std::move(persisting);
}

QCoro::Task<void> PlatformPreferencesNotifier::toggle(int64_t id) {
  auto waiting = loaded();
  const std::optional<PlatformPreferences> current = co_await std::move(waiting);
  if (!current) co_return;
  // `show` and `hide` load and test the value again, so if the id reached the wanted state in
  // between, the call does nothing.
  auto changing = current->isHidden(id) ? show(id) : hide(id);
  co_await std::move(changing);
}

QCoro::Task<void> PlatformPreferencesNotifier::hide(int64_t id) {
  auto waiting = loaded();
  std::optional<PlatformPreferences> current = co_await std::move(waiting);
  // An id already hidden is not added twice, and no write takes place.
  if (!current || current->isHidden(id)) co_return;
  current->hidden.push_back(id);
  auto persisting = persist(std::move(*current), true, false);
  co_await std::move(persisting);
}

QCoro::Task<void> PlatformPreferencesNotifier::show(int64_t id) {
  auto waiting = loaded();
  std::optional<PlatformPreferences> current = co_await std::move(waiting);
  if (!current || !current->isHidden(id)) co_return;
  std::erase(current->hidden, id);
  auto persisting = persist(std::move(*current), true, false);
  co_await std::move(persisting);
}

QCoro::Task<void> PlatformPreferencesNotifier::reset() {
  // Skips `loaded`, since nothing of the old value is kept; both texts are overwritten with those
  // of empty lists.
  auto persisting = persist(PlatformPreferences{}, true, true);
  co_await std::move(persisting);
}

const state::AsyncNotifierProvider<PlatformPreferencesNotifier> platformPreferencesProvider(
    state::ProviderOptions{}
        .refreshedWith(syncedPreferencesRefreshGroup)
        .named("platformPreferencesProvider"));

}  // namespace ombrix
