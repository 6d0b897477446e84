#include "core/sync/catalogue_fingerprint.h"

#include "base/crypto/digest.h"

namespace ombrix {

std::string CatalogueFingerprint::jsonDigest(const nlohmann::ordered_json& value) {
  return sha256Hex(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

CatalogueFingerprint CatalogueFingerprint::fromXtreamDownloads(
    const std::vector<nlohmann::ordered_json>& categoryArrays,
    const std::vector<std::string>& spoolSha256s, const std::set<std::string>& hiddenCategoryIds) {
  nlohmann::ordered_json payload = nlohmann::ordered_json::array();
  for (const auto& sha : spoolSha256s) payload.push_back(sha);
  for (const auto& categories : categoryArrays) payload.push_back(jsonDigest(categories));

  // std::set orders by bytes, which for UTF-8 is the order of code points; the
  // ids are ASCII UUIDs, where that equals the order of code units.
  nlohmann::ordered_json hidden = nlohmann::ordered_json::array();
  for (const auto& id : hiddenCategoryIds) hidden.push_back(id);

  CatalogueFingerprint f;
  f.providerPayloadDigest = jsonDigest(payload);
  f.hiddenCategoriesDigest = jsonDigest(hidden);
  return f;
}

CatalogueFingerprint CatalogueFingerprint::fromM3uPlaylist(
    const std::string& playlistSha256, const std::string& playlistUrl,
    const std::set<std::string>& hiddenCategoryIds) {
  // Bump the rule version whenever the rows built from the same bytes change,
  // so that the first sync after an upgrade is never skipped.
  constexpr int kM3uRowRules = 1;
  nlohmann::ordered_json payload = nlohmann::ordered_json::array();
  payload.push_back("m3u");
  payload.push_back(kM3uRowRules);
  payload.push_back(playlistSha256);
  payload.push_back(sha256Hex(playlistUrl));
  CatalogueFingerprint f = fromXtreamDownloads({}, {}, hiddenCategoryIds);
  f.providerPayloadDigest = jsonDigest(payload);
  return f;
}

std::string CatalogueFingerprint::providerPayloadHash() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["version"] = version;
  object["parser_version"] = parserVersion;
  object["provider_payload_digest"] = providerPayloadDigest;
  object["hidden_categories_digest"] = hiddenCategoriesDigest;
  return jsonDigest(object);
}

}  // namespace ombrix
