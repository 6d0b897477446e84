#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// Percent-encodes one segment of a route path: every byte that is not an
// RFC 3986 path character (letters, digits, "-._~!$&'()*+,;=:@") becomes
// "%XX", so ids holding "/", "?", "#", "%" or spaces stay one segment; a
// segment "." or ".." is encoded whole.
std::string encodePathSegment(std::string_view segment);

}  // namespace ombrix
