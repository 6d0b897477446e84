#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "data/local/stores/app_meta_storage.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// The M3U playback options of each source, one app-meta row per source:
// "cache:m3u_playback:<source id>:v1" holding a JSON object from per-stream key
// to options object. Keeps nothing in memory: each call reads the row, so a
// reader that looks up many streams keeps the map it got.
class M3uPlaybackStore {
 public:
  // `storage` must outlive the store.
  explicit M3uPlaybackStore(AppMetaStorage& storage) : storage_(storage) {}

  static std::string cacheKey(std::string_view sourceId);

  // The options of every stream of the source; empty when the row is missing
  // or is not the JSON above. Storage failures propagate.
  QCoro::Task<M3uPlaybackOptionsMap> forSource(std::string sourceId);

  // Replaces the source's row with `map`; streams whose options carry nothing
  // are left out.
  QCoro::Task<void> save(std::string sourceId, M3uPlaybackOptionsMap map);

  // One stream: looked up under "<type>:<ref>" when a type is given, then
  // under the bare ref.
  QCoro::Task<std::optional<M3uPlaybackOptions>> get(std::string sourceId, std::string ref,
                                                     std::optional<std::string> type);

  // The row codec (pure; safe on any thread). `decode` gives an empty map for
  // text that is not JSON or has a value of the wrong kind anywhere.
  static M3uPlaybackOptionsMap decode(std::string_view text);
  static std::string encode(const M3uPlaybackOptionsMap& map);
  // `lookup` over `decode(text)` without building the map.
  static std::optional<M3uPlaybackOptions> decodeOne(std::string_view text, std::string_view ref,
                                                     const std::optional<std::string>& type);
  static std::optional<M3uPlaybackOptions> lookup(const M3uPlaybackOptionsMap& map,
                                                  std::string_view ref,
                                                  const std::optional<std::string>& type);

 private:
  AppMetaStorage& storage_;
};

}  // namespace ombrix
