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

// The on-demand walk's counterparts of the readers above: false for a value
// of the wrong kind or text that is not JSON, with the same kinds accepted.
// A value is checked whole even where it is not kept.
using OnDemandValue = simdjson::ondemand::value;
using OnDemandField = simdjson::simdjson_result<simdjson::ondemand::field>;

// A field's key as written when it holds no escape (the row's keys never
// do), else unescaped: an unescaped copy of every key of a large row costs
// more than the walk.
bool keyOf(OnDemandField& field, std::string_view& key) {
  simdjson::ondemand::raw_json_string raw;
  if (field.key().get(raw) != simdjson::SUCCESS) return false;
  const char* start = raw.raw();
  // The first pass checked that every string is closed.
  for (const char* p = start;; ++p) {
    if (*p == '\\') return field.unescaped_key().get(key) == simdjson::SUCCESS;
    if (*p == '"') {
      key = std::string_view(start, static_cast<size_t>(p - start));
      return true;
    }
  }
}

// Whether a string value is well formed, unescaping it only when it holds
// an escape.
bool checkStringOnDemand(OnDemandValue value) {
  if (value.raw_json_token().find('\\') == std::string_view::npos) return true;
  std::string_view text;
  return value.get_string().get(text) == simdjson::SUCCESS;
}

bool checkOnDemand(OnDemandValue value) {
  simdjson::ondemand::json_type kind;
  if (value.type().get(kind) != simdjson::SUCCESS) return false;
  switch (kind) {
    case simdjson::ondemand::json_type::array: {
      simdjson::ondemand::array array;
      if (value.get_array().get(array) != simdjson::SUCCESS) return false;
      for (auto element : array) {
        OnDemandValue item;
        if (element.get(item) != simdjson::SUCCESS || !checkOnDemand(item)) return false;
      }
      return true;
    }
    case simdjson::ondemand::json_type::object: {
      simdjson::ondemand::object object;
      if (value.get_object().get(object) != simdjson::SUCCESS) return false;
      for (auto field : object) {
        std::string_view key;
        OnDemandValue item;
        if (!keyOf(field, key) || field.value().get(item) != simdjson::SUCCESS ||
            !checkOnDemand(item)) {
          return false;
        }
      }
      return true;
    }
    case simdjson::ondemand::json_type::number: {
      simdjson::ondemand::number number;
      return value.get_number().get(number) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::string:
      return checkStringOnDemand(value);
    case simdjson::ondemand::json_type::boolean: {
      bool flag = false;
      return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null: {
      bool null = false;
      return value.is_null().get(null) == simdjson::SUCCESS && null;
    }
  }
  return false;
}

// `integerOf` on demand: none for a value that is not a number.
std::optional<long long> integerOnDemand(OnDemandValue value) {
  simdjson::ondemand::number number;
  if (value.get_number().get(number) != simdjson::SUCCESS) return std::nullopt;
  switch (number.get_number_type()) {
    case simdjson::ondemand::number_type::signed_integer:
      return number.get_int64();
    case simdjson::ondemand::number_type::unsigned_integer:
      return std::numeric_limits<long long>::max();
    case simdjson::ondemand::number_type::floating_point_number: {
      const double d = std::trunc(number.get_double());
      if (d >= 9.2e18) return std::numeric_limits<long long>::max();
      if (d <= -9.2e18) return std::numeric_limits<long long>::min();
      return static_cast<long long>(d);
    }
  }
  return std::nullopt;
}

bool isStringOnDemand(OnDemandValue value) {
  simdjson::ondemand::json_type kind;
  return value.type().get(kind) == simdjson::SUCCESS &&
         kind == simdjson::ondemand::json_type::string;
}

std::optional<std::string_view> stringOnDemand(OnDemandValue value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

// `readOptions` on demand: reads into `out`, or only checks when it is null.
bool readOptionsOnDemand(simdjson::ondemand::object& object, M3uPlaybackOptions* out) {
  for (auto field : object) {
    std::string_view key;
    OnDemandValue value;
    if (!keyOf(field, key) || field.value().get(value) != simdjson::SUCCESS) return false;
    simdjson::ondemand::json_type kind;
    if (value.type().get(kind) != simdjson::SUCCESS) return false;
    if (kind == simdjson::ondemand::json_type::null) {
      if (!checkOnDemand(value)) return false;
      continue;
    }
    if (key == "headers") {
      simdjson::ondemand::object headers;
      if (value.get_object().get(headers) != simdjson::SUCCESS) return false;
      for (auto header : headers) {
        std::string_view name;
        OnDemandValue item;
        if (!keyOf(header, name) || header.value().get(item) != simdjson::SUCCESS) return false;
        if (!out) {
          if (!isStringOnDemand(item) || !checkStringOnDemand(item)) return false;
          continue;
        }
        const auto text = stringOnDemand(item);
        if (!text) return false;
        out->headers.set(std::string(name), std::string(*text));
      }
    } else if (key == "catchup") {
      if (!out) {
        if (kind != simdjson::ondemand::json_type::string || !checkStringOnDemand(value)) {
          return false;
        }
        continue;
      }
      const auto text = stringOnDemand(value);
      if (!text) return false;
      out->catchup = std::string(*text);
    } else if (key == "correction") {
      const auto correction = integerOnDemand(value);
      if (!correction) return false;
      if (out) out->correction = *correction;
    } else if (key == "days") {
      const auto days = integerOnDemand(value);
      if (!days) return false;
      if (out) {
        out->days = static_cast<int>(std::clamp<long long>(*days, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
      }
    } else if (key == "xtreamId") {
      const auto id = integerOnDemand(value);
      if (!id) return false;
      if (out) out->xtreamId = *id;
    } else if (key == "xtreamAccount") {
      const auto account = stringOnDemand(value);
      if (!account) return false;
      if (out) out->xtreamAccount = std::string(*account);
    } else if (key == "disabled" && kind == simdjson::ondemand::json_type::boolean) {
      bool flag = false;
      if (value.get_bool().get(flag) != simdjson::SUCCESS) return false;
      if (out) out->disabled = flag;
    } else if (!checkOnDemand(value)) {
      return false;
    }
  }
  return true;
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
  // Walked on demand: every member is still read and checked, as `decode`
  // does (a broken row gives no options for any stream), but without the
  // parsed tree of the whole row, whose fresh memory cost more than the
  // walk itself on a row of tens of thousands of streams.
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(text);
  simdjson::ondemand::document document;
  if (parser.iterate(padded).get(document) != simdjson::SUCCESS) return std::nullopt;
  simdjson::ondemand::object members;
  if (document.get_object().get(members) != simdjson::SUCCESS) return std::nullopt;
  const std::string typedKey = type && !type->empty() ? m3uPlaybackKey(*type, ref) : std::string();
  std::optional<M3uPlaybackOptions> typed;
  std::optional<M3uPlaybackOptions> bare;
  for (auto member : members) {
    std::string_view key;
    simdjson::ondemand::value value;
    if (!keyOf(member, key) || member.value().get(value) != simdjson::SUCCESS) {
      return std::nullopt;
    }
    simdjson::ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
    M3uPlaybackOptions options;
    const bool keep = (!typedKey.empty() && key == typedKey) || key == ref;
    if (!readOptionsOnDemand(object, keep ? &options : nullptr)) return std::nullopt;
    if (!keep) continue;
    if (!typedKey.empty() && key == typedKey) {
      typed = std::move(options);
    } else {
      bare = std::move(options);
    }
  }
  // Anything after the object: not the row's JSON.
  const char* rest = nullptr;
  if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) return std::nullopt;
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
