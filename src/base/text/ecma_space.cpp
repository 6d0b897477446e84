#include "base/text/ecma_space.h"

namespace ombrix {

namespace {

bool isMultiByteSpace(unsigned char a, unsigned char b, unsigned char c) {
  if (a == 0xE1) return b == 0x9A && c == 0x80;  // U+1680
  if (a == 0xE2) {
    if (b == 0x80) return c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF;
    return b == 0x81 && c == 0x9F;  // U+205F
  }
  if (a == 0xE3) return b == 0x80 && c == 0x80;  // U+3000
  if (a == 0xEF) return b == 0xBB && c == 0xBF;  // U+FEFF
  return false;
}

}  // namespace

// The multi-byte half of ecmaSpaceAt (`text[i]` is 0x80 or above).
size_t ecmaSpaceAtMultiByte(std::string_view text, size_t i) {
  const auto a = static_cast<unsigned char>(text[i]);
  if (a < 0xC2) return 0;
  if (a == 0xC2)
    return i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0 ? 2 : 0;
  if (i + 2 >= text.size()) return 0;
  return isMultiByteSpace(a, static_cast<unsigned char>(text[i + 1]),
                          static_cast<unsigned char>(text[i + 2]))
             ? 3
             : 0;
}

size_t ecmaSpaceBefore(std::string_view text, size_t end) {
  if (end == 0 || end > text.size()) return 0;
  const auto z = static_cast<unsigned char>(text[end - 1]);
  if (z == ' ' || (z >= '\t' && z <= '\r')) return 1;
  if (z < 0x80) return 0;
  if (end >= 2 && z == 0xA0 && static_cast<unsigned char>(text[end - 2]) == 0xC2) return 2;
  if (end >= 3 && isMultiByteSpace(static_cast<unsigned char>(text[end - 3]),
                                   static_cast<unsigned char>(text[end - 2]), z)) {
    return 3;
  }
  return 0;
}

std::string_view ecmaTrimView(std::string_view text) {
  size_t start = 0;
  while (size_t n = ecmaSpaceAt(text, start)) start += n;
  size_t end = text.size();
  while (end > start) {
    const size_t n = ecmaSpaceBefore(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(start, end - start);
}

}  // namespace ombrix
