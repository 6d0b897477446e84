#pragma once

// Entering a profile from the profile screens: the selection, the stored
// default profile and the one-time local-data migration.

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

// The PIN dialog of a profile: true (unlocked), false or none (dismissed).
using ShowProfilePinDialog = std::function<QCoro::Task<std::optional<bool>>(Profile)>;

// Whether `profile` may be opened: at once without a PIN, else only when its
// PIN dialog answered true (never without a dialog to ask).
QCoro::Task<bool> unlockProfile(const ShowProfilePinDialog& showPinDialog, Profile profile);

// Starts the one-time local-data migration of the selected profile without
// waiting for it.
void startProfileBootstrap(state::ProviderContainer& container);

// Stores `profileId` as the device's default profile unless the profile is
// PIN-protected: a stored default is entered without its PIN at the next
// start, which only the settings' default-profile switch may choose. The
// stored default stays as it was then. Failures to store are ignored.
QCoro::Task<void> storeDefaultUnlessLocked(std::string profileId, bool hasPin);

// Enters a profile that the wizard (or the settings' copy) just created:
// selects it, stores it as the default profile when it has no PIN
// (`hasPin` none: as the reloaded list says; unknown counts as locked),
// reloads the profile list, the current profile and the source cells and
// waits for the profile list and then the profile's sources (failures end
// the waiting and are ignored), then starts the bootstrap. Stops after a
// wait once `stillShown` answers false.
QCoro::Task<void> selectCreatedProfile(state::ProviderContainer& container, std::string profileId,
                                       std::optional<bool> hasPin,
                                       std::function<bool()> stillShown);

}  // namespace ombrix
