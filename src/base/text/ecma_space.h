#pragma once

#include <cstddef>
#include <string_view>

namespace ombrix {

// ECMAScript white space (ASCII tab to carriage return, space, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF)
// over UTF-8 bytes, without decoding the text.

// The part of ecmaSpaceAt for a byte of 0x80 or above at `i`.
size_t ecmaSpaceAtMultiByte(std::string_view text, size_t i);
// Byte length of the white-space character that starts at `i`, or 0.
inline size_t ecmaSpaceAt(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  const auto a = static_cast<unsigned char>(text[i]);
  if (a < 0x80) return a == ' ' || (a >= '\t' && a <= '\r') ? 1 : 0;
  return ecmaSpaceAtMultiByte(text, i);
}
// Byte length of the white-space character that ends just before `end`, or 0.
size_t ecmaSpaceBefore(std::string_view text, size_t end);
// The text without white space at either end (ECMAScript's trim).
std::string_view ecmaTrimView(std::string_view text);

}  // namespace ombrix
