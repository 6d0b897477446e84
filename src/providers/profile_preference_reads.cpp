/*
 * Compares the store's active profile once, gives a lagging store a single zero-length timer wait
 * to catch up, then runs the reader whether or not it did.
 */
#include "providers/profile_preference_reads.h"

#include <chrono>
#include <utility>

#include <QCoro/QCoroTimer>

#include "core/preferences/token_storage.h"

namespace ombrix {

QCoro::Task<std::optional<std::string>> readSelectedProfilePreference(
    std::optional<std::string> selected,
    std::function<QCoro::Task<std::optional<std::string>>()> read) {
  if (TokenStorage::activePreferenceProfile() != selected) {
    auto settling = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(settling);
  }
  auto reading = read();
  co_return co_await std::move(reading);
}

}  // namespace ombrix
