#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::http {

// An ordered list of header fields. Names compare case-insensitively; values
// are kept verbatim (a value holding commas stays one field). Several fields
// may share a name (`add`); `set` replaces every field of that name.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

  // The first value of `name`, if any.
  std::optional<std::string> get(std::string_view name) const;
  std::string value(std::string_view name) const { return get(name).value_or(std::string()); }
  std::vector<std::string> all(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }

  void add(std::string name, std::string value);
  void set(std::string name, std::string value);  // keeps the position of the first field
  void remove(std::string_view name);
  void clear() { fields_.clear(); }

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  size_t size() const { return fields_.size(); }

  static bool sameName(std::string_view a, std::string_view b);

 private:
  std::vector<Field> fields_;
};

}  // namespace ombrix::http
