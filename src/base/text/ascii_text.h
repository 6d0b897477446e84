#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ombrix {

// Character classes and case of ASCII text, the same in every locale: bytes
// from 0x80 up are neither letters, digits nor white space and keep their case.

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// " ", tab, line feed, vertical tab, form feed or carriage return.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A letter, a digit or "_" (a word character of the patterns), by a table:
// text scanners ask this of nearly every byte.
inline constexpr std::array<bool, 256> kAsciiWordChars = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c) {
    word[c] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return word;
}();
constexpr bool isAsciiWordChar(char c) { return kAsciiWordChars[static_cast<unsigned char>(c)]; }

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `token` spells `upperWord` (written in upper case) in any case of its letters.
constexpr bool equalsAsciiUpper(std::string_view token, std::string_view upperWord) {
  if (token.size() != upperWord.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    if (asciiUpper(token[i]) != upperWord[i]) return false;
  }
  return true;
}

// `text` with its ASCII letters in lower case.
inline std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

// `text` without the characters of `set` at either end (a tab, a line
// break and spaces by default).
inline std::string trimmedAscii(std::string_view text, std::string_view set = " \t\r\n") {
  const size_t begin = text.find_first_not_of(set);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(set);
  return std::string(text.substr(begin, end - begin + 1));
}

// The value of a hexadecimal digit of either case, or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// No byte of `text` is 0x80 or above.
constexpr bool isAsciiOnly(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace ombrix
