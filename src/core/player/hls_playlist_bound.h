#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "models/stream_headers.h"

namespace ombrix {

namespace http {
class HttpClient;
}

// The largest HLS playlist the engine is given. The engine keeps every
// segment of a playlist it has read for as long as it plays (a couple of
// hundred bytes each), so a playlist of millions of segments would cost
// hundreds of megabytes; a day of two-second segments stays well inside.
struct HlsPlaylistBound {
  int64_t maxBytes = int64_t{16} << 20;
  size_t maxSegments = 100'000;
  // The variant and rendition playlists of a master playlist checked, the
  // engine reading each of them.
  size_t maxVariants = 8;
  // For the whole check; one that runs out leaves the playlist to the engine.
  std::chrono::milliseconds deadline{10'000};
};

// Whether the path of `url` names a playlist (".m3u8" or ".m3u", any case).
bool isHlsPlaylistAddress(std::string_view url);

// Whether the playlist `text` holds at most the bound's segments.
bool isHlsPlaylistWithinBound(std::string_view text, const HlsPlaylistBound& bound);

// Reads the playlist at `url` with `headers` and, for a master playlist,
// the playlists it names (resolved against it), each against the bound:
// false as soon as one passes it. A playlist that cannot be read (a
// refused or failed request, the deadline) counts as within: the engine
// opens it and reports its failure itself.
//
// Thread affinity: the thread that awaits it.
QCoro::Task<bool> hlsPlaylistFitsBound(http::HttpClient& client, std::string url,
                                       StreamHeaders headers, HlsPlaylistBound bound = {});

}  // namespace ombrix
