#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/time/date_time.h"
#include "models/source_kind.h"

namespace ombrix {

// The lease of a share this account received: the source may be used until
// `expiresAt`.
struct SourceShareLease {
  std::string id;
  DateTime expiresAt;

  DateTime validUntil() const { return expiresAt; }
  // Throws TypeError for a missing or mistyped key, FormatException for a
  // date that does not parse.
  static SourceShareLease fromJson(const nlohmann::json& map);
  friend bool operator==(const SourceShareLease&, const SourceShareLease&) = default;
};

// A user's IPTV source as the backend records it: the fields the sync engine
// and the guide read. The Xtream password is never kept here; operations that
// need it fetch the connection data from the backend.
struct Source {
  std::string id;
  std::string userId;
  std::optional<SourceShareLease> share;
  std::string name;
  std::string url;
  bool isActive = false;
  std::optional<DateTime> createdAt;
  std::optional<std::string> xtreamHost;
  std::optional<std::string> xtreamUsername;
  SourceKind sourceType = SourceKind::m3u;  // any "source_type" but "xtream" reads as a playlist
  std::optional<std::string> catchupUrlMode;
  std::optional<std::string> epgUrl;
  std::optional<int64_t> catalogVersion;
  std::optional<int64_t> definitionVersion;
  std::optional<int64_t> connectionVersion;
  std::optional<std::string> syncErrorCode;
  std::optional<std::string> syncErrorMessage;

  bool isXtream() const { return sourceType == SourceKind::xtream; }

  // Builds a source from a backend source map. "id", "user_id", "name",
  // "url", "is_active" and "created_at" are required (TypeError when missing
  // or of another type; FormatException for a date that does not parse); a
  // "share" that is not an object reads as no lease; unknown keys are ignored.
  static Source fromJson(const nlohmann::json& map);
  friend bool operator==(const Source&, const Source&) = default;
};

}  // namespace ombrix
