#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix {

// True when `name` is an HTTP token (RFC 9110): letters, digits and
// ! # $ % & ' * + - . ^ _ | ~ and the grave accent, at least one character.
bool isHttpHeaderName(std::string_view name);

// True when `value` cannot start a new header line (no CR, no LF, no NUL).
bool isSafeHeaderValue(std::string_view value);

// The request headers of one stream, in insertion order. Names compare
// without regard to ASCII case, as HTTP does: setting a name that is already
// present replaces that entry's value in its place.
class StreamHeaders {
 public:
  using Entry = std::pair<std::string, std::string>;

  StreamHeaders() = default;
  StreamHeaders(std::initializer_list<Entry> entries);

  void set(std::string name, std::string value);
  // Sets every entry of `other` in its order (later ones win).
  void setAll(const StreamHeaders& other);
  std::optional<std::string> get(std::string_view name) const;

  // A copy keeping only the entries that are safe to send: a token name and a
  // value without line breaks.
  StreamHeaders sanitized() const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const StreamHeaders&, const StreamHeaders&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace ombrix
