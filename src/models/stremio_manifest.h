#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix {

// One catalogue an add-on's manifest declares.
struct StremioCatalogRef {
  std::string id;
  std::string type;
  std::optional<std::string> name;
  // The "name" of each object of "extra" ("genre", "skip", "search" …).
  std::vector<std::string> extraNames;
  bool showInHome = true;
  // The object has the key "showInHome" (also with a null value).
  bool hasShowInHome = false;
  friend bool operator==(const StremioCatalogRef&, const StremioCatalogRef&) = default;
};

// An add-on's manifest: what it offers, for which types and ids.
//
// Reading is strict: an absent or null key takes its default, a key of
// another JSON type throws TypeError (and fails the whole reply).
struct StremioManifest {
  // The service's own catalogue add-on.
  static constexpr const char* kServiceCatalogueId = "org.ombrix.catalogue";

  std::string id;
  std::string version;
  std::string name;
  std::optional<std::string> logo;
  std::vector<std::string> types;
  // The resource names: string elements of "resources" and the text "name"
  // of object elements.
  std::vector<std::string> resources;
  std::vector<std::string> idPrefixes;
  std::vector<StremioCatalogRef> catalogs;
  // Every object element of "resources", whole, in order.
  std::vector<nlohmann::json> resourceObjects;
  // "behaviorHints" "ombrixCollectionsOnly" is the JSON value true.
  bool collectionsOnlyHint = false;

  static StremioManifest fromJson(const nlohmann::json& json);
  // Throws FormatException when `text` is not JSON, TypeError when it is not
  // an object.
  static StremioManifest fromJsonString(const std::string& text);
  // The keys in a fixed order: id, version, name, behaviorHints, logo, types,
  // resources, idPrefixes, catalogs.
  nlohmann::ordered_json toJson() const;

  bool hasResource(const std::string& resourceName) const;
  // Lists "catalog", and every resource is "catalog" or "meta".
  bool isCatalogueOnly() const;
  // Only carries the service's collections: hinted so, or the service's own
  // catalogue add-on when catalogue-only.
  bool collectionsOnly() const;
  // Lists "catalog" and `type` among the manifest's types.
  bool providesCatalog(const std::string& type) const;
  // Lists "stream" and `type` among the manifest's types (id prefixes and a
  // resource object's own types are not consulted).
  bool providesStream(const std::string& type) const;
  // Lists "subtitles" and a subtitle resource (or, without a detailed one,
  // the manifest) accepts the type and the id.
  bool providesSubtitles(const std::string& type, const std::string& itemId) const;
  // No id prefixes, or `itemId` starts with one of them (case-sensitive).
  bool handlesPrefix(const std::string& itemId) const;

  friend bool operator==(const StremioManifest&, const StremioManifest&) = default;
};

}  // namespace ombrix
