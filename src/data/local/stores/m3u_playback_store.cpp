#include "data/local/stores/m3u_playback_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <simdjson.h>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/text/json_text.h"

namespace ombrix {

std::string M3uPlaybackStore::cacheKey(std::string_view sourceId) {
  return "cache:m3u_playback:" + std::string(sourceId) + ":v1";
}

namespace {

// The row codec works on the whole row at once, hundreds of thousands of
// streams for a big playlist; it reads and writes the same JSON form as
// M3uPlaybackOptions::toJson / fromJson without building a JSON tree per
// stream (an insertion-ordered tree would also make the outer object
// quadratic).

struct WrongKind {};

long long integerOf(const simdjson::dom::element& value) {
  int64_t i;
  if (value.get_int64().get(i) == simdjson::SUCCESS) return i;
  uint64_t u;
  if (value.get_uint64().get(u) == simdjson::SUCCESS) return std::numeric_limits<long long>::max();
  double d;
  if (value.get_double().get(d) == simdjson::SUCCESS) {
    d = std::trunc(d);
    if (d >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
  }
  throw WrongKind{};
}

std::string_view stringOf(const simdjson::dom::element& value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) throw WrongKind{};
  return text;
}

// Reads one stream's options into `out`, or only checks their kinds when
// `out` is null (a lookup checks every stream but keeps one).
void readOptions(const simdjson::dom::object& object, M3uPlaybackOptions* out) {
  for (const auto field : object) {
    const std::string_view key = field.key;
    const simdjson::dom::element& value = field.value;
    if (value.is_null()) continue;
    if (key == "headers") {
      simdjson::dom::object headers;
      if (value.get_object().get(headers) != simdjson::SUCCESS) throw WrongKind{};
      for (const auto header : headers) {
        const std::string_view text = stringOf(header.value);
        if (out) out->headers.set(std::string(header.key), std::string(text));
      }
    } else if (key == "catchup") {
      const std::string_view text = stringOf(value);
      if (out) out->catchup = std::string(text);
    } else if (key == "correction") {
      const long long correction = integerOf(value);
      if (out) out->correction = correction;
    } else if (key == "days") {
      const long long days = integerOf(value);
      if (out) {
        out->days = static_cast<int>(std::clamp<long long>(days, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
      }
    } else if (key == "xtreamId") {
      const long long id = integerOf(value);
      if (out) out->xtreamId = id;
    } else if (key == "xtreamAccount") {
      const std::string_view account = stringOf(value);
      if (out) out->xtreamAccount = std::string(account);
    } else if (key == "disabled") {
      bool flag = false;
      if (out) out->disabled = value.get_bool().get(flag) == simdjson::SUCCESS && flag;
    }
  }
}

M3uPlaybackOptions optionsOf(const simdjson::dom::object& object) {
  M3uPlaybackOptions options;
  readOptions(object, &options);
  return options;
}

// Same text as options.toJson().dump().
void appendOptions(std::string& out, const M3uPlaybackOptions& options) {
  out += "{\"headers\":{";
  bool first = true;
  for (const auto& [name, value] : options.headers) {
    if (!first) out.push_back(',');
    first = false;
    appendJsonString(out, name);
    out.push_back(':');
    appendJsonString(out, value);
  }
  out += "},\"catchup\":";
  if (options.catchup) {
    appendJsonString(out, *options.catchup);
  } else {
    out += "null";
  }
  out += ",\"correction\":" + std::to_string(options.correction);
  out += ",\"days\":" + std::to_string(options.days);
  if (options.xtreamId) out += ",\"xtreamId\":" + std::to_string(*options.xtreamId);
  if (options.xtreamAccount) {
    out += ",\"xtreamAccount\":";
    appendJsonString(out, *options.xtreamAccount);
  }
  if (options.disabled) out += ",\"disabled\":true";
  out.push_back('}');
}

}  // namespace

M3uPlaybackOptionsMap M3uPlaybackStore::decode(std::string_view text) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(text);
  simdjson::dom::object members;
  if (parser.parse(padded).get_object().get(members) != simdjson::SUCCESS) return {};
  M3uPlaybackOptionsMap map;
  map.reserve(members.size());
  try {
    for (const auto field : members) {
      simdjson::dom::object object;
      if (field.value.get_object().get(object) != simdjson::SUCCESS) return {};
      map.insert_or_assign(std::string(field.key), optionsOf(object));
    }
  } catch (const WrongKind&) {
    return {};
  }
  return map;
}

std::string M3uPlaybackStore::encode(const M3uPlaybackOptionsMap& map) {
  // Sorted keys keep the row's text stable from one sync to the next.
  std::vector<const M3uPlaybackOptionsMap::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) {
    if (entry.second.carriesSomething()) entries.push_back(&entry);
  }
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string text = "{";
  text.reserve(entries.size() * 96);
  for (const auto* entry : entries) {
    if (text.size() > 1) text.push_back(',');
    appendJsonString(text, entry->first);
    text.push_back(':');
    appendOptions(text, entry->second);
  }
  text.push_back('}');
  return text;
}

std::optional<M3uPlaybackOptions> M3uPlaybackStore::lookup(const M3uPlaybackOptionsMap& map,
                                                           std::string_view ref,
                                                           const std::optional<std::string>& type) {
  if (type && !type->empty()) {
    if (const auto it = map.find(m3uPlaybackKey(*type, ref)); it != map.end()) return it->second;
  }
  if (const auto it = map.find(std::string(ref)); it != map.end()) return it->second;
  return std::nullopt;
}

QCoro::Task<M3uPlaybackOptionsMap> M3uPlaybackStore::forSource(std::string sourceId) {
  auto row = co_await storage_.get(cacheKey(sourceId));
  if (!row) co_return M3uPlaybackOptionsMap{};
  // The frame outlives the background call: capture by reference.
  co_return co_await runInBackground([&row] { return decode(*row); });
}

QCoro::Task<void> M3uPlaybackStore::save(std::string sourceId, M3uPlaybackOptionsMap map) {
  auto text = co_await runInBackground([&map] { return encode(map); });
  co_await storage_.put(cacheKey(sourceId), std::move(text));
}

std::optional<M3uPlaybackOptions> M3uPlaybackStore::decodeOne(
    std::string_view text, std::string_view ref, const std::optional<std::string>& type) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(text);
  simdjson::dom::object members;
  if (parser.parse(padded).get_object().get(members) != simdjson::SUCCESS) return std::nullopt;
  const std::string typedKey = type && !type->empty() ? m3uPlaybackKey(*type, ref) : std::string();
  std::optional<M3uPlaybackOptions> typed;
  std::optional<M3uPlaybackOptions> bare;
  try {
    // Every member is read, as `decode` does: a broken row gives no options
    // for any stream. Only the looked-up streams are kept.
    for (const auto field : members) {
      simdjson::dom::object object;
      if (field.value.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
      if (!typedKey.empty() && field.key == typedKey) {
        typed = optionsOf(object);
      } else if (field.key == ref) {
        bare = optionsOf(object);
      } else {
        readOptions(object, nullptr);
      }
    }
  } catch (const WrongKind&) {
    return std::nullopt;
  }
  return typed ? typed : bare;
}

QCoro::Task<std::optional<M3uPlaybackOptions>> M3uPlaybackStore::get(
    std::string sourceId, std::string ref, std::optional<std::string> type) {
  auto reading = storage_.get(cacheKey(sourceId));
  const std::optional<std::string> row = co_await std::move(reading);
  if (!row) co_return std::nullopt;
  // The frame outlives the background call: capture by reference.
  auto decoding = runInBackground([&row, &ref, &type] { return decodeOne(*row, ref, type); });
  co_return co_await std::move(decoding);
}

}  // namespace ombrix
