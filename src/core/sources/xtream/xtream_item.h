#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace simdjson::dom {
class element;
}

namespace ombrix {

// One member value of a panel item, kept with its JSON kind so that the row
// rules can read numbers, numeric texts and nulls the way panels send them.
struct XtreamValue {
  enum class Kind { missing, null, integer, real, text, boolean, other };

  Kind kind = Kind::missing;
  int64_t integer = 0;
  double real = 0;
  bool boolean = false;
  std::string text;  // the text, or the JSON text of an array or object

  bool isNullish() const { return kind == Kind::missing || kind == Kind::null; }

  // The value as written in a category lookup: texts as they are, integers in
  // decimal, other numbers in their number form (5.0 stays "5.0"), booleans as
  // "true"/"false"; missing, null and containers give the empty text.
  std::string plainText() const;
};

// The members of a stream, film or series item that the catalogue reads; an
// item that is not a JSON object reads as an item with every member missing.
struct XtreamItem {
  XtreamValue streamId;
  XtreamValue seriesId;
  XtreamValue name;
  XtreamValue streamIcon;
  XtreamValue cover;
  XtreamValue rating;
  XtreamValue tmdbId;
  XtreamValue epgChannelId;
  XtreamValue tvArchive;
  XtreamValue tvArchiveDuration;
  XtreamValue containerExtension;
  XtreamValue added;
  XtreamValue lastModified;
  XtreamValue categoryId;

  static XtreamItem fromJson(const nlohmann::json& json);
  static XtreamItem fromJson(const nlohmann::ordered_json& json);
  static XtreamItem fromDom(const simdjson::dom::element& element);

  // The member of that JSON name, or null for names the catalogue never reads.
  XtreamValue* member(std::string_view key);
};

// A JSON value read as one XtreamValue (used for category members too).
XtreamValue xtreamValueFromJson(const nlohmann::json& json);
XtreamValue xtreamValueFromJson(const nlohmann::ordered_json& json);
XtreamValue xtreamValueFromDom(const simdjson::dom::element& element);

}  // namespace ombrix
