/*
 * Reads one favourite of the backend and tells which of its identities are complete. The three
 * identity tests are independent, and fromJson does not demand that one holds, so callers have to
 * ask.
 */
#include "models/virtual_favorite.h"

#include "models/catalogue_content_type.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

VirtualFavorite VirtualFavorite::fromJson(const nlohmann::json& json) {
  const JsonFields<nlohmann::json> f(json, "favourite");
  VirtualFavorite v;
  v.id = f.requiredString("id");
  f.requiredString("profile_id");
  const nlohmann::json* createdAt = f.find("created_at");
  // A missing date ends in the same FormatException as one that is not text.
  if (createdAt == nullptr || !createdAt->is_string()) {
    throw FormatException("\"created_at\" must be an ISO-8601 date-time");
  }
  // Parsed only so that a malformed date throws; the result is dropped.
  DateTime::parse(createdAt->get<std::string>());
  // The 0 for an absent id fails the tmdbId >= 1 test of hasTmdbIdentity.
  v.tmdbId = f.optTruncatedInt("tmdb_id").value_or(0);
  v.type = f.optString("content_type").value_or("");
  v.sourceId = f.optString("source_id");
  v.sourceLocalRef = f.optString("source_local_ref");
  v.extensionAddonId = f.optString("extension_addon_id");
  v.extensionContentId = f.optString("extension_content_id");
  v.position = f.optTruncatedInt("position").value_or(0);
  return v;
}

bool VirtualFavorite::hasTmdbIdentity() const {
  return tmdbId >= 1 && isMovieOrSeries(catalogueContentTypeFromName(type));
}

bool VirtualFavorite::hasSourceRefIdentity() const {
  return hasText(sourceId) && hasText(sourceLocalRef);
}

bool VirtualFavorite::hasExtensionIdentity() const {
  return hasText(extensionAddonId) && hasText(extensionContentId);
}

}  // namespace ombrix
