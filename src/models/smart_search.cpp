/*
 * Turns the JSON reply of a smart search into a SmartSearchResult, strict about its frame and
 * lenient about details. Bad criteria, a status that differs from theirs or items that are not a
 * list throw FormatException, while a single bad item is dropped and an unusable limit, count or
 * flag gets a default. The criteria are read first because their status decides whether items,
 * reference and approximations are taken at all.
 */
#include "models/smart_search.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

using nlohmann::json;

bool smartIsIn(const json& value, std::initializer_list<const char*> texts) {
  if (!value.is_string()) return false;
  const auto& s = value.get_ref<const std::string&>();
  return std::any_of(texts.begin(), texts.end(), [&](const char* t) { return s == t; });
}

const json& smartMember(const json& object, const char* key) {
  // Static, so the returned reference stays valid after the call. An absent key thus reads like an
  // explicit null; any other result points into `object`, which must outlive it.
  static const json kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

bool smartPositiveInteger(const json& value) {
  // The parser stores non-negative integers as unsigned, so this is the usual branch; the signed
  // one below refuses negatives. Text and fractions such as 5.0 fail both.
  if (value.is_number_unsigned()) return value.get<uint64_t>() > 0;
  return value.is_number_integer() && value.get<int64_t>() > 0;
}

bool smartListOfStrings(const json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const json& e) { return e.is_string(); });
}

std::optional<std::string> smartTextOf(const json& object, const char* key) {
  const json& value = smartMember(object, key);
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

bool smartApproximates(const json& reply, const char* kind) {
  const json& list = smartMember(reply, "approximations");
  return list.is_array() && std::any_of(list.begin(), list.end(), [&](const json& e) {
           return e.is_string() && e.get_ref<const std::string&>() == kind;
         });
}

std::optional<Channel> smartItemOf(const json& element) {
  if (!element.is_object()) return std::nullopt;
  const json& id = smartMember(element, "tmdb_id");
  const json& type = smartMember(element, "type");
  // Both values are checked before they are read, because get throws on a JSON value of the wrong
  // type.
  if (!smartPositiveInteger(id) || !smartIsIn(type, {"movie", "series"})) return std::nullopt;
  const int64_t tmdbId = id.get<int64_t>();
  const std::optional<std::string> title = smartTextOf(element, "title");
  // A tmdb_id of 603 gives the id "tmdb:603". No source or stream is read from the element, and
  // the fixed creation time makes repeated parsing give equal values.
  Channel c{.id = "tmdb:" + std::to_string(tmdbId),
            .sourceId = "",
            .name = title.value_or(""),
            .streamUrl = "",
            .type = type.get<std::string>(),
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
            .isFromServerJson = true};
  c.tmdbId = tmdbId;
  // The positions matter: the default text first, then French, Spanish and Turkish. A missing
  // title leaves the first one unset, whereas `name` becomes "".
  c.tmdbTitle = {title, smartTextOf(element, "title_fr"), smartTextOf(element, "title_es"),
                 smartTextOf(element, "title_tr")};
  c.tmdbPosterUrl = {smartTextOf(element, "poster_url"), smartTextOf(element, "poster_url_fr"),
                     smartTextOf(element, "poster_url_es"), smartTextOf(element, "poster_url_tr")};
  return c;
}

}  // namespace

SmartSearchCriteria SmartSearchCriteria::fromJson(const json& json) {
  const auto& status = smartMember(json, "status");
  const auto& type = smartMember(json, "type");
  const auto& years = smartMember(json, "years");
  // Exactly two entries, each null or an integer: [1990, null] passes, [1990] does not.
  const bool yearsOk = years.is_array() && years.size() == 2 &&
                       std::all_of(years.begin(), years.end(), [](const nlohmann::json& y) {
                         return y.is_null() || y.is_number_integer();
                       });
  if (!smartIsIn(status, {"ok", "clarify", "unsupported"}) ||
      !smartIsIn(type, {"any", "movie", "series"}) || !yearsOk ||
      !smartListOfStrings(smartMember(json, "include")) ||
      !smartListOfStrings(smartMember(json, "exclude")))
    throw FormatException("Invalid smart search criteria");
  // The years and the include and exclude lists are checked but not kept.
  return {status.get<std::string>(), type.get<std::string>()};
}

std::optional<SmartSearchReference> SmartSearchReference::parse(const json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  const json& type = smartMember(*value, "type");
  const json& title = smartMember(*value, "title");
  if (!smartPositiveInteger(smartMember(*value, "tmdb_id")) ||
      !smartIsIn(type, {"movie", "series"}) || !title.is_string())
    return std::nullopt;
  const auto& text = title.get_ref<const std::string&>();
  // A title of nothing but white space counts as missing; any other is kept untrimmed.
  if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos) return std::nullopt;
  return SmartSearchReference{type.get<std::string>(), text};
}

SmartSearchResult SmartSearchResult::fromJson(const json& reply) {
  if (!reply.is_object()) throw FormatException("Missing smart search criteria");
  const json& criteria = smartMember(reply, "criteria");
  if (!criteria.is_object()) throw FormatException("Missing smart search criteria");
  SmartSearchResult r;
  r.criteria = SmartSearchCriteria::fromJson(criteria);
  const json& status = smartMember(reply, "status");
  // The status stands in the reply and again in its criteria, and both must agree.
  if (!status.is_string() || status.get_ref<const std::string&>() != r.criteria.status)
    throw FormatException("Conflicting smart search status");
  r.status = r.criteria.status;
  const json& items = smartMember(reply, "items");
  // Missing or null items are accepted and leave the list empty. The check holds for each status,
  // although items are read only under "ok".
  if (!items.is_null() && !items.is_array()) throw FormatException("Invalid smart search results");
  const bool ok = r.status == "ok";
  if (ok && items.is_array()) {
    for (const json& element : items)
      if (std::optional<Channel> c = smartItemOf(element)) r.items.push_back(std::move(*c));
  }
  const json& limit = smartMember(reply, "limit");
  // 50 becomes 20 and 0 becomes 1; a missing or non-integer limit becomes 10.
  r.limit = limit.is_number_integer() ? std::clamp<int64_t>(limit.get<int64_t>(), 1, 20) : 10;
  const json& remaining = smartMember(reply, "remaining");
  // Needs `r.limit` to be set already, as it is the upper bound: with a limit of 5, a remaining of
  // 9 becomes 5.
  r.remaining =
      remaining.is_number_integer() ? std::clamp<int64_t>(remaining.get<int64_t>(), 0, r.limit) : 0;
  r.truncated =
      smartMember(reply, "truncated").is_boolean() && smartMember(reply, "truncated").get<bool>();
  if (ok) {
    const auto ref = reply.find("reference");
    // parse takes a null pointer for an absent reference, and an invalid one gives none instead of
    // failing the reply.
    r.reference = SmartSearchReference::parse(ref == reply.end() ? nullptr : &*ref);
  }
  r.lightheartedPreference = ok && smartApproximates(reply, "lighthearted_comedy");
  r.partialMatch = ok && smartApproximates(reply, "partial_match");
  r.referenceClarification =
      r.status == "clarify" && smartIsIn(smartMember(reply, "clarification"), {"reference"});
  return r;
}

// Replaces the items alone; limit, remaining and the flags still describe the reply as parsed,
// even when fewer items are kept.
SmartSearchResult SmartSearchResult::withItems(std::vector<Channel> kept) const {
  SmartSearchResult copy = *this;
  copy.items = std::move(kept);
  return copy;
}

}  // namespace ombrix
