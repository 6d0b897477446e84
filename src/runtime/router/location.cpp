/*
 * Splits a location text into a path and query pairs, and joins them again. Splitting comes before
 * decoding throughout, so an encoded separator stays part of its value.
 */
#include "runtime/router/location.h"

#include "base/text/percent_encoding.h"

namespace ombrix {
std::string percentDecodePathSegment(std::string_view segment) {
  return percentDecode(segment, false);
}

std::string percentDecodeQueryComponent(std::string_view text) { return percentDecode(text, true); }

Location Location::parse(std::string_view text) {
  Location loc;
  // The fragment is cut first, so a "?" after "#" does not start a query; toString does not give
  // the fragment back.
  if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  const auto q = text.find('?');
  const std::string_view pathPart = text.substr(0, q);
  loc.path = pathPart.empty() ? std::string(1, '/') : std::string(pathPart);
  if (q != std::string_view::npos) {
    loc.queryText = std::string(text.substr(q + 1));
    std::string_view rest = text.substr(q + 1);
    while (!rest.empty()) {
      const auto amp = rest.find('&');
      std::string_view pair = rest.substr(0, amp);
      // Empty pairs are skipped and a key without "=" gets an empty value: "a=1&&b" gives ("a",
      // "1") and ("b", "").
      if (!pair.empty()) {
        const auto eq = pair.find('=');
        std::string key = percentDecodeQueryComponent(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos
                                ? std::string()
                                : percentDecodeQueryComponent(pair.substr(eq + 1));
        loc.query.emplace_back(std::move(key), std::move(value));
      }
      if (amp == std::string_view::npos) break;
      rest = rest.substr(amp + 1);
    }
  }
  return loc;
}

std::vector<std::string> Location::segments() const {
  std::vector<std::string> out;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    // "/a//b%2Fc/" gives "a" and "b/c": empty parts are dropped, and the encoded slash does not
    // split.
    if (!seg.empty()) out.push_back(percentDecodePathSegment(seg));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return out;
}

std::optional<std::string> Location::queryValue(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return std::nullopt;
}

// Uses the raw query text, so changes made to query alone do not show here.
std::string Location::toString() const { return queryText.empty() ? path : path + "?" + queryText; }

}  // namespace ombrix
