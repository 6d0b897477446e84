#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "models/channel.h"

namespace ombrix {

// What the backend made of a smart search sentence. The years and the
// include and exclude lists are checked for shape and not kept.
struct SmartSearchCriteria {
  std::string status;  // "ok", "clarify" or "unsupported"
  std::string type;    // "any", "movie" or "series"

  // Throws FormatException("Invalid smart search criteria").
  static SmartSearchCriteria fromJson(const nlohmann::json& json);
  friend bool operator==(const SmartSearchCriteria&, const SmartSearchCriteria&) = default;
};

// The title a sentence compared itself to ("in the style of …").
struct SmartSearchReference {
  std::string type;   // "movie" or "series"
  std::string title;  // as sent, untrimmed

  // None for anything but an object with a positive integer "tmdb_id", a
  // film or series "type" and a "title" that is not blank. Never throws.
  static std::optional<SmartSearchReference> parse(const nlohmann::json* value);
  friend bool operator==(const SmartSearchReference&, const SmartSearchReference&) = default;
};

// One reply of the smart search request.
struct SmartSearchResult {
  std::string status;
  SmartSearchCriteria criteria;
  std::vector<Channel> items;  // reply order; empty unless "ok"
  int64_t remaining = 0;       // 0 to `limit`
  int64_t limit = 10;          // 1 to 20
  bool truncated = false;
  std::optional<SmartSearchReference> reference;
  bool lightheartedPreference = false;
  bool partialMatch = false;
  bool referenceClarification = false;

  // Throws FormatException with "Missing smart search criteria",
  // "Conflicting smart search status", "Invalid smart search results" or
  // the criteria's message; malformed items are skipped one by one.
  static SmartSearchResult fromJson(const nlohmann::json& json);
  SmartSearchResult withItems(std::vector<Channel> kept) const;
};

// What the smart search page draws. Initial: not loading, nothing else.
struct SmartSearchState {
  bool isLoading = false;
  std::optional<SmartSearchResult> result;
  std::optional<std::string> error;
  std::optional<int64_t> remaining;
};

// A query the request accepts: 1 to 300 code points after trimming.
inline constexpr size_t kSmartSearchMaxCodePoints = 300;

}  // namespace ombrix
