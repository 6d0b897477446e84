#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/channel.h"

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

// What every page of every collection depends on for the current profile.
// Two scopes with equal signatures give equal pages.
struct IptvCollectionScope {
  // JSON text of the profile, selection epoch, kids age, sources, hidden
  // categories and the active configuration.
  std::string signature;
  std::vector<std::string> sourceIds;  // sorted ascending
  std::set<std::string> hiddenCategoryIds;
  std::optional<int64_t> kidsAge;

  friend bool operator==(const IptvCollectionScope&, const IptvCollectionScope&) = default;
};

// One page of one collection: the key of the page cells. `pageSize` is
// clamped to 1..120 and a negative `page` reads from the start when used;
// `type` "movie" or "series" keeps that type only.
struct IptvCollectionPageRequest {
  std::string collectionId;
  int64_t page = 0;
  int64_t pageSize = 0;
  std::optional<std::string> type;

  friend bool operator==(const IptvCollectionPageRequest&,
                         const IptvCollectionPageRequest&) = default;
};

// The titles of one page that the profile's sources carry, one `Channel` per
// title in collection order, computed under the scope `scopeSignature`.
struct IptvCollectionPage {
  std::string scopeSignature;
  std::vector<Channel> items;
  int64_t total = 0;  // matching titles of the whole collection
  bool hasMore = false;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::IptvCollectionPageRequest> {
  size_t operator()(const ombrix::IptvCollectionPageRequest& r) const {
    size_t h = std::hash<std::string>()(r.collectionId);
    h = h * 31 + std::hash<int64_t>()(r.page);
    h = h * 31 + std::hash<int64_t>()(r.pageSize);
    // An absent type and an empty one differ.
    return h * 31 + (r.type ? std::hash<std::string>()(*r.type) + 1 : 0);
  }
};
