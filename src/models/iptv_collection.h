#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// One add-on catalogue that feeds a collection.
struct CollectionCatalog {
  std::string extensionId;
  std::string catalogId;
  std::string type;  // "movie" or "series"
  std::optional<std::string> genre;

  // Its identity in caches: the JSON array [extension id, type, catalogue
  // id, genre ("" when none)].
  std::string key() const;

  friend bool operator==(const CollectionCatalog&, const CollectionCatalog&) = default;
};

enum class IptvCollectionGroup { genres, moods };

// One IPTV collection. A configured collection (catalogue configuration) is
// of the `moods` group, made of add-on catalogues, and leaves the three
// title lists empty.
struct IptvCollectionDefinition {
  // Unique within a configuration: the section id and the item id, each
  // URI-component-encoded, joined by ":".
  std::string id;
  IptvCollectionGroup group = IptvCollectionGroup::moods;
  std::string title;
  std::string sectionId;
  std::string sectionTitle;
  std::vector<CollectionCatalog> catalogs;
  std::vector<int64_t> movieTmdbIds;
  std::vector<int64_t> seriesTmdbIds;
  std::vector<int64_t> genreIds;

  friend bool operator==(const IptvCollectionDefinition&,
                         const IptvCollectionDefinition&) = default;
};

}  // namespace ombrix
