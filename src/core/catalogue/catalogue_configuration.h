#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/iptv_collection.h"

namespace ombrix {

// The profile's catalogue configuration as the backend keeps it: the add-ons
// (extensions) whose catalogues feed the configured collections, and those
// collections in the order of their sections, then items.
struct CatalogueConfiguration {
  // Extension id → its https transport URL, in normalised form.
  std::map<std::string, std::string> transportUrls;
  // Extension id → its manifest's id (the extension id when the manifest has
  // no text id).
  std::map<std::string, std::string> manifestIds;
  // Extension id → its manifest's version, for manifests with a text one.
  std::map<std::string, std::string> manifestVersions;
  std::vector<IptvCollectionDefinition> collections;

  // From the "config" object of GET "/profiles/<id>/catalogue-config". Only
  // "version" 1 is read (any other: the empty configuration); entries of
  // the wrong shape are skipped, an extension whose transport URL is not
  // https with a host is dropped with every catalogue naming it, and an item
  // left without catalogues gives no collection. Never throws.
  static CatalogueConfiguration fromJson(const nlohmann::json& json);

  bool empty() const {
    return transportUrls.empty() && manifestIds.empty() && manifestVersions.empty() &&
           collections.empty();
  }
  friend bool operator==(const CatalogueConfiguration&, const CatalogueConfiguration&) = default;
};

}  // namespace ombrix
