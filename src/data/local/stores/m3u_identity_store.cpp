/*
 * Stores a source's identities as one JSON text, with load and save handling the row and decode
 * and encode converting it.
 */
#include "data/local/stores/m3u_identity_store.h"

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "data/local/stores/app_meta_storage.h"

namespace ombrix {

std::string M3uIdentityStore::cacheKey(std::string_view sourceId) {
  return "cache:m3u_identity:" + std::string(sourceId) + ":v1";
}

std::vector<M3uIdentity> M3uIdentityStore::decode(std::string_view text) {
  // Unparsable text gives a discarded value instead of a parse exception, so it ends in the same
  // FormatException as JSON that is not an array.
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!json.is_array()) throw FormatException("Invalid saved M3U identities");
  std::vector<M3uIdentity> identities;
  identities.reserve(json.size());
  for (const auto& element : json) identities.push_back(M3uIdentity::fromJson(element));
  return identities;
}

std::string M3uIdentityStore::encode(const std::vector<M3uIdentity>& identities) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& identity : identities) array.push_back(identity.toJson());
  // Invalid UTF-8 is written as U+FFFD, where the default handler would throw.
  return array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

QCoro::Task<std::vector<M3uIdentity>> M3uIdentityStore::load(std::string sourceId) {
  const std::optional<std::string> value = co_await storage_.get(cacheKey(sourceId));
  // Only an absent row counts as empty; a stored empty string reaches decode and throws.
  if (!value) co_return std::vector<M3uIdentity>{};
  co_return decode(*value);
}

QCoro::Task<void> M3uIdentityStore::save(std::string sourceId,
                                         std::vector<M3uIdentity> identities) {
  // An empty list is written as "[]", replacing the earlier identities, and loads as empty.
  co_await storage_.put(cacheKey(sourceId), encode(identities));
}

}  // namespace ombrix
