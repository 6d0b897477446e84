#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "data/local/stores/m3u_playback_store.h"
#include "data/local/stores/xtream_live_formats.h"
#include "data/local/tables/local_channels.h"

namespace ombrix {

class AsyncGate;

// Where a source's Xtream credentials come from: the backend's
// "/profiles/<profile>/sources/<source>/credentials" answer object. The
// backend client implements it; tests pass a fake.
class XtreamCredentialsProvider {
 public:
  virtual ~XtreamCredentialsProvider() = default;
  virtual QCoro::Task<nlohmann::json> fetchCredentials(std::string profileId,
                                                       std::string sourceId) = 0;
};

// Builds playback and catch-up URLs of catalogue rows from the source's
// credentials (cached 24 h per profile and source, one fetch in flight per
// key). URLs carry credentials: never log them.
//
// Thread affinity: one thread with a Qt event loop.
class XtreamUrlBuilder {
 public:
  struct Dependencies {
    XtreamCredentialsProvider& credentials;
    AppMetaStorage& appMeta;
    // The supports_hls flag of the source's sync state (false without a row).
    std::function<QCoro::Task<bool>(std::string sourceId)> supportsHls;
    // The global "live_stream_format" preference.
    std::function<QCoro::Task<std::optional<std::string>>()> preferredLiveFormat;
    Clock& clock = Clock::system();
  };

  explicit XtreamUrlBuilder(Dependencies deps);
  ~XtreamUrlBuilder();

  QCoro::Task<std::optional<XtreamCredentials>> getCredentials(std::string profileId,
                                                               std::string sourceId,
                                                               bool refreshM3u = false);
  QCoro::Task<std::optional<std::string>> buildUrl(LocalChannel row, std::string profileId);
  QCoro::Task<std::string> liveFormat(std::string sourceId);
  QCoro::Task<std::optional<std::string>> buildCatchupUrl(std::optional<std::string> catchupId,
                                                          LocalChannel row, Duration duration,
                                                          std::optional<M3uPlaybackOptions> options,
                                                          std::string profileId, DateTime start);

  static std::string normaliseHost(std::string_view host);
  static std::string resolveExtension(const LocalChannel& row);
  // The duration in whole minutes, clamped to 1..1440.
  static int catchupMinutes(Duration duration);

 private:
  struct CachedCreds {
    XtreamCredentials credentials;
    DateTime fetchedAt;
  };
  struct Pending;
  QCoro::Task<std::optional<XtreamCredentials>> fetchCredentials(std::string key,
                                                                 std::string profileId,
                                                                 std::string sourceId);

  Dependencies deps_;
  XtreamLiveFormats liveFormats_;
  M3uPlaybackStore playbackStore_;
  std::map<std::string, CachedCreds> cache_;
  std::map<std::string, std::shared_ptr<Pending>> inFlight_;
  std::map<std::string, std::shared_ptr<Pending>> formatsInFlight_;
};

}  // namespace ombrix
