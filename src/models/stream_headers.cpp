/*
 * Keeps a stream's headers as a list with one entry per name. The constructor and setAll go
 * through set, which finds an entry as get does, by scanning without regard to case; sanitized
 * then filters a copy through the two free checks.
 */
#include "models/stream_headers.h"

#include <algorithm>

namespace ombrix {

namespace {

bool isTokenChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '|':
    case '~':
    case '`':
      return true;
    default:
      return false;
  }
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool isHttpHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return isTokenChar(static_cast<unsigned char>(c));
  });
}

bool isSafeHeaderValue(std::string_view value) {
  // The explicit length 3 keeps the NUL in the searched set; a view made from the bare literal
  // would end before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

StreamHeaders::StreamHeaders(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) set(name, value);
}

void StreamHeaders::set(std::string name, std::string value) {
  for (auto& entry : entries_) {
    // Only the value changes, so the first spelling stays: setting "Accept" and then "ACCEPT"
    // leaves one entry named "Accept" with the second value.
    if (equalsIgnoringAsciiCase(entry.first, name)) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

void StreamHeaders::setAll(const StreamHeaders& other) {
  for (const auto& [name, value] : other.entries_) set(name, value);
}

std::optional<std::string> StreamHeaders::get(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (equalsIgnoringAsciiCase(entry.first, name)) return entry.second;
  }
  return std::nullopt;
}

StreamHeaders StreamHeaders::sanitized() const {
  StreamHeaders out;
  for (const auto& [name, value] : entries_) {
    // Appending without set is enough, as names in `entries_` are already unique.
    if (isHttpHeaderName(name) && isSafeHeaderValue(value)) out.entries_.emplace_back(name, value);
  }
  return out;
}

}  // namespace ombrix
