#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

namespace ombrix {

class AppMetaStorage;

// What lets a playlist entry keep its catalogue reference across syncs: its
// key (type, guide id, URL line), the reference it was given, and its name and
// quality for matching a moved entry. Immutable.
struct M3uIdentity {
  std::string type;       // "live", "movie" or "series"
  std::string tvg;        // "tvg-id", empty when absent
  std::string url;        // URL line as stored in stream_url
  std::string ref;        // source_local_ref of the row
  std::string name;       // raw display name
  std::string quality;    // quality label
  bool reserved = false;  // remembered even while no row carries it

  nlohmann::ordered_json toJson() const;
  // Throws TypeError when one of the six texts is missing or not a text, or
  // "reserved" is neither a bool nor null.
  static M3uIdentity fromJson(const nlohmann::ordered_json& json);

  M3uIdentity reserve() const;

  friend bool operator==(const M3uIdentity&, const M3uIdentity&) = default;
};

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
