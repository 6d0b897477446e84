#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/stream_headers.h"

namespace ombrix {

namespace http {
class HttpClient;
}

// The bounds of an HLS playlist the engine is given. The engine keeps every
// segment of a playlist it reads, and reads a master playlist's variants
// again and again when one of them is a master playlist itself: a hostile or
// broken playlist would cost memory without end, or flood the provider with
// requests (which may block the user's account).
inline constexpr uint64_t kMaxHlsPlaylistBytes = uint64_t{8} * 1024 * 1024;
inline constexpr size_t kMaxHlsSegments = 65536;
inline constexpr size_t kMaxHlsVariants = 32;

// What a playlist's text lists, as far as those bounds go.
struct HlsPlaylistOutline {
  bool master = false;
  // The addresses of the variant streams and renditions, as written.
  std::vector<std::string> variants;
  size_t segments = 0;
};
HlsPlaylistOutline outlineHlsPlaylist(std::string_view text);

// Why an HLS address is not handed to the engine.
enum class HlsRefusal {
  tooLarge,  // more bytes, segments or variants than the bounds
  loops,     // a variant is a master playlist (the engine would reload it without end)
};
// The text of a refusal, for the engine's error.
std::string hlsRefusalText(HlsRefusal refusal);

// An address whose path names an HLS playlist (".m3u8").
bool isHlsPlaylistAddress(std::string_view url);

// Reads the playlist at `url` with `headers` (as the engine would) and, for a
// master playlist, each of its variants, and tells whether the engine may be
// given it. A playlist that cannot be read (a network failure, an error
// status) is no refusal: the engine opens it and reports that itself.
//
// Thread affinity: a thread with a Qt event loop; `client` outlives the task.
QCoro::Task<std::optional<HlsRefusal>> checkHlsPlaylist(http::HttpClient& client, std::string url,
                                                        StreamHeaders headers);

}  // namespace ombrix
