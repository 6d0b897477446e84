/*
 * Holds the interface scale and normalises it both when it is read and before it is published and
 * saved.
 */
#include "providers/interface_scale_cells.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/preferences/token_storage.h"

namespace ombrix {

const state::AsyncNotifierProvider<InterfaceScaleNotifier> interfaceScaleProvider(
    state::ProviderOptions{}.named("interfaceScaleProvider"));

double InterfaceScaleNotifier::normalize(double scale) {
  // `clamp` would pass NaN through and turn an infinity into a bound, so both are caught first.
  if (!std::isfinite(scale)) return 1.0;
  // 0.876 becomes 87.6, then 88, then 0.88; 2.0 is clamped to 1.1.
  return std::round(std::clamp(scale, 0.5, 1.1) * 100) / 100;
}

QCoro::Task<double> InterfaceScaleNotifier::build(state::Ref&) {
  // Returns without reaching an await.
  if (const std::optional<double> cached = TokenStorage::cachedInterfaceScale())
    co_return normalize(*cached);
  auto reading = TokenStorage::getInterfaceScale();
  const std::optional<double> stored = co_await reading;
  co_return stored ? normalize(*stored) : 1.0;
}

QCoro::Task<void> InterfaceScaleNotifier::setScale(double scale) {
  const double value = normalize(scale);
  setData(value);
  auto saving = TokenStorage::saveInterfaceScale(value);
  co_await saving;
}

}  // namespace ombrix
