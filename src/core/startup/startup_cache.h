#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/startup/startup_hints.h"

namespace ombrix {

// Start-up hints read synchronously before the first route and by the home
// page: whether tokens are stored, the profile id (the default profile at
// start, then the selected one), the has-sources hint, the pending device
// pairing and the pending first-profile customisation.
//
// Thread affinity: the UI thread.
class StartupCache {
 public:
  // Reads the hints: the has-tokens flag (a non-empty access token is
  // stored), "default_profile_id" (a stored id that is not a UUID is
  // removed), "has_sources_hint" (none when absent), "pending_pairing"
  // (false when absent) and "pending_profile_customization" (kept only as
  // exactly three texts with a non-empty owner and a UUID profile id; the
  // flag is set by "true" alone; a malformed entry loads as none and stays
  // stored); then removes the stored last route, so that every start opens
  // on the route these hints choose. Fails only when the store fails.
  static QCoro::Task<void> load();

  static bool hasTokens();
  static void setHasTokens(bool value);

  // The known profile id; none when cleared (or not a valid id).
  static std::optional<std::string> profileId();
  static void setProfileId(std::optional<std::string> profileId);

  static std::optional<bool> hasSourcesHint();
  // Kept in memory and in "has_sources_hint".
  static QCoro::Task<void> setHasSourcesHint(bool value);

  static bool pendingPairing();
  // Kept in memory and in "pending_pairing".
  static QCoro::Task<void> setPendingPairing(bool value);

  static std::optional<PendingProfileCustomization> pendingProfileCustomization();
  // Kept in memory and as the string list [owner, profile id, "true"/"false"]
  // in "pending_profile_customization"; none removes it.
  static QCoro::Task<void> setPendingProfileCustomization(
      std::optional<PendingProfileCustomization> pending);

  // Every hint at once.
  static StartupHints hints();

  // Resets every hint, removes "has_sources_hint", "pending_pairing" and
  // "pending_profile_customization", then the last used profile and the
  // last route.
  static QCoro::Task<void> clearOnLogout();
  static void resetForTesting();
};

}  // namespace ombrix
