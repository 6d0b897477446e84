/*
 * Reads an add-on's manifest, writes it back and answers what the add-on offers. fromJsonString
 * parses the text and hands it to fromJson, which fills two linked lists: `resources` with names
 * and `resourceObjects` with whole object elements. A named object is in both. hasResource, and
 * through it the catalogue and stream tests, looks at the names alone, while toJson and
 * providesSubtitles join the lists by name, so a change to one list has to keep the other in step.
 */
#include "models/stremio_manifest.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

using nlohmann::json;

bool containsName(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool startsWithAny(const std::vector<std::string>& prefixes, const std::string& itemId) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return itemId.starts_with(p); });
}

// A list member, or nullptr when absent or null; throws for another kind.
const json* manifestListMember(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!it->is_array()) {
    throw TypeError(std::string("\"") + key + "\" must be a list, got " + it->type_name());
  }
  // Points into `object`, so the result is usable only while that value lives unchanged.
  return &*it;
}

StremioCatalogRef catalogRefOf(const json& catalog) {
  const JsonFields fields(catalog, "catalogue");
  StremioCatalogRef ref;
  ref.id = fields.optString("id").value_or("");
  ref.type = fields.optString("type").value_or("");
  ref.name = fields.optString("name");
  // "extra" is read leniently, unlike the fields above: another kind of value gives no names, and
  // elements without a text "name" are passed over.
  if (const auto it = catalog.find("extra"); it != catalog.end() && it->is_array()) {
    for (const auto& extra : *it) {
      if (auto name = textMemberIfAny(extra, "name"); extra.is_object() && name) {
        ref.extraNames.push_back(std::move(*name));
      }
    }
  }
  // Kept apart from the value so that toJson writes the key only when it was sent. A null counts
  // as sent and reads as true.
  ref.hasShowInHome = catalog.contains("showInHome");
  ref.showInHome = fields.optBool("showInHome").value_or(true);
  return ref;
}

// Text values of a list that is known to be a list; other elements ignored.
std::vector<std::string> textElements(const json& list) {
  std::vector<std::string> out;
  for (const auto& element : list) {
    if (element.is_string()) out.push_back(element.get<std::string>());
  }
  return out;
}

}  // namespace

StremioManifest StremioManifest::fromJson(const json& object) {
  const JsonFields fields(object, "manifest");
  StremioManifest manifest;
  manifest.id = fields.optString("id").value_or("");
  manifest.version = fields.optString("version").value_or("");
  manifest.name = fields.optString("name").value_or("");
  manifest.logo = fields.optString("logo");
  manifest.types = fields.optStringList("types").value_or(std::vector<std::string>{});
  manifest.idPrefixes = fields.optStringList("idPrefixes").value_or(std::vector<std::string>{});
  if (const auto* resources = manifestListMember(object, "resources")) {
    for (const auto& resource : *resources) {
      if (resource.is_string()) {
        manifest.resources.push_back(resource.get<std::string>());
      } else if (resource.is_object()) {
        if (auto name = textMemberIfAny(resource, "name")) {
          manifest.resources.push_back(std::move(*name));
        }
        // An object without a text "name" is kept here but adds nothing to `resources`, so
        // hasResource does not see it and toJson, which walks the names, does not write it.
        manifest.resourceObjects.push_back(resource);
      }
    }
  }
  if (const auto* catalogs = manifestListMember(object, "catalogs")) {
    for (const auto& catalog : *catalogs) {
      // An element that is not an object is skipped, but an exception from catalogRefOf still
      // fails the whole manifest.
      if (catalog.is_object()) manifest.catalogs.push_back(catalogRefOf(catalog));
    }
  }
  if (const auto it = object.find("behaviorHints"); it != object.end() && it->is_object()) {
    const auto hint = it->find("ombrixCollectionsOnly");
    // The kind is tested before get<bool>, which throws for anything but a boolean; a text "true"
    // therefore counts as false.
    manifest.collectionsOnlyHint = hint != it->end() && hint->is_boolean() && hint->get<bool>();
  }
  return manifest;
}

StremioManifest StremioManifest::fromJsonString(const std::string& text) {
  json parsed;
  try {
    parsed = json::parse(text);
  } catch (const json::exception&) {
    throw FormatException("The manifest is not JSON");
  }
  return fromJson(parsed);
}

