#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/browse/platform_provider.h"
#include "runtime/state/family.h"
#include "runtime/state/provider.h"

namespace ombrix {

// One platform list: a content type ("movie", "series"; none: both) in a
// region ("FR" under a French interface, else "US").
struct PlatformListKey {
  std::optional<std::string> channelType;
  std::string country;
  friend bool operator==(const PlatformListKey&, const PlatformListKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::PlatformListKey> {
  size_t operator()(const ombrix::PlatformListKey& k) const {
    return std::hash<std::string>()(k.channelType.value_or("\x01")) * 31 +
           std::hash<std::string>()(k.country);
  }
};

namespace ombrix {

// The app-meta key of a profile's copy of one platform list.
std::string platformListCacheKey(const std::string& profileId, const PlatformListKey& key);

// The streaming platforms carrying titles of the current profile's
// catalogue (GET "/profiles/<id>/providers"), variants of one service
// folded (deduplicateProviders), in the backend's order. A stored copy
// answers at once and keeps the backend's raw names; every network fetch,
// the background refresh of a copy included, leaves 2 s after it is asked
// for. A failed or empty answer stores nothing: without a copy the list is
// empty. Fails only when the profile cannot be read. Kept alive; rebuilt on
// source changes and profile switches.
extern const state::Family<state::FutureProvider<std::vector<PlatformProvider>>, PlatformListKey>
    platformProvidersProvider;

}  // namespace ombrix
