/*
 * Turns three kinds of list record into structs, refusing a record at the first member that breaks
 * a rule. Each fromJson first makes sure it has an object, then reads members through shared
 * helpers that tell required from optional and put the record kind and member name in the error.
 * Some helpers are called only for the exception they may throw, and their result is dropped. The
 * order of the calls decides which error is reported when several members are wrong.
 */
#include "models/custom_list.h"

#include "base/errors/errors.h"
#include "base/time/date_time.h"

namespace ombrix {

namespace {

using nlohmann::json;

// Has to run before any member lookup: `find` on a JSON value that is not an object just reports
// nothing found, so a list would be blamed on a missing "id".
const json& objectOf(const json& j, const char* what) {
  if (!j.is_object()) throw TypeError(std::string(what) + ": not an object");
  return j;
}

// Absent, null and mistyped members all fail alike, but an empty text passes.
std::string requiredText(const json& j, const char* key, const char* what) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    throw TypeError(std::string(what) + ": \"" + key + "\" must be a text");
  }
  return it->get<std::string>();
}

// A text or null; null and absent give `fallback`.
std::string optionalText(const json& j, const char* key, const char* what,
                         const std::string& fallback = {}) {
  // The fallback replaces only an absent or null member. An empty text is kept, so an "icon" of ""
  // stays "" and does not become "list".
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw TypeError(std::string(what) + ": \"" + key + "\" must be a text");
  return it->get<std::string>();
}

int64_t optionalInteger(const json& j, const char* key, const char* what) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return 0;
  // Tests how the number is stored, not its value: 5 passes, 5.0 is a floating-point number and
  // throws. Negative integers pass.
  if (!it->is_number_integer()) {
    throw TypeError(std::string(what) + ": \"" + key + "\" must be an integer");
  }
  return it->get<int64_t>();
}

// Throws FormatException, where the type checks throw TypeError, so a caller can tell an
// unreadable date from a member of the wrong kind.
void requireDateTime(const std::string& text, const char* key, const char* what) {
  if (!DateTime::tryParse(text)) {
    throw FormatException(std::string(what) + ": \"" + key + "\" is not a date-time");
  }
}

void checkOptionalDateTime(const json& j, const char* key, const char* what) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_string()) throw TypeError(std::string(what) + ": \"" + key + "\" must be a text");
  requireDateTime(it->get<std::string>(), key, what);
}

}  // namespace

CustomList CustomList::fromJson(const json& j, bool reorderSupported) {
  constexpr const char* what = "custom list";
  objectOf(j, what);
  CustomList list;
  list.id = requiredText(j, "id", what);
  list.name = requiredText(j, "name", what);
  list.description = optionalText(j, "description", what);
  list.icon = optionalText(j, "icon", what, "list");
  list.itemCount = optionalInteger(j, "item_count", what);
  // Kept as an optional instead of going through optionalText, so an absent URL stays distinct
  // from an empty one.
  if (const auto it = j.find("preview_image_url"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) throw TypeError("custom list: \"preview_image_url\" must be a text");
    list.previewImageUrl = it->get<std::string>();
  }
  if (const auto it = j.find("read_only"); it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) throw TypeError("custom list: \"read_only\" must be a flag");
    list.readOnly = it->get<bool>();
  }
  if (const auto it = j.find("share_token"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) throw TypeError("custom list: \"share_token\" must be a text");
    list.shareToken = it->get<std::string>();
  }
  // The inner call runs first, so a missing "created_at" gives TypeError and an unparsable one
  // FormatException.
  requireDateTime(requiredText(j, "created_at", what), "created_at", what);
  checkOptionalDateTime(j, "shared_at", what);
  optionalInteger(j, "display_order", what);
  // Accepts a number of any kind, fractions included, unlike "display_order" above, which must be
  // an integer.
  if (const auto it = j.find("trakt_list_id");
      it != j.end() && !it->is_null() && !it->is_number()) {
    throw TypeError("custom list: \"trakt_list_id\" must be a number");
  }
  optionalText(j, "trakt_list_source", what);
  list.reorderSupported = reorderSupported;
  return list;
}

// The profile id, subscription date and description are checked but not stored, so a record can
// fail on a member that the result does not show.
CustomListSubscription CustomListSubscription::fromJson(const json& j) {
  constexpr const char* what = "followed list";
  objectOf(j, what);
  CustomListSubscription follow;
  follow.id = requiredText(j, "id", what);
  follow.sourceListId = requiredText(j, "source_list_id", what);
  requiredText(j, "profile_id", what);
  requireDateTime(requiredText(j, "subscribed_at", what), "subscribed_at", what);
  optionalText(j, "description", what);
  follow.name = optionalText(j, "name", what);
  follow.icon = optionalText(j, "icon", what, "list");
  follow.itemCount = optionalInteger(j, "item_count", what);
  return follow;
}

SharedListPreview SharedListPreview::fromJson(const json& j) {
  constexpr const char* what = "shared list";
  objectOf(j, what);
  SharedListPreview preview;
  preview.id = requiredText(j, "id", what);
  // Only the id is required in a preview; a missing name reads as "", whereas CustomList::fromJson
  // throws for it.
  preview.name = optionalText(j, "name", what);
  preview.description = optionalText(j, "description", what);
  preview.itemCount = optionalInteger(j, "item_count", what);
  optionalText(j, "icon", what);
  checkOptionalDateTime(j, "shared_at", what);
  return preview;
}

}  // namespace ombrix
