#include "core/series_freshness/series_freshness_local_state.h"

#include <charconv>

#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

QCoro::Task<bool> SeriesEpisodeCheckSettings::isEnabledIn(KeyValueStore& store) {
  auto reloading = store.reload();
  co_await std::move(reloading);
  co_return store.get(kKey) != std::optional<std::string>("false");
}

QCoro::Task<bool> SeriesEpisodeCheckSettings::isEnabled() {
  co_return co_await isEnabledIn(TokenStorage::sharedPrefs());
}

QCoro::Task<void> SeriesEpisodeCheckSettings::setEnabled(bool enabled) {
  auto writing = TokenStorage::sharedPrefs().set(kKey, enabled ? "true" : "false");
  co_await std::move(writing);
}

std::string SeriesFreshnessLocalState::pendingRetriesKey(const std::string& profileId) {
  return "series_freshness_pending_retries_" + profileId;
}

std::string SeriesFreshnessLocalState::lastAttemptKey(const std::string& profileId) {
  return "series_freshness_last_attempt_" + profileId;
}

std::string SeriesFreshnessLocalState::encodePendingRetries(
    const std::vector<SeriesFreshnessPendingRetry>& retries) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SeriesFreshnessPendingRetry& retry : retries) list.push_back(retry.toJson());
  return list.dump();
}

std::vector<SeriesFreshnessPendingRetry> SeriesFreshnessLocalState::decodePendingRetries(
    const std::string& text) {
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  std::vector<SeriesFreshnessPendingRetry> out;
  if (list.is_discarded() || !list.is_array()) return out;
  out.reserve(list.size());
  for (const nlohmann::json& entry : list) {
    try {
      if (auto retry = SeriesFreshnessPendingRetry::fromJson(entry))
        out.push_back(std::move(*retry));
    } catch (const TypeError&) {
      // A mistyped entry is skipped like the other unreadable ones: failing
      // here would block every later pass on it.
    }
  }
  return out;
}

QCoro::Task<std::vector<SeriesFreshnessPendingRetry>> SeriesFreshnessLocalState::readPendingRetries(
    std::string profileId) {
  auto reloading = store_.reload();
  co_await std::move(reloading);
  const std::optional<std::string> text = store_.get(pendingRetriesKey(profileId));
  if (!text) co_return std::vector<SeriesFreshnessPendingRetry>{};
  co_return decodePendingRetries(*text);
}

QCoro::Task<void> SeriesFreshnessLocalState::writePendingRetries(
    std::string profileId, std::vector<SeriesFreshnessPendingRetry> retries) {
  auto writing = store_.set(pendingRetriesKey(profileId), encodePendingRetries(retries));
  co_await std::move(writing);
}

QCoro::Task<std::optional<DateTime>> SeriesFreshnessLocalState::readLastAttempt(
    std::string profileId) {
  auto reloading = store_.reload();
  co_await std::move(reloading);
  const std::optional<std::string> text = store_.get(lastAttemptKey(profileId));
  if (!text) co_return std::nullopt;
  int64_t millis = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  auto [end, ec] = std::from_chars(first, last, millis);
  if (ec != std::errc() || end != last) co_return std::nullopt;
  co_return DateTime::fromMillisecondsSinceEpoch(millis).toLocal();
}

QCoro::Task<void> SeriesFreshnessLocalState::recordAttempt(std::string profileId, DateTime time) {
  auto writing =
      store_.set(lastAttemptKey(profileId), std::to_string(time.millisecondsSinceEpoch()));
  co_await std::move(writing);
}

}  // namespace ombrix
