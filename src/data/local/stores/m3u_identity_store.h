#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/m3u/m3u_identity.h"

namespace ombrix {

class AppMetaStorage;

// The reserved identities of each source, one app-meta row per source
// ("cache:m3u_identity:<source id>:v1", a JSON array of identities).
class M3uIdentityStore {
 public:
  // `storage` must outlive the store.
  explicit M3uIdentityStore(AppMetaStorage& storage) : storage_(storage) {}

  static std::string cacheKey(std::string_view sourceId);

  // The stored identities; empty when the row is absent. Throws
  // FormatException("Invalid saved M3U identities") when the value is not a
  // JSON array, TypeError for a malformed element; storage failures propagate.
  QCoro::Task<std::vector<M3uIdentity>> load(std::string sourceId);

  // Replaces the source's row.
  QCoro::Task<void> save(std::string sourceId, std::vector<M3uIdentity> identities);

  // The row codec (pure).
  static std::vector<M3uIdentity> decode(std::string_view text);
  static std::string encode(const std::vector<M3uIdentity>& identities);

 private:
  AppMetaStorage& storage_;
};

}  // namespace ombrix
