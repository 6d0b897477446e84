#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// Percent-encodes every byte except A-Z a-z 0-9 - _ . ! ~ * ' ( ) (the
// unreserved set of a URI component), with upper-case hexadecimal digits.
std::string encodeUriComponent(std::string_view text);

// Decodes a URI query component: "+" is a space and %XX escapes are bytes of
// UTF-8. None when the text holds a raw byte outside ASCII, a "%" without two
// hexadecimal digits after it, or escapes that do not form valid UTF-8.
std::optional<std::string> decodeUriQueryComponent(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

// Trims ASCII white space (space, tab, CR, LF, VT, FF) from both ends.
std::string_view trimAscii(std::string_view text);

std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);

// Reads an optionally signed decimal integer, ignoring surrounding white
// space; none for anything else or on overflow.
std::optional<long long> parseInteger(std::string_view text);

}  // namespace ombrix
