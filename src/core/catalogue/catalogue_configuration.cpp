/*
 * Turns the backend's catalogue JSON into extension maps and a flat list of collections.
 * Extensions are read first, because the later pass over sections, items and catalogues keeps only
 * catalogues whose extension was accepted. Entries of the wrong shape are passed over one by one,
 * so a bad entry does not cost its neighbours.
 */
#include "core/catalogue/catalogue_configuration.h"

#include <set>

#include <QUrl>

namespace ombrix {

namespace {

// A missing or non-array member yields a shared static empty array, so callers can loop without
// checks and the returned reference stays valid.
const nlohmann::json& listOf(const nlohmann::json& object, const char* key) {
  static const nlohmann::json empty = nlohmann::json::array();
  const auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

bool hasText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string();
}

// As a URI component: every byte but A-Z a-z 0-9 and - _ . ! ~ * ' ( )
// percent-encoded.
std::string uriComponent(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Works on bytes, not characters: a blank becomes "%20", and a two-byte UTF-8 "é" becomes
  // "%C3%A9".
  for (const unsigned char ch : text) {
    const bool plain =
        (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        std::string_view("-_.!~*'()").find(static_cast<char>(ch)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace

CatalogueConfiguration CatalogueConfiguration::fromJson(const nlohmann::json& json) {
  CatalogueConfiguration config;
  if (!json.is_object()) return config;
  const auto version = json.find("version");
  // Compared as a double, so 1 and 1.0 both pass. The is_number test must precede get, which
  // throws for a text.
  if (version == json.end() || !version->is_number() || version->get<double>() != 1.0) {
    return config;
  }
  for (const auto& extension : listOf(json, "extensions")) {
    if (!extension.is_object() || !hasText(extension, "id") ||
        !hasText(extension, "transport_url")) {
      continue;
    }
    const std::string id = extension["id"].get<std::string>();
    const QUrl url(QString::fromStdString(extension["transport_url"].get<std::string>()),
                   QUrl::StrictMode);
    // An extension refused here never enters transportUrls, and that is what later drops the
    // catalogues naming it.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
      continue;
    }
    config.transportUrls[id] = url.toString(QUrl::FullyEncoded).toStdString();
    const auto manifest = extension.find("manifest");
    const bool hasManifest = manifest != extension.end() && manifest->is_object();
    if (hasManifest && hasText(*manifest, "version")) {
      config.manifestVersions[id] = (*manifest)["version"].get<std::string>();
    }
    // Falls back to the extension's own id, so every accepted extension has an entry here, unlike
    // in manifestVersions.
    config.manifestIds[id] =
        hasManifest && hasText(*manifest, "id") ? (*manifest)["id"].get<std::string>() : id;
  }
  std::set<std::string> seen;
  for (const auto& section : listOf(json, "sections")) {
    if (!section.is_object() || !hasText(section, "id") || !hasText(section, "title")) continue;
    const std::string sectionId = section["id"].get<std::string>();
    const std::string sectionTitle = section["title"].get<std::string>();
    for (const auto& item : listOf(section, "items")) {
      if (!item.is_object() || !hasText(item, "id") || !hasText(item, "title")) continue;
      // Encoding turns a ":" inside either id into "%3A", so the joining colon is unambiguous:
      // "a:b" with "c" gives "a%3Ab:c", while "a" with "b:c" gives "a:b%3Ac".
      std::string id = uriComponent(sectionId) + ":" + uriComponent(item["id"].get<std::string>());
      // The first item with an id wins. insert copies the string, so id can still be moved into
      // the definition below.
      if (!seen.insert(id).second) continue;
      std::vector<CollectionCatalog> catalogs;
      for (const auto& catalog : listOf(item, "catalogs")) {
        if (!catalog.is_object() || !hasText(catalog, "extension_id") ||
            !hasText(catalog, "catalog_id") || !hasText(catalog, "type")) {
          continue;
        }
        CollectionCatalog entry;
        entry.extensionId = catalog["extension_id"].get<std::string>();
        entry.catalogId = catalog["catalog_id"].get<std::string>();
        entry.type = catalog["type"].get<std::string>();
        if (!config.transportUrls.contains(entry.extensionId)) continue;
        if (entry.type != "movie" && entry.type != "series") continue;
        if (hasText(catalog, "genre")) entry.genre = catalog["genre"].get<std::string>();
        catalogs.push_back(std::move(entry));
      }
      if (catalogs.empty()) continue;
      IptvCollectionDefinition definition;
      definition.id = std::move(id);
      definition.group = IptvCollectionGroup::moods;
      definition.title = item["title"].get<std::string>();
      definition.sectionId = sectionId;
      definition.sectionTitle = sectionTitle;
      definition.catalogs = std::move(catalogs);
      config.collections.push_back(std::move(definition));
    }
  }
  return config;
}

}  // namespace ombrix
