#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::display_names {

// Direct scanners for the display-name rules, equal to their patterns for
// names whose only white space is ASCII (callers check `hasNonAsciiSpace`
// first and use the patterns otherwise). Case-insensitive where the rules
// are; word boundaries over ASCII letters, digits and "_".

bool hasNonAsciiSpace(std::string_view name);
// "19xx" or "20xx".
bool isYearToken(std::string_view token);
std::string_view trimAsciiSpace(std::string_view text);

// "^(\|[^|]*\|\s*)+"
std::string_view stripPipeTags(std::string_view name);
// "^[A-Z0-9+]{1,6}\|\s*" (any case)
std::string_view stripPipeResidue(std::string_view name);
// "^[A-Z0-9][-A-Z0-9]{0,9}\s+-\s+" (upper case only)
std::string_view stripDashPrefix(std::string_view name);
// Every "\s*[\[\{(]…[\]\})]" group holding a tag word, removed.
std::string removeBracketTags(std::string_view name);
// The same without a copy when no group holds a tag: `name` itself, else the
// text built in `out`.
std::string_view removeBracketTags(std::string_view name, std::string& out);
// The start of "(\s+TAG\+?)+\s*$", or npos when the name does not end in tags.
size_t trailingTagRunStart(std::string_view name);
// The year token (19xx/20xx) right before the trailing tag run, with the
// start of the white space before it.
struct BareYear {
  int year = 0;
  size_t spaceStart = 0;
};
std::optional<BareYear> bareYearBeforeTags(std::string_view name, size_t runStart);
// "\s+\([A-Z]\)$"
std::string_view stripTrailingSingleLetterParen(std::string_view name);

// The same rules through the compiled patterns alone (any input; slower).
std::string cleanDisplayNameByPatterns(std::string_view name);
std::optional<int64_t> extractYearByPatterns(std::string_view name);

}  // namespace ombrix::display_names
