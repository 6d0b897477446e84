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
  std::vector<std::string> extraNames;  // "genre", "skip", "search" …
  bool showInHome = true;
  friend bool operator==(const StremioCatalogRef&, const StremioCatalogRef&) = default;
};

// One resource of a manifest ("catalog", "meta", "stream", "subtitles"); its
// own types and id prefixes when the manifest gives them (empty: the
// manifest's).
struct StremioResourceRef {
  std::string name;
  std::vector<std::string> types;
  std::vector<std::string> idPrefixes;
  friend bool operator==(const StremioResourceRef&, const StremioResourceRef&) = default;
};

// The parts of an add-on's manifest that the catalogue and playback read.
struct StremioManifest {
  // The service's own catalogue add-on.
  static constexpr const char* kServiceCatalogueId = "org.ombrix.catalogue";

  std::string id;
  std::string name;
  std::optional<std::string> version;  // only a text version
  std::vector<std::string> types;
  std::vector<StremioResourceRef> resources;
  std::vector<StremioCatalogRef> catalogs;
  // "behaviorHints" "ombrixCollectionsOnly".
  bool collectionsOnlyHint = false;

  // Lenient: a value that is not an object, or members of the wrong kind,
  // read as absent; never throws.
  static StremioManifest fromJson(const nlohmann::json& json);

  bool hasResource(const std::string& name) const;
  // The resources are "catalog" (required) and "meta" only.
  bool catalogueOnly() const;
  // The add-on only feeds the service's collections: hinted so, or the
  // service's own catalogue add-on when catalogue-only. Such an add-on gets
  // no catalogue entries of its own.
  bool collectionsOnly() const;
  // Lists the "catalog" resource, and `type` among the manifest's types.
  bool providesCatalog(const std::string& type) const;
  // Lists the "stream" resource and `type` among its types (the resource's
  // own types when it names some, else the manifest's).
  bool providesStream(const std::string& type) const;
  // Its types name a live catalogue type ("tv", "live", "direct").
  bool declaresLiveContent() const;

  friend bool operator==(const StremioManifest&, const StremioManifest&) = default;
};

}  // namespace ombrix
