#pragma once

#include <string>
#include <vector>

#include "models/stremio_catalog.h"

namespace ombrix {

// One add-on catalogue as a rail of cached items.
struct StremioCatalogRail {
  std::string title;
  std::string addonId;         // the manifest id
  std::string installationId;  // the add-on entry's id
  std::string type;
  std::string catalogId;
  std::vector<StremioMetaPreview> previews;
  bool pages = false;  // the catalogue declares the "skip" extra
  bool showInHome = true;
  bool showInCatalogue = true;
  // The rail's catalogue page: "/stremio-catalog/<addon>/<type>/<catalogue>"
  // (each segment encoded) with "installation" set to the installation id.
  std::string catalogRoute() const;
  friend bool operator==(const StremioCatalogRail&, const StremioCatalogRail&) = default;
};

}  // namespace ombrix
