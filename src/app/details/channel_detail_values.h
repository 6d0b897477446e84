#pragma once

#include <optional>
#include <string>

#include <QString>

#include "runtime/state/async_value.h"

// Small conversions the title page's sources share.
namespace ombrix::channel_detail_values {

inline QString q(const std::string& text) { return QString::fromStdString(text); }
inline QString q(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

// A cell's result that is final: loaded, with a value and no error.
template <typename T>
bool settled(const state::AsyncValue<T>& value) {
  return !value.isLoading() && value.hasValue() && !value.hasError();
}

}  // namespace ombrix::channel_detail_values
