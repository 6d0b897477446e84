#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

namespace ombrix {

class AppMetaStorage;

// What is known of a source's announced guide URL for one playlist URL.
struct M3uEpgLookup {
  std::optional<std::string> url;  // none: synced, but no usable guide URL announced
};

// The programme guide (XMLTV) URL a playlist announces in its "#EXTM3U"
// header, remembered per source and tied to the playlist URL it came from
// (app-meta "cache:m3u_epg:<source id>", playlist URL stored as SHA-256 only).
class M3uEpgDiscovery {
 public:
  // `storage` must outlive the discovery.
  explicit M3uEpgDiscovery(AppMetaStorage& storage) : storage_(storage) {}

  static std::string cacheKey(std::string_view sourceId);

  // The first http(s) URL of the header's quoted "x-tvg-url", "url-tvg" or
  // "tvg-url" values (comma-separated, resolved against the playlist URL),
  // or none. Pure; never throws on content.
  static std::optional<std::string> fromHeader(std::string_view playlistText,
                                               std::string_view playlistUrl);

  QCoro::Task<void> record(std::string sourceId, std::string playlistUrl,
                           std::optional<std::string> epgUrl);
  // None when nothing is known for this playlist URL (or the stored value is unreadable).
  QCoro::Task<std::optional<M3uEpgLookup>> lookup(std::string sourceId, std::string playlistUrl);

  static std::string playlistFingerprint(std::string_view playlistUrl);

 private:
  AppMetaStorage& storage_;
};

}  // namespace ombrix