nlohmann::ordered_json StremioManifest::toJson() const {
  using ordered = nlohmann::ordered_json;
  ordered out = ordered::object();
  out["id"] = id;
  out["version"] = version;
  out["name"] = name;
  // Written only when true, since fromJson reads a missing hint as false.
  if (collectionsOnlyHint) out["behaviorHints"] = ordered{{"ombrixCollectionsOnly", true}};
  if (logo) out["logo"] = *logo;
  out["types"] = types;
  ordered resourceList = ordered::array();
  for (const std::string& resource : resources) {
    bool detailed = false;
    for (const auto& object : resourceObjects) {
      // A name that has an object element is written as that object, which keeps its own "types"
      // and "idPrefixes" for providesSubtitles; a name without one is written as plain text.
      if (textMemberIfAny(object, "name") == resource) {
        // Going through text turns the json value into an ordered_json one.
        resourceList.push_back(ordered::parse(object.dump()));
        detailed = true;
      }
    }
    if (!detailed) resourceList.push_back(resource);
  }
  out["resources"] = std::move(resourceList);
  out["idPrefixes"] = idPrefixes;
  ordered catalogList = ordered::array();
  for (const StremioCatalogRef& catalog : catalogs) {
    ordered entry = ordered::object();
    entry["id"] = catalog.id;
    entry["type"] = catalog.type;
    entry["name"] = catalog.name ? ordered(*catalog.name) : ordered(nullptr);
    if (catalog.hasShowInHome) entry["showInHome"] = catalog.showInHome;
    if (!catalog.extraNames.empty()) {
      ordered extras = ordered::array();
      for (const std::string& extra : catalog.extraNames) {
        // Only the names of extras are kept on reading, so "isRequired" is written as false
        // whatever the add-on sent.
        extras.push_back(ordered{{"name", extra}, {"isRequired", false}});
      }
      entry["extra"] = std::move(extras);
    }
    catalogList.push_back(std::move(entry));
  }
  out["catalogs"] = std::move(catalogList);
  return out;
}

bool StremioManifest::hasResource(const std::string& resourceName) const {
  return containsName(resources, resourceName);
}

bool StremioManifest::isCatalogueOnly() const {
  // all_of is true for an empty list, so the "catalog" test is what keeps a manifest without
  // resources out.
  return hasResource("catalog") &&
         std::all_of(resources.begin(), resources.end(),
                     [](const std::string& r) { return r == "catalog" || r == "meta"; });
}

bool StremioManifest::collectionsOnly() const {
  // The id alone is not enough: the service's add-on with a "stream" resource and no hint gives
  // false.
  return collectionsOnlyHint || (id == kServiceCatalogueId && isCatalogueOnly());
}

bool StremioManifest::providesCatalog(const std::string& type) const {
  return hasResource("catalog") && containsName(types, type);
}

bool StremioManifest::providesStream(const std::string& type) const {
  return hasResource("stream") && containsName(types, type);
}

bool StremioManifest::handlesPrefix(const std::string& itemId) const {
  return idPrefixes.empty() || startsWithAny(idPrefixes, itemId);
}

bool StremioManifest::providesSubtitles(const std::string& type, const std::string& itemId) const {
  if (!hasResource("subtitles")) return false;
  bool detailed = false;
  for (const auto& object : resourceObjects) {
    if (textMemberIfAny(object, "name") != "subtitles") continue;
    detailed = true;
    const auto ownTypes = object.find("types");
    // The object's own list replaces the manifest's and is not merged with it. With manifest types
    // "movie" and own types "series", a series passes and a film does not. An own empty "types"
    // list accepts no type, whereas an empty prefix list accepts any id.
    const std::vector<std::string> acceptedTypes =
        ownTypes != object.end() && ownTypes->is_array() ? textElements(*ownTypes) : types;
    const auto ownPrefixes = object.find("idPrefixes");
    const std::vector<std::string> prefixes = ownPrefixes != object.end() && ownPrefixes->is_array()
                                                  ? textElements(*ownPrefixes)
                                                  : idPrefixes;
    if (containsName(acceptedTypes, type) &&
        (prefixes.empty() || startsWithAny(prefixes, itemId))) {
      return true;
    }
  }
  if (detailed) return false;
  return containsName(types, type) && handlesPrefix(itemId);
}

}  // namespace ombrix
