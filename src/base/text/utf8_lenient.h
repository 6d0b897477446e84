#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// The bytes as UTF-8 text, every malformed sequence replaced by U+FFFD (one
// per maximal invalid subpart), so that a playlist carrying stray Latin-1
// bytes is read instead of rejected. Valid input is copied unchanged after a
// fast validation pass.
std::string decodeUtf8Lenient(std::string_view bytes);

// The repaired text when the bytes are not well-formed UTF-8, or none when
// they are (so that a caller can keep reading the original buffer).
std::optional<std::string> repairUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (fast, vectorised).
bool isWellFormedUtf8(std::string_view bytes);

// Appends the UTF-8 form of the code point `cp`; a value that is no Unicode
// scalar value (a surrogate, above U+10FFFF) gives U+FFFD.
void appendUtf8(uint32_t cp, std::string& out);

}  // namespace ombrix
