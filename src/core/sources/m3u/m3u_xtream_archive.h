#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "data/local/catalogue/m3u_catalogue.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// The one panel call the archive enrichment needs; the Xtream HTTP client
// provides it. Implementations fail (throw) once the request token they were
// made with is cancelled (sync cancelled, or the 10 s limit passed).
class XtreamLiveStreamsClient {
 public:
  virtual ~XtreamLiveStreamsClient() = default;
  // The panel's live-stream list (player-API action "get_live_streams").
  virtual QCoro::Task<nlohmann::json> getAllLiveStreams() = 0;
  virtual void close() = 0;
};

// Makes a client on the panel account with the request's cancel token.
using XtreamLiveStreamsClientFactory = std::function<std::unique_ptr<XtreamLiveStreamsClient>(
    const XtreamPlaylistConnection& connection, CancelToken requestToken)>;

struct M3uArchiveEnrichment {
  ParsedCatalogue catalogue;
  M3uPlaybackOptionsMap playback;
};
struct M3uCatalogueEnrichment {
  M3uCatalogue catalogue;
  M3uPlaybackOptionsMap playback;
};

// The panel's stream id of an M3U live URL of that panel ("/live/u/p/123.ts"
// or "/u/p/123"), or none: same host and port, the panel's path, the
// account's user name and password, a positive numeric id.
std::optional<long long> validatedM3uXtreamStreamId(std::string_view streamUrl,
                                                    const XtreamPlaylistConnection& connection);

// Adds catch-up options and the archive flag to the live rows of a playlist
// that is a panel's "get.php" export, from the panel's live streams (one
// request, at most 10 s, cancelled with the sync) or, when the panel does not
// answer, from the previous sync's options of the same account and stream.
// Best-effort: a failure of the request never fails; the client is always closed.
QCoro::Task<M3uArchiveEnrichment> enrichM3uXtreamArchive(
    CancelToken cancelToken, ParsedCatalogue catalogue, M3uPlaybackOptionsMap playback,
    std::string playlistUrl, M3uPlaybackOptionsMap previousPlayback,
    XtreamLiveStreamsClientFactory clientFactory, Clock& clock = Clock::system());
// The same for the lean rows of the sync.
QCoro::Task<M3uCatalogueEnrichment> enrichM3uXtreamArchive(
    CancelToken cancelToken, M3uCatalogue catalogue, M3uPlaybackOptionsMap playback,
    std::string playlistUrl, M3uPlaybackOptionsMap previousPlayback,
    XtreamLiveStreamsClientFactory clientFactory, Clock& clock = Clock::system());

}  // namespace ombrix
