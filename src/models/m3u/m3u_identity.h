#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ombrix {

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

}  // namespace ombrix
