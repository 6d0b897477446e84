#pragma once

#include <optional>
#include <string>

namespace ombrix {

// The ids of add-on live channels: one declaration, which
// providers/stremio_live_cells.h passes on to its readers.

// "stremio-live:" and the add-on (manifest) id: the source id of an add-on's
// live channels.
std::string stremioLiveSourceId(const std::string& addonId);
// The add-on id of a "stremio-live:<add-on id>" source; none for any other.
std::optional<std::string> stremioLiveAddonId(const std::string& sourceId);
// "tv", "live" and "direct" (exact): the add-on catalogue types of live TV.
bool isStremioLiveCatalogType(const std::string& type);

}  // namespace ombrix
