#pragma once

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// A catalogue sync lease held by this runner: only its identity.
struct SyncRuntimeLease {
  std::string token;

  friend bool operator==(const SyncRuntimeLease&, const SyncRuntimeLease&) = default;
};

// The stored catalogue sync lease, decoded.
struct SyncRuntimeSnapshot {
  std::string token;
  std::string accountId;
  std::string profileId;
  std::string sourceId;
  std::set<std::string> contentTypes;
  DateTime expiresAt;  // local date-time of the stored milliseconds
  nlohmann::ordered_json progress = nlohmann::ordered_json::object();
  bool finished = false;   // true only for a stored boolean true
  bool published = false;  // true only for a stored boolean true
  std::optional<std::string> error;

  // Decodes the stored lease object. Also requires "ownerId" to be text,
  // "sourceName" text or null and "mode" a SyncExecutionMode name (none of
  // them kept). Throws TypeError for a value of another type and
  // std::invalid_argument for an unknown mode.
  static SyncRuntimeSnapshot fromJson(const nlohmann::ordered_json& object);
};

}  // namespace ombrix
