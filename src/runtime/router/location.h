#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "base/text/percent_encoding.h"

namespace ombrix {

// Percent-decoding of one path segment ("%2F" becomes "/", "+" stays "+").
// A malformed escape is kept as it stands.
std::string percentDecodePathSegment(std::string_view segment);
// Percent-decoding of a query key or value ("+" becomes a space).
std::string percentDecodeQueryComponent(std::string_view text);

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// A location: a path with an optional query ("/series/12?mode=signup").
// Path segments stay encoded in `path`; `segments()` gives them decoded.
struct Location {
  std::string path;       // as written, without the query; "/" when empty
  QueryParameters query;  // decoded, in order of appearance
  std::string queryText;  // the raw text after "?" (empty when none)

  static Location parse(std::string_view text);

  // Non-empty segments of the path, percent-decoded.
  std::vector<std::string> segments() const;
  // The first value of `key`, if present.
  std::optional<std::string> queryValue(std::string_view key) const;
  // Path plus "?query" when there is one.
  std::string toString() const;
};

}  // namespace ombrix
