#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/errors/describe_exception.h"

namespace ombrix::state {

// The state of an asynchronous cell: loading, data or error.
//
// While a cell reloads (a watched cell changed) or refreshes (invalidated or
// refreshed by hand) it keeps showing its previous data or error with
// `isLoading()` true, so views can keep their content and show a small
// progress hint instead of blanking.
template <typename T>
class AsyncValue {
 public:
  static AsyncValue loading() { return AsyncValue(); }
  static AsyncValue data(T value) {
    AsyncValue v;
    v.value_.emplace(std::move(value));
    v.loading_ = false;
    return v;
  }
  // Moved below: clang-tidy misses a move inside a template.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue v;
    v.error_ = std::move(error);
    v.loading_ = false;
    return v;
  }

  // This value marked as loading again, keeping data/error visible.
  // `reloading` tells a rebuild caused by a watched cell from a refresh.
  AsyncValue asLoading(bool reloading) const {
    AsyncValue v = *this;
    v.loading_ = true;
    v.reloading_ = reloading;
    return v;
  }

  bool isLoading() const { return loading_; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }
  // Loading after a refresh/invalidate while data or an error stays visible.
  bool isRefreshing() const { return loading_ && !reloading_ && (hasValue() || hasError()); }
  // Loading because a watched cell changed while data or an error stays visible.
  bool isReloading() const { return loading_ && reloading_ && (hasValue() || hasError()); }

  // The latest data (also while loading or after a later error), if any.
  const std::optional<T>& valueOrNull() const { return value_; }
  // The data; rethrows the error when the latest result failed; throws
  // std::logic_error while still loading without data.
  const T& requireValue() const {
    if (error_ && !loading_) std::rethrow_exception(error_);
    if (!value_) {
      if (error_) std::rethrow_exception(error_);
      throw std::logic_error("value requested while the cell is still loading");
    }
    return *value_;
  }
  std::exception_ptr error() const { return error_; }
  // The error's what() text ("" when there is no error).
  std::string errorMessage() const { return error_ ? describeException(error_) : std::string(); }

  // Exactly one branch runs: the error when the latest result failed (the
  // previous data may still be there), else the data when there is some
  // (also while reloading), else loading.
  template <typename L, typename D, typename E>
  auto when(L&& onLoading, D&& onData, E&& onError) const {
    if (error_) return onError(error_);
    if (value_) return onData(*value_);
    return onLoading();
  }

  friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
    if (a.loading_ != b.loading_ || a.reloading_ != b.reloading_ || a.error_ != b.error_) {
      return false;
    }
    if (a.value_.has_value() != b.value_.has_value()) return false;
    if (!a.value_) return true;
    if constexpr (requires(const T& x, const T& y) {
                    { x == y } -> std::convertible_to<bool>;
                  }) {
      return *a.value_ == *b.value_;
    } else {
      return false;
    }
  }

  // Keeps the previous data beside a new error (views may show both).
  AsyncValue withPreviousValue(const AsyncValue& previous) const {
    AsyncValue v = *this;
    if (!v.value_ && v.error_ && previous.value_) v.value_ = previous.value_;
    return v;
  }

 private:
  std::optional<T> value_;
  std::exception_ptr error_;
  bool loading_ = true;
  bool reloading_ = false;
};

}  // namespace ombrix::state
