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

// The row is walked on demand, without a parsed tree of the whole row (on a
// row of tens of thousands of streams its fresh memory cost more than the
// walk). Every reader gives false for a value of the wrong kind or text that
// is not JSON, and a value is checked whole even where it is not kept: a
// broken row gives no options for any stream.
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

// A whole number, saturated and truncated: none for a value that is not a
// number.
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

// Reads one stream's options into `out`, or only checks them when it is null.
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

// Walks a stored row, reading each stream's options where `keep(key)` puts
// them (null: only checked). False when the text is not a row.
template <typename Keep>
bool walkRow(std::string_view text, Keep&& keep) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(text);
  simdjson::ondemand::document document;
  if (parser.iterate(padded).get(document) != simdjson::SUCCESS) return false;
  simdjson::ondemand::object members;
  if (document.get_object().get(members) != simdjson::SUCCESS) return false;
  for (auto member : members) {
    std::string_view key;
    simdjson::ondemand::value value;
    if (!keyOf(member, key) || member.value().get(value) != simdjson::SUCCESS) return false;
    simdjson::ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) return false;
    if (!readOptionsOnDemand(object, keep(key))) return false;
  }
  // Anything after the object: not the row's JSON.
  const char* rest = nullptr;
  return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace

M3uPlaybackOptionsMap M3uPlaybackStore::decode(std::string_view text) {
  M3uPlaybackOptionsMap map;
  const bool whole = walkRow(text, [&map](std::string_view key) {
    // A repeated key keeps its last options, as a JSON object reads.
    return &map.insert_or_assign(std::string(key), M3uPlaybackOptions{}).first->second;
  });
  if (!whole) return {};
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
  const std::string typedKey = type && !type->empty() ? m3uPlaybackKey(*type, ref) : std::string();
  std::optional<M3uPlaybackOptions> typed;
  std::optional<M3uPlaybackOptions> bare;
  const bool whole = walkRow(text, [&](std::string_view key) -> M3uPlaybackOptions* {
    if (!typedKey.empty() && key == typedKey) return &typed.emplace();
    if (key == ref) return &bare.emplace();
    return nullptr;
  });
  if (!whole) return std::nullopt;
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
