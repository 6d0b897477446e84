#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix {

// What an Xtream download or an M3U playlist returned plus the user's hidden
// categories, as SHA-256 digests: equal fingerprints mean an unchanged
// provider answer.
struct CatalogueFingerprint {
  int version = 1;
  int parserVersion = 2;
  std::string providerPayloadDigest;
  std::string hiddenCategoriesDigest;

  // `categoryArrays` and `spoolSha256s` in download order (order matters);
  // the hidden ids in any order.
  static CatalogueFingerprint fromXtreamDownloads(
      const std::vector<nlohmann::ordered_json>& categoryArrays,
      const std::vector<std::string>& spoolSha256s, const std::set<std::string>& hiddenCategoryIds);

  // A playlist's bytes (`playlistSha256`) as read from `playlistUrl` (the
  // URL names the guide and the panel the rows are built with; only its
  // digest is kept), the row rules' version, and the hidden ids.
  static CatalogueFingerprint fromM3uPlaylist(const std::string& playlistSha256,
                                              const std::string& playlistUrl,
                                              const std::set<std::string>& hiddenCategoryIds);

  // The digest of the whole fingerprint (stored as the payload hash).
  std::string providerPayloadHash() const;

  // Lower-case hex SHA-256 of the compact JSON text of `value`.
  static std::string jsonDigest(const nlohmann::ordered_json& value);

  friend bool operator==(const CatalogueFingerprint&, const CatalogueFingerprint&) = default;
};

}  // namespace ombrix
