/*
 * Maps a profile to and from one shared set of JSON keys, and makes renamed copies.
 */
#include "models/profile.h"

#include "models/json_fields.h"

namespace ombrix {

Profile Profile::fromJson(const nlohmann::json& json) {
  const JsonFields<nlohmann::json> f(json, "Profile");
  Profile p;
  p.id = f.requiredString("id");
  p.name = f.requiredString("name");
  p.avatarUrl = f.optString("avatar_url");
  p.isKids = f.optBool("is_kids").value_or(false);
  // Stays optional, unlike the other two flags, so an absent value remains distinct from false and
  // toJson can leave the key out.
  p.isActive = f.optBool("is_active");
  p.kidsAge = f.optInt("kids_age");
  p.hasPin = f.optBool("has_pin").value_or(false);
  p.sortOrder = f.optInt("sort_order").value_or(0);
  p.createdAt = f.requiredDateTime("created_at");
  return p;
}

nlohmann::ordered_json Profile::toJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["name"] = name;
  // Both arms need one type, hence the wrapping; a default-constructed JSON value is null.
  j["avatar_url"] = avatarUrl ? nlohmann::ordered_json(*avatarUrl) : nlohmann::ordered_json();
  j["is_kids"] = isKids;
  if (isActive) j["is_active"] = *isActive;
  j["kids_age"] = kidsAge ? nlohmann::ordered_json(*kidsAge) : nlohmann::ordered_json();
  j["has_pin"] = hasPin;
  j["sort_order"] = sortOrder;
  j["created_at"] = createdAt.toIso8601String();
  return j;
}

// Starts from a full copy, so fields not named here carry over unchanged.
Profile Profile::copyWith(std::string newName, std::optional<std::string> newAvatarUrl) const {
  Profile p = *this;
  p.name = std::move(newName);
  p.avatarUrl = std::move(newAvatarUrl);
  return p;
}

}  // namespace ombrix
