/*
 * Carries a profile from the PIN check to a running session. unlockProfile() answers whether it
 * may be opened, and selectCreatedProfile() selects a new one, stores it as default where allowed,
 * refreshes the dependent cells and starts the bootstrap. Since the container or the screen may
 * disappear during a wait, both are checked again before the next step that needs them.
 */
#include "app/profiles/profile_entry.h"

#include <algorithm>

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/preferences/token_storage.h"
#include "providers/bootstrap_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

QCoro::Task<bool> unlockProfile(const ShowProfilePinDialog& showPinDialog, Profile profile) {
  if (!profile.hasPin) co_return true;
  if (!showPinDialog) co_return false;
  auto asking = showPinDialog(std::move(profile));
  const std::optional<bool> unlocked = co_await asking;
  // Both false and a dismissed dialog (none) count as not unlocked.
  co_return unlocked == true;
}

void startProfileBootstrap(state::ProviderContainer& container) {
  detach(container.read(bootstrapStateProvider.notifier()).run(), "bootstrap");
}

// The id is taken by value, so the coroutine's frame owns it throughout the wait.
QCoro::Task<void> storeDefaultUnlessLocked(std::string profileId, bool hasPin) {
  if (hasPin) co_return;
  try {
    auto storing = TokenStorage::saveDefaultProfile(profileId);
    co_await storing;
  } catch (const std::exception& e) {
    qCWarning(lcProfiles).noquote() << "[profiles] default profile not stored:" << e.what();
  }
}

QCoro::Task<void> selectCreatedProfile(state::ProviderContainer& container, std::string profileId,
                                       std::optional<bool> hasPin,
                                       std::function<bool()> stillShown) {
  // Taken before the first wait: a plain reference cannot tell whether the container still exists,
  // the handle can.
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  // The container is asked first, so stillShown is not called once the container is gone.
  auto shown = [&] { return handle.isAlive() && (!stillShown || stillShown()); };
  container.read(selectedProfileIdProvider.notifier()).select(profileId);
  if (hasPin) {
    auto storing = storeDefaultUnlessLocked(profileId, *hasPin);
    co_await storing;
  }
  if (!shown()) co_return;
  container.invalidate(profilesProvider);
  container.invalidate(currentProfileProvider);
  container.invalidate(sourcesProvider);
  container.invalidate(hasSourcesProvider);
  // Stays false when the list fails to load; the wait for the sources is then skipped, but the
  // bootstrap still starts.
  bool listed = false;
  try {
    auto listing = container.read(profilesProvider.future());
    const ProfileList profiles = co_await listing;
    listed = true;
    // Only the container is checked, so the default is stored even if the screen has closed. A
    // profile the list shows with a PIN, or does not contain, leaves the stored default unchanged.
    if (!hasPin && handle.isAlive()) {
      const auto it = std::find_if(profiles.begin(), profiles.end(),
                                   [&](const Profile& p) { return p.id == profileId; });
      if (it != profiles.end()) {
        auto storing = storeDefaultUnlessLocked(profileId, it->hasPin);
        co_await storing;
      }
    }
  } catch (...) {
  }
  if (listed && shown()) {
    try {
      auto loading = handle.get().read(sourcesProvider.future());
      co_await loading;
    } catch (...) {
    }
  }
  if (shown()) startProfileBootstrap(handle.get());
}

}  // namespace ombrix
