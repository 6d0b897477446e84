#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// One of the profile's custom lists as the backend describes it.
struct CustomList {
  std::string id;
  std::string name;
  std::string description;
  std::string icon = "list";
  int64_t itemCount = 0;
  std::optional<std::string> previewImageUrl;
  bool readOnly = false;
  // Taken from the enclosing lists answer, not from the record.
  bool reorderSupported = false;
  // Set while the list is shared.
  std::optional<std::string> shareToken;

  bool operator==(const CustomList&) const = default;

  // Reads one record: "id" and "name" texts are required, "created_at" a
  // required date-time text; "shared_at" (a date-time text), "display_order"
  // (an integer), "trakt_list_id" (a number) and "trakt_list_source" (a
  // text) are checked when present and not null, and not kept. Throws
  // TypeError or FormatException for a record that breaks a rule.
  static CustomList fromJson(const nlohmann::json& json, bool reorderSupported = false);
};

// A list of someone else that the profile follows.
struct CustomListSubscription {
  std::string id;            // the follow record's id
  std::string sourceListId;  // the followed list's id
  std::string name;
  std::string icon = "list";
  int64_t itemCount = 0;

  bool operator==(const CustomListSubscription&) const = default;

  // "id", "source_list_id", "profile_id" texts and a "subscribed_at"
  // date-time text are required; "description" is a text or null. Throws
  // TypeError or FormatException otherwise.
  static CustomListSubscription fromJson(const nlohmann::json& json);
};

// What anyone may read of a shared list by its share token.
struct SharedListPreview {
  std::string id;
  std::string name;
  std::string description;
  int64_t itemCount = 0;

  bool operator==(const SharedListPreview&) const = default;

  // "id" text required; "icon" a text or null and "shared_at" a date-time
  // text when present (neither kept). Throws TypeError or FormatException.
  static SharedListPreview fromJson(const nlohmann::json& json);
};

}  // namespace ombrix
