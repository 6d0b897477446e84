#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// Percent-encodes every byte outside the RFC 3986 unreserved set
// (A-Z a-z 0-9 - . _ ~), with upper-case hexadecimal digits: the form for
// query values and path segments on the wire.
std::string percentEncode(std::string_view text);

// Decodes %XX escapes; a "%" not followed by two hexadecimal digits stays as
// written. With `plusIsSpace` (query components), "+" becomes a space.
std::string percentDecode(std::string_view text, bool plusIsSpace);

}  // namespace ombrix
