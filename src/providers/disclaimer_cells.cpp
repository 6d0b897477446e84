/*
 * Reads the acceptance flag from the stored preferences and writes it, each write being followed
 * by a forced re-read through the provider.
 */
#include "providers/disclaimer_cells.h"

#include "core/preferences/token_storage.h"

namespace ombrix {

const state::FutureProvider<bool> disclaimerAcceptedProvider(
    [](state::Ref&) -> QCoro::Task<bool> {
      std::string key = kDisclaimerAcceptedKey;
      const std::optional<std::string> value = co_await TokenStorage::getPref(key);
      // With nothing stored the optional is empty and compares unequal to "true", so the flag
      // reads false.
      co_return value == "true";
    },
    state::ProviderOptions{}.named("disclaimerAcceptedProvider"));

QCoro::Task<void> acceptDisclaimer(state::ProviderContainer& container) {
  std::string key = kDisclaimerAcceptedKey;
  std::string value = "true";
  co_await TokenStorage::setPref(key, value);
  container.invalidate(disclaimerAcceptedProvider);
  auto next = container.read(disclaimerAcceptedProvider.future());
  co_await next;
}

}  // namespace ombrix
