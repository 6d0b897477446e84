#pragma once

#include <cstdint>
#include <string>

#include "models/stremio_manifest.h"

namespace ombrix {

// One installed add-on of the current profile, as the local add-on table
// holds it.
struct StremioAddonEntry {
  std::string id;  // the installation id: the key of enable, uninstall and reorder
  std::string transportUrl;
  std::string addonId;  // the manifest id
  std::string name;
  StremioManifest manifest;
  int64_t priorityOrder = 0;  // smaller is asked first
  bool isEnabled = true;
  friend bool operator==(const StremioAddonEntry&, const StremioAddonEntry&) = default;
};

}  // namespace ombrix
