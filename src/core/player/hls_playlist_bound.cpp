#include "core/player/hls_playlist_bound.h"

#include <memory>
#include <utility>
#include <vector>

#include <QTimer>
#include <QUrl>

#include "base/async/cancel_token.h"
#include "runtime/http/http_client.h"
#include "runtime/images/bounded_download.h"

namespace ombrix {

namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// The lines of `text`, without their line ends.
template <class F>
void forEachLine(std::string_view text, F&& f) {
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    from = end + 1;
  }
}

// The playlists a master playlist names: its variants (the line after each
// "#EXT-X-STREAM-INF") and the URI of each rendition ("#EXT-X-MEDIA").
std::vector<std::string> namedPlaylists(std::string_view text) {
  std::vector<std::string> uris;
  bool variantNext = false;
  forEachLine(text, [&](std::string_view line) {
    if (line.starts_with("#EXT-X-STREAM-INF")) {
      variantNext = true;
    } else if (line.starts_with("#EXT-X-MEDIA:")) {
      const size_t at = line.find("URI=\"");
      if (at == std::string_view::npos) return;
      const size_t end = line.find('"', at + 5);
      if (end != std::string_view::npos) uris.emplace_back(line.substr(at + 5, end - at - 5));
    } else if (variantNext && !line.empty() && !line.starts_with('#')) {
      uris.emplace_back(line);
      variantNext = false;
    }
  });
  return uris;
}

std::string resolved(const std::string& base, const std::string& uri) {
  return QUrl(QString::fromStdString(base))
      .resolved(QUrl(QString::fromStdString(uri)))
      .toString()
      .toStdString();
}

}  // namespace

bool isHlsPlaylistAddress(std::string_view url) {
  const size_t end = url.find_first_of("?#");
  const std::string_view path = url.substr(0, end);
  return endsWithIgnoringCase(path, ".m3u8") || endsWithIgnoringCase(path, ".m3u");
}

bool isHlsPlaylistWithinBound(std::string_view text, const HlsPlaylistBound& bound) {
  size_t segments = 0;
  bool within = true;
  forEachLine(text, [&](std::string_view line) {
    if (line.starts_with("#EXTINF") && ++segments > bound.maxSegments) within = false;
  });
  return within;
}

namespace {

// One playlist read against the bound: its text, or why there is none.
struct BoundedPlaylist {
  enum class Outcome { read, tooLarge, unreadable } outcome = Outcome::unreadable;
  std::string text;
};

QCoro::Task<BoundedPlaylist> readPlaylist(http::HttpClient& client, std::string url,
                                          const HlsPlaylistBound& bound,
                                          const http::HttpHeaders& headers,
                                          const CancelToken& deadline) {
  BoundedDownloadOptions options;
  options.maxBytes = bound.maxBytes;
  options.tooLargeMessage = "The playlist is too large";
  options.headers = headers;
  options.cancelToken = deadline;
  BoundedPlaylist playlist;
  try {
    auto reading = downloadBounded(client, std::move(url), std::move(options));
    playlist.text = co_await std::move(reading);
  } catch (const DownloadTooLarge&) {
    playlist.outcome = BoundedPlaylist::Outcome::tooLarge;
    co_return playlist;
  } catch (...) {
    // The engine meets the same failure and reports it.
    co_return playlist;
  }
  playlist.outcome = isHlsPlaylistWithinBound(playlist.text, bound)
                         ? BoundedPlaylist::Outcome::read
                         : BoundedPlaylist::Outcome::tooLarge;
  co_return playlist;
}

}  // namespace

QCoro::Task<bool> hlsPlaylistFitsBound(http::HttpClient& client, std::string url,
                                       StreamHeaders headers, HlsPlaylistBound bound) {
  const CancelToken deadline;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout,
                   [deadline] { deadline.cancel("playlist check deadline"); });
  timer->start(bound.deadline);
  http::HttpHeaders fields;
  for (const auto& [name, value] : headers.sanitized()) fields.set(name, value);

  auto reading = readPlaylist(client, url, bound, fields, deadline);
  const BoundedPlaylist given = co_await std::move(reading);
  if (given.outcome != BoundedPlaylist::Outcome::read) {
    co_return given.outcome != BoundedPlaylist::Outcome::tooLarge;
  }
  // Only the address given may be a master playlist: what a variant names
  // is left to the engine.
  std::vector<std::string> named = namedPlaylists(given.text);
  if (named.size() > bound.maxVariants) named.resize(bound.maxVariants);
  for (const std::string& uri : named) {
    if (deadline.isCancelled()) break;
    auto variant = readPlaylist(client, resolved(url, uri), bound, fields, deadline);
    const BoundedPlaylist read = co_await std::move(variant);
    if (read.outcome == BoundedPlaylist::Outcome::tooLarge) co_return false;
  }
  co_return true;
}

}  // namespace ombrix
