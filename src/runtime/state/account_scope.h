#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/state/async_value.h"

namespace ombrix {

// A list of one account's data, tagged with the account it was loaded for
// (the owner read from the access token). Untagged, it is a plain list that
// belongs to no account in particular. Every list operation is the wrapped
// vector's; tagging moves the vector, it copies nothing.
template <typename T>
class AccountScopedList : public std::vector<T> {
 public:
  AccountScopedList() = default;
  AccountScopedList(std::optional<std::string> accountId, std::vector<T> items)
      : std::vector<T>(std::move(items)), accountId_(std::move(accountId)) {}

  const std::optional<std::string>& accountId() const { return accountId_; }
  const std::vector<T>& items() const { return *this; }

  friend bool operator==(const AccountScopedList& a, const AccountScopedList& b) {
    return a.accountId_ == b.accountId_ &&
           static_cast<const std::vector<T>&>(a) == static_cast<const std::vector<T>&>(b);
  }

 private:
  std::optional<std::string> accountId_;
};

template <typename T>
struct IsAccountScopedList : std::false_type {};
template <typename T>
struct IsAccountScopedList<AccountScopedList<T>> : std::true_type {};

// The value without any data it carries: a settled failure stays that
// failure (same error, no data); anything else becomes plain loading.
template <typename T>
state::AsyncValue<T> userStateWithoutPrevious(const state::AsyncValue<T>& value) {
  if (value.hasError() && !value.isLoading()) return state::AsyncValue<T>::error(value.error());
  return state::AsyncValue<T>::loading();
}

// Keeps another account's data out of sight: when the data `value` holds
// (also the previous data of a loading or failed value) is a list tagged
// with an account other than `owner`, the value without its data;
// otherwise `value` unchanged.
template <typename T>
state::AsyncValue<T> accountScopedRead(const state::AsyncValue<T>& value,
                                       const std::optional<std::string>& owner) {
  if constexpr (IsAccountScopedList<T>::value) {
    const auto& data = value.valueOrNull();
    if (data && data->accountId() && data->accountId() != owner) {
      return userStateWithoutPrevious(value);
    }
  }
  return value;
}

}  // namespace ombrix
