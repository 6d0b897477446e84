#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>

#include "runtime/http/http_client.h"

namespace ombrix {

// An avatar download is at most 5 MiB.
inline constexpr int64_t kMaxAvatarBytes = 5'242'880;
// The SVG test looks at this many leading bytes.
inline constexpr size_t kSvgSniffBytes = 1024;
// A raster avatar's first frame is decoded within this square.
inline constexpr int kMaxAvatarFrameSide = 512;

// An avatar image that cannot be decoded.
class AvatarDecodeFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the first 1,024 bytes (read as Latin-1, case ignored) hold "<svg"
// followed by white space or ">".
bool isSvgAvatarBytes(std::string_view bytes);

// Whether an SVG refers to anything outside itself: an href (plain or
// xlink) that is neither a "#" reference nor a data: URI. Such a picture is
// never drawn. A document that does not parse counts as referring out.
bool svgRefersOutside(std::string_view bytes);

// Whether the bytes are an SVG that can be drawn and refers to nothing
// outside itself.
bool isDrawableSvg(std::string_view bytes);

// The SVG drawn into a transparent image of `pixels`; a null image when it
// cannot be drawn (not SVG, refers outside, no size).
QImage renderSvgAvatar(std::string_view bytes, QSize pixels);

// The first frame of a raster image, decoded within 512 × 512 pixels
// (aspect kept, never enlarged). Throws AvatarDecodeFailed.
QImage decodeFirstAvatarFrame(std::string_view bytes);

struct AvatarDownloadOptions {
  // Avatar hosts get 10 s to connect and 15 s between bytes, then the
  // avatar falls back to its icon tile.
  http::HttpTimeouts timeouts{http::Millis{10'000}, std::nullopt, http::Millis{15'000}};
};

// The avatars' HTTP client (shared; idle connections are dropped soon).
http::HttpClient& avatarHttpClient();

// GET `url` for an avatar: status 200 only ("Avatar request failed"
// otherwise), at most 5 MiB ("Avatar image is too large", checked against
// the declared length before the body and against the running total while
// reading). Throws DownloadRefused, DownloadTooLarge or HttpException.
QCoro::Task<std::string> loadAvatarBytes(http::HttpClient& client, std::string url,
                                         AvatarDownloadOptions options = {});

}  // namespace ombrix
