#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace ombrix {

// A present-or-absent value for companions and patches: absent (not written),
// present null, or present with a value. Default-constructed fields are absent.
template <class T>
class Field {
 public:
  Field() = default;
  Field(T value) : present_(true), value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Field(std::nullopt_t) : present_(true) {}                     // NOLINT: present null
  // A present value from anything T is built from ("text" for Field<std::string>).
  template <typename U,
            typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                        !std::is_same_v<std::decay_t<U>, T> &&
                                        !std::is_same_v<std::decay_t<U>, Field> &&
                                        !std::is_same_v<std::decay_t<U>, std::nullopt_t>>>
  Field(U&& value) : present_(true), value_(T(std::forward<U>(value))) {}  // NOLINT
  // A present value or a present null, from a nullable value.
  static Field of(std::optional<T> value) {
    Field f;
    f.present_ = true;
    f.value_ = std::move(value);
    return f;
  }
  static Field absent() { return Field(); }
  static Field null() { return Field(std::nullopt); }

  bool isPresent() const { return present_; }
  bool isAbsent() const { return !present_; }
  bool isNull() const { return present_ && !value_; }
  bool hasValue() const { return present_ && value_.has_value(); }
  // Precondition: hasValue().
  const T& value() const { return *value_; }
  // The present value or null; absent reads as null.
  const std::optional<T>& optional() const { return value_; }

  friend bool operator==(const Field& a, const Field& b) = default;

 private:
  bool present_ = false;
  std::optional<T> value_;
};

}  // namespace ombrix
