/*
 * Keeps a device-wide switch, a retry list for each profile and the time of each profile's last
 * attempt as text in a key-value store. Every read awaits a reload before it gets the value. The
 * retry list travels as JSON: the encoder writes the text by hand, and the decoder first tries a
 * strict simdjson reader for that shape, then the tolerant nlohmann reader built on the record's
 * fromJson. Encoder, strict reader and the record's own JSON methods must therefore agree on
 * member names and types. A member unknown to the strict reader sends the whole list down the
 * slower path.
 */
#include "core/series_freshness/series_freshness_local_state.h"

#include <charconv>

#include <simdjson.h>

#include "base/errors/errors.h"
#include "base/text/json_text.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

QCoro::Task<bool> SeriesEpisodeCheckSettings::isEnabledIn(KeyValueStore& store) {
  auto reloading = store.reload();
  co_await std::move(reloading);
  // Whole optionals are compared, so a missing key differs from "false" and reads as on, as does
  // any other text, such as "0".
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

// The same text as dumping each entry's `toJson()`, written directly: a
// pass may store a thousand entries, and building the tree first was most of
// its cost.
std::string SeriesFreshnessLocalState::encodePendingRetries(
    const std::vector<SeriesFreshnessPendingRetry>& retries) {
  std::string out;
  // An estimate of 160 bytes for each entry plus the two brackets; the string still grows when
  // entries are longer.
  out.reserve(retries.size() * 160 + 2);
  out.push_back('[');
  for (const SeriesFreshnessPendingRetry& retry : retries) {
    // A size above 1 means that something follows the opening bracket, so this entry is not the
    // first and needs a comma.
    if (out.size() > 1) out.push_back(',');
    out += "{\"tmdb_id\":";
    out += std::to_string(retry.tmdbId);
    out += ",\"origin\":{\"kind\":";
    appendJsonString(out, retry.origin.kind);
    out += ",\"id\":";
    appendJsonString(out, retry.origin.id);
    out += ",\"series_ref\":";
    appendJsonString(out, retry.origin.seriesRef);
    out += "},\"retry_at\":";
    // UTC makes the stored text independent of the device's time zone at the time of writing.
    appendJsonString(out, retry.retryAt.toUtc().toIso8601String());
    if (retry.metadata) {
      out += ",\"metadata\":";
      out += retry.metadata->dump();
    }
    // Left out when empty: the readers start from an empty map, so an absent member reads back as
    // the same value.
    if (!retry.checkedEpisodes.empty()) {
      out += ",\"checked_episodes\":{";
      bool first = true;
      for (const auto& [key, playable] : retry.checkedEpisodes) {
        if (!first) out.push_back(',');
        first = false;
        appendJsonString(out, key);
        out += playable ? ":true" : ":false";
      }
      out.push_back('}');
    }
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

namespace {

// simdjson carries a lookup error through the chained calls, so a missing key and a value that is
// not text both end as none. The view points into the parser's memory, hence the copy.
std::optional<std::string> textField(const simdjson::dom::object& object, std::string_view key) {
  std::string_view value;
  if (object[key].get_string().get(value) != simdjson::SUCCESS) return std::nullopt;
  return std::string(value);
}

// One entry in exactly the shape `encodePendingRetries` writes, or none for
// anything else (a stored add-on answer included: its numbers must keep the
// text they were written with, which only the general reader does).
std::optional<SeriesFreshnessPendingRetry> writtenRetryOf(const simdjson::dom::element& element) {
  simdjson::dom::object entry;
  if (element.get_object().get(entry) != simdjson::SUCCESS) return std::nullopt;
  SeriesFreshnessPendingRetry retry;
  bool hasId = false, hasOrigin = false, hasRetryAt = false;
  for (const auto field : entry) {
    if (field.key == "tmdb_id") {
      // A number written as 5.0 is a double to simdjson and is refused here, which leaves it to
      // the general reader.
      if (field.value.get_int64().get(retry.tmdbId) != simdjson::SUCCESS || retry.tmdbId <= 0)
        return std::nullopt;
      hasId = true;
    } else if (field.key == "origin") {
      simdjson::dom::object origin;
      // Three members in all, with all three names found below, leaves no room for an alias such
      // as "origin_id", an extra member or a duplicate. Those go to the general reader.
      if (field.value.get_object().get(origin) != simdjson::SUCCESS || origin.size() != 3)
        return std::nullopt;
      auto kind = textField(origin, "kind"), id = textField(origin, "id"),
           seriesRef = textField(origin, "series_ref");
      // An empty series_ref is accepted, as in SeriesFreshnessPendingRetry::fromJson; only kind
      // and id must have text.
      if (!kind || !id || !seriesRef || kind->empty() || id->empty()) return std::nullopt;
      retry.origin = {std::move(*kind), std::move(*id), std::move(*seriesRef), {}};
      hasOrigin = true;
    } else if (field.key == "retry_at") {
      std::string_view at;
      if (field.value.get_string().get(at) != simdjson::SUCCESS) return std::nullopt;
      const std::optional<DateTime> when = DateTime::tryParse(at);
      if (!when) return std::nullopt;
      retry.retryAt = *when;
      hasRetryAt = true;
    } else if (field.key == "checked_episodes") {
      simdjson::dom::object checked;
      if (field.value.get_object().get(checked) != simdjson::SUCCESS) return std::nullopt;
      for (const auto episode : checked) {
        bool playable = false;
        // emplace inserts nothing for a repeated key, so a duplicate also ends the strict read
        // instead of silently keeping the first answer.
        if (episode.value.get_bool().get(playable) != simdjson::SUCCESS ||
            !retry.checkedEpisodes.emplace(std::string(episode.key), playable).second)
          return std::nullopt;
      }
    } else {
      // "metadata" ends here too, so a single entry that carries it sends the whole list to the
      // general reader.
      return std::nullopt;
    }
  }
  // Members may come in any order, so the flags are checked only after the loop; they tell an
  // absent member from a default value.
  if (!hasId || !hasOrigin || !hasRetryAt) return std::nullopt;
  return retry;
}

// The whole list when every entry is in the written shape; none sends the
// text to the general reader, which also knows what to skip.
std::optional<std::vector<SeriesFreshnessPendingRetry>> writtenRetriesOf(const std::string& text) {
  // The parser owns the memory that the list and its elements point into, so it must live until
  // the loop ends. The returned retries hold their own copies.
  simdjson::dom::parser parser;
  simdjson::dom::array list;
  if (parser.parse(text).get_array().get(list) != simdjson::SUCCESS) return std::nullopt;
  std::vector<SeriesFreshnessPendingRetry> out;
  out.reserve(list.size());
  for (const simdjson::dom::element element : list) {
    std::optional<SeriesFreshnessPendingRetry> retry = writtenRetryOf(element);
    // Nothing read so far is returned: the fallback starts again from the whole text, so no entry
    // is lost or taken twice.
    if (!retry) return std::nullopt;
    out.push_back(std::move(*retry));
  }
  return out;
}

}  // namespace

std::vector<SeriesFreshnessPendingRetry> SeriesFreshnessLocalState::decodePendingRetries(
    const std::string& text) {
  // An empty list "[]" gives a present but empty vector, so it is answered here without a second
  // parse.
  if (std::optional<std::vector<SeriesFreshnessPendingRetry>> written = writtenRetriesOf(text))
    return std::move(*written);
  // With exceptions turned off, broken text yields a discarded value, which the test below turns
  // into an empty list.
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

// The profile id is taken by value so that the coroutine frame owns it while the reload is
// suspended; a reference could dangle by the time the key is built.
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
  // This replaces the stored list, so a caller that wants to add one retry must pass the earlier
  // ones as well.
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
  // The number must fill the whole text: "1700000000000" is read, while "", "12x", " 5" and a
  // value too large for 64 bits count as no attempt.
  if (ec != std::errc() || end != last) co_return std::nullopt;
  co_return DateTime::fromMillisecondsSinceEpoch(millis).toLocal();
}

QCoro::Task<void> SeriesFreshnessLocalState::recordAttempt(std::string profileId, DateTime time) {
  auto writing =
      store_.set(lastAttemptKey(profileId), std::to_string(time.millisecondsSinceEpoch()));
  co_await std::move(writing);
}

}  // namespace ombrix
