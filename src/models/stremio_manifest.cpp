#include "models/stremio_manifest.h"

#include <algorithm>

namespace ombrix {

namespace {

std::string textOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> textsOf(const nlohmann::json& object, const char* key) {
  std::vector<std::string> texts;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return texts;
  for (const auto& element : *it) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

bool isLiveType(const std::string& type) {
  return type == "tv" || type == "live" || type == "direct";
}

// A resource is a name or an object with a "name" (and its own types).
std::optional<StremioResourceRef> resourceOf(const nlohmann::json& resource) {
  StremioResourceRef ref;
  if (resource.is_string()) {
    ref.name = resource.get<std::string>();
  } else if (resource.is_object()) {
    ref.name = textOf(resource, "name");
    ref.types = textsOf(resource, "types");
    ref.idPrefixes = textsOf(resource, "idPrefixes");
  }
  if (ref.name.empty()) return std::nullopt;
  return ref;
}

std::optional<StremioCatalogRef> catalogOf(const nlohmann::json& catalog) {
  if (!catalog.is_object()) return std::nullopt;
  StremioCatalogRef ref;
  ref.id = textOf(catalog, "id");
  ref.type = textOf(catalog, "type");
  if (ref.id.empty() || ref.type.empty()) return std::nullopt;
  if (const auto it = catalog.find("name"); it != catalog.end() && it->is_string()) {
    ref.name = it->get<std::string>();
  }
  if (const auto it = catalog.find("extra"); it != catalog.end() && it->is_array()) {
    for (const auto& extra : *it) {
      if (extra.is_object()) {
        if (std::string name = textOf(extra, "name"); !name.empty()) {
          ref.extraNames.push_back(std::move(name));
        }
      }
    }
  }
  for (std::string& name : textsOf(catalog, "extraSupported")) {
    if (std::find(ref.extraNames.begin(), ref.extraNames.end(), name) == ref.extraNames.end()) {
      ref.extraNames.push_back(std::move(name));
    }
  }
  if (const auto it = catalog.find("showInHome"); it != catalog.end() && it->is_boolean()) {
    ref.showInHome = it->get<bool>();
  }
  return ref;
}

}  // namespace

StremioManifest StremioManifest::fromJson(const nlohmann::json& json) {
  StremioManifest manifest;
  if (!json.is_object()) return manifest;
  manifest.id = textOf(json, "id");
  manifest.name = textOf(json, "name");
  if (const auto it = json.find("version"); it != json.end() && it->is_string()) {
    manifest.version = it->get<std::string>();
  }
  manifest.types = textsOf(json, "types");
  if (const auto it = json.find("resources"); it != json.end() && it->is_array()) {
    for (const auto& resource : *it) {
      if (auto ref = resourceOf(resource)) manifest.resources.push_back(std::move(*ref));
    }
  }
  if (const auto it = json.find("catalogs"); it != json.end() && it->is_array()) {
    for (const auto& catalog : *it) {
      if (auto ref = catalogOf(catalog)) manifest.catalogs.push_back(std::move(*ref));
    }
  }
  if (const auto it = json.find("behaviorHints"); it != json.end() && it->is_object()) {
    manifest.collectionsOnlyHint =
        it->value("ombrixCollectionsOnly", nlohmann::json()) == nlohmann::json(true);
  }
  return manifest;
}

bool StremioManifest::hasResource(const std::string& resourceName) const {
  return std::any_of(resources.begin(), resources.end(),
                     [&](const StremioResourceRef& r) { return r.name == resourceName; });
}

bool StremioManifest::catalogueOnly() const {
  return hasResource("catalog") &&
         std::all_of(resources.begin(), resources.end(), [](const StremioResourceRef& r) {
           return r.name == "catalog" || r.name == "meta";
         });
}

bool StremioManifest::collectionsOnly() const {
  return collectionsOnlyHint || (id == kServiceCatalogueId && catalogueOnly());
}

bool StremioManifest::providesCatalog(const std::string& type) const {
  return hasResource("catalog") && std::find(types.begin(), types.end(), type) != types.end();
}

bool StremioManifest::providesStream(const std::string& type) const {
  return std::any_of(resources.begin(), resources.end(), [&](const StremioResourceRef& r) {
    if (r.name != "stream") return false;
    const std::vector<std::string>& declared = r.types.empty() ? types : r.types;
    return std::find(declared.begin(), declared.end(), type) != declared.end();
  });
}

bool StremioManifest::declaresLiveContent() const {
  return std::any_of(types.begin(), types.end(), isLiveType);
}

}  // namespace ombrix
