#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// The kids age a kids profile stands for when the backend sent none (the
// value the profile editor starts at).
inline constexpr int64_t kDefaultKidsAge = 8;

// An account's viewer profile as the backend returns it.
struct Profile {
  std::string id;
  std::string name;
  std::optional<std::string> avatarUrl;  // an avatar id or an image address
  bool isKids = false;
  std::optional<bool> isActive;
  std::optional<int64_t> kidsAge;  // meaningful only for a kids profile
  bool hasPin = false;
  int64_t sortOrder = 0;
  DateTime createdAt;

  // Throws TypeError for a member of the wrong JSON kind or a missing "id",
  // "name" or "created_at"; FormatException for a "created_at" that is not
  // ISO-8601. Absent or null flags read false, "sort_order" 0.
  static Profile fromJson(const nlohmann::json& json);
  // Every key but "is_active", which is written only when present;
  // "avatar_url" and "kids_age" are null when absent.
  nlohmann::ordered_json toJson() const;
  // A copy with this name and avatar (none clears it).
  Profile copyWith(std::string newName, std::optional<std::string> newAvatarUrl) const;

  friend bool operator==(const Profile&, const Profile&) = default;
};

}  // namespace ombrix
