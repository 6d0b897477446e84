/*
 * Keeps header fields in insertion order and finds them by linear scan, with sameName as the one
 * test of equality, so lookup, replacement and removal agree on which names match.
 */
#include "runtime/http/http_headers.h"

#include <algorithm>

namespace ombrix::http {

bool HttpHeaders::sameName(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal reads b for the full length of a. Only ASCII
  // letters fold, whatever the locale.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
  for (const auto& [n, v] : fields_) {
    if (sameName(n, name)) return v;
  }
  return std::nullopt;
}

std::vector<std::string> HttpHeaders::all(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : fields_) {
    if (sameName(n, name)) out.push_back(v);
  }
  return out;
}

void HttpHeaders::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(std::string name, std::string value) {
  auto first = std::find_if(fields_.begin(), fields_.end(),
                            [&](const Field& f) { return sameName(f.first, name); });
  if (first == fields_.end()) {
    fields_.emplace_back(std::move(name), std::move(value));
    return;
  }
  // From here on name is moved from, so the scan below compares with first->first, which lies
  // before the scanned range and stays intact. Setting A on the fields A, B, a leaves A, B.
  first->first = std::move(name);
  first->second = std::move(value);
  auto firstIndex = first - fields_.begin();
  auto rest = std::remove_if(fields_.begin() + firstIndex + 1, fields_.end(),
                             [&](const Field& f) { return sameName(f.first, first->first); });
  fields_.erase(rest, fields_.end());
}

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return sameName(f.first, name); });
}

}  // namespace ombrix::http
