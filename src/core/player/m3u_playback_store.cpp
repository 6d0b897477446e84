/*
 * Keeps one JSON row per source in the storage, mapping playback keys to option objects. Reading
 * fetches the row, decodes it in the background and looks one entry up; saving encodes in the
 * background before the put. A row that is absent or malformed reads as an empty map, so callers
 * cannot tell the two apart.
 */
#include "core/player/m3u_playback_store.h"

#include <algorithm>
#include <vector>

#include "core/async/async.h"
#include "core/errors.h"

namespace ombrix {

std::string M3uPlaybackStore::cacheKey(std::string_view sourceId) {
  return "cache:m3u_playback:" + std::string(sourceId) + ":v1";
}

M3uPlaybackOptionsMap M3uPlaybackStore::decode(std::string_view text) {
  const auto json = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return {};
  M3uPlaybackOptionsMap map;
  map.reserve(json.size());
  try {
    for (const auto& [key, value] : json.items()) {
      // One value that is not an object, or one that fromJson rejects with TypeError, empties the
      // whole result and not just its own entry.
      if (!value.is_object()) return {};
      map.insert_or_assign(key, M3uPlaybackOptions::fromJson(value));
    }
  } catch (const TypeError&) {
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
  // ordered_json writes keys in the order they were inserted, so this sort decides the row's text.
  // Sorting pointers spares copying the options; they stay valid because the map is not changed
  // here.
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto* entry : entries) json[entry->first] = entry->second.toJson();
  // Option lines of a playlist that is not UTF-8 are kept byte for byte until
  // here; the row replaces such bytes rather than failing the whole save.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<M3uPlaybackOptions> M3uPlaybackStore::lookup(const M3uPlaybackOptionsMap& map,
                                                           std::string_view ref,
                                                           const std::optional<std::string>& type) {
  // The key built from type and ref wins; the bare ref is the fallback, also when a type was given
  // but has no entry.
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

QCoro::Task<std::optional<M3uPlaybackOptions>> M3uPlaybackStore::get(
    std::string sourceId, std::string ref, std::optional<std::string> type) {
  const auto map = co_await forSource(std::move(sourceId));
  co_return lookup(map, ref, type);
}

}  // namespace ombrix
