#include "core/player/hls_playlist_check.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include <QString>
#include <QUrl>

#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// The value of `URI="…"` in a tag's attribute list, or none.
std::optional<std::string> uriAttribute(std::string_view tag) {
  const size_t at = tag.find("URI=\"");
  if (at == std::string_view::npos) return std::nullopt;
  const size_t from = at + 5;
  const size_t to = tag.find('"', from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(tag.substr(from, to - from));
}

// A body that outgrew the bound while it arrived.
struct OversizedPlaylist : std::runtime_error {
  OversizedPlaylist() : std::runtime_error("playlist too large") {}
};

struct Fetched {
  std::string body;
  std::string effectiveUrl;
};

// The playlist's text, none when it cannot be read; throws
// OversizedPlaylist past the byte bound.
QCoro::Task<std::optional<Fetched>> fetchPlaylist(http::HttpClient& client, std::string url,
                                                  const StreamHeaders& headers) {
  struct Received {
    std::string body;
    std::atomic<bool> oversized{false};
  };
  auto received = std::make_shared<Received>();
  http::HttpRequest request = http::HttpRequest::get(std::move(url));
  for (const auto& [name, value] : headers.sanitized()) request.header(name, value);
  request.timeouts.connect = http::Millis(5000);
  request.timeouts.receive = http::Millis(10000);
  request.responseType = http::ResponseType::stream;
  request.onHeaders = [received](const http::HttpResponse& head) {
    const std::optional<std::string> length = head.headers.get("Content-Length");
    if (length && !length->empty() &&
        std::all_of(length->begin(), length->end(), [](char c) { return std::isdigit(c); }) &&
        (length->size() > 19 || std::stoull(*length) > kMaxHlsPlaylistBytes)) {
      received->oversized = true;
      throw OversizedPlaylist();
    }
  };
  request.onChunk = [received](std::string_view piece) {
    if (received->body.size() + piece.size() > kMaxHlsPlaylistBytes) {
      received->oversized = true;
      throw OversizedPlaylist();
    }
    received->body.append(piece);
  };
  http::HttpResponse response;
  try {
    auto sending = client.send(std::move(request));
    response = co_await std::move(sending);
  } catch (const http::HttpException&) {
    if (received->oversized) throw OversizedPlaylist();
    co_return std::nullopt;
  }
  co_return Fetched{std::move(received->body), response.effectiveUrl};
}

}  // namespace

HlsPlaylistOutline outlineHlsPlaylist(std::string_view text) {
  HlsPlaylistOutline outline;
  bool variantNext = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line =
        trimmed(end == std::string_view::npos ? text : text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (line.starts_with("#EXT-X-STREAM-INF")) {
      outline.master = true;
      variantNext = true;
    } else if (line.starts_with("#EXT-X-MEDIA:")) {
      outline.master = true;
      if (std::optional<std::string> uri = uriAttribute(line)) {
        outline.variants.push_back(std::move(*uri));
      }
    } else if (line.starts_with("#EXTINF")) {
      ++outline.segments;
    } else if (!line.starts_with('#') && variantNext) {
      outline.variants.emplace_back(line);
      variantNext = false;
    }
  }
  return outline;
}

std::string hlsRefusalText(HlsRefusal refusal) {
  switch (refusal) {
    case HlsRefusal::tooLarge:
      return "the stream's playlist is larger than a player accepts";
    case HlsRefusal::loops:
      return "the stream's playlist names a playlist of playlists as its stream";
  }
  return {};
}

bool isHlsPlaylistAddress(std::string_view url) {
  const size_t end = url.find_first_of("?#");
  std::string path(url.substr(0, end));
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path.ends_with(".m3u8");
}

QCoro::Task<std::optional<HlsRefusal>> checkHlsPlaylist(http::HttpClient& client, std::string url,
                                                        StreamHeaders headers) {
  try {
    std::optional<Fetched> top;
    {
      auto fetching = fetchPlaylist(client, url, headers);
      top = co_await std::move(fetching);
    }
    if (!top) co_return std::nullopt;
    const HlsPlaylistOutline outline = outlineHlsPlaylist(top->body);
    if (!outline.master) {
      if (outline.segments > kMaxHlsSegments) co_return HlsRefusal::tooLarge;
      co_return std::nullopt;
    }
    if (outline.variants.size() > kMaxHlsVariants) co_return HlsRefusal::tooLarge;
    // Each variant once, against the address the master came from.
    const QUrl base(QString::fromStdString(top->effectiveUrl.empty() ? url : top->effectiveUrl));
    std::set<std::string> seen;
    for (const std::string& written : outline.variants) {
      const std::string variant =
          base.resolved(QUrl(QString::fromStdString(written))).toString().toStdString();
      if (!seen.insert(variant).second) continue;
      std::optional<Fetched> fetched;
      {
        auto fetching = fetchPlaylist(client, variant, headers);
        fetched = co_await std::move(fetching);
      }
      if (!fetched) continue;
      const HlsPlaylistOutline inner = outlineHlsPlaylist(fetched->body);
      if (inner.master) co_return HlsRefusal::loops;
      if (inner.segments > kMaxHlsSegments) co_return HlsRefusal::tooLarge;
    }
  } catch (const OversizedPlaylist&) {
    co_return HlsRefusal::tooLarge;
  }
  co_return std::nullopt;
}

}  // namespace ombrix
