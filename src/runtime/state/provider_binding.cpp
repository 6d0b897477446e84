/*
 * Stores a binding's value, loading flag and error text together, then emits one signal, skipping
 * identical updates.
 */
#include "runtime/state/provider_binding.h"

namespace ombrix::state {

void ProviderBinding::update(QVariant value, bool loading, QString errorText) {
  if (value == value_ && loading == loading_ && errorText == errorText_) return;
  value_ = std::move(value);
  loading_ = loading;
  errorText_ = std::move(errorText);
  emit changed();
}

}  // namespace ombrix::state
