#pragma once

#include <optional>
#include <string>

namespace ombrix {

// A first-profile customisation left open (kept so onboarding can resume it
// after a restart).
struct PendingProfileCustomization {
  std::string ownerId;
  std::string profileId;
  bool importPending = false;
  bool operator==(const PendingProfileCustomization&) const = default;
};

// The start-up cache's hints as the router and the home page read them.
struct StartupHints {
  bool hasTokens = false;
  std::optional<std::string> profileId;  // none: no profile known
  std::optional<bool> hasSourcesHint;    // none: absent
  bool pendingPairing = false;
  std::optional<PendingProfileCustomization> pendingCustomization;
};

}  // namespace ombrix
