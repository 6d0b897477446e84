/*
 * Builds and takes apart the source ids of add-on live channels around one shared prefix, so the
 * two directions cannot drift apart.
 */
#include "models/stremio_live_ids.h"

#include <string_view>

namespace ombrix {

namespace {
constexpr std::string_view kStremioLivePrefix = "stremio-live:";
}  // namespace

std::string stremioLiveSourceId(const std::string& addonId) {
  return std::string(kStremioLivePrefix) + addonId;
}

bool isStremioLiveCatalogType(const std::string& type) {
  return type == "tv" || type == "live" || type == "direct";
}

std::optional<std::string> stremioLiveAddonId(const std::string& sourceId) {
  if (!sourceId.starts_with(kStremioLivePrefix)) return std::nullopt;
  // The prefix alone gives an empty id, not none.
  return sourceId.substr(kStremioLivePrefix.size());
}

}  // namespace ombrix
