#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "core/stremio/stremio_answer_too_large.h"
#include "models/stremio_catalog.h"
#include "models/stremio_stream.h"
#include "models/stremio_subtitle.h"

namespace ombrix {

namespace http {
class HttpClient;
}

// The extras of a catalogue request; only those given are sent.
struct StremioCatalogExtras {
  std::optional<std::string> search;
  std::optional<int64_t> skip;
  std::optional<std::string> genre;
};

// The receive time-out of each request, the whole-call limit of a subtitle
// request (shorter in tests only) and the largest answer read of each
// resource: its decoded bytes (checked on the declared length before any
// byte and while the body arrives) and a catalogue page's items.
struct StremioAddonLimits {
  std::chrono::milliseconds manifestReceive{15'000};
  std::chrono::milliseconds catalogReceive{15'000};
  std::chrono::milliseconds metaReceive{10'000};
  std::chrono::milliseconds streamsReceive{30'000};
  std::chrono::milliseconds subtitlesReceive{15'000};
  std::chrono::milliseconds subtitlesTotal{20'000};
  int64_t manifestBytes = int64_t{1} << 20;
  int64_t catalogBytes = int64_t{8} << 20;
  size_t catalogMetas = 10'000;
  int64_t metaBytes = int64_t{2} << 20;
  int64_t streamsBytes = int64_t{2} << 20;
  int64_t subtitlesBytes = int64_t{2} << 20;
};

// The Stremio add-on protocol over an HTTP client of its own (connect 10 s,
// receive 15 s, send 10 s; no base address, headers, cache or
// authentication). Caches, retries and logs nothing: callers decide what a
// failing add-on means.
//
// Only http and https addresses are asked, and redirects stay on them; any
// other address fails with FormatException before a request. Failures reach
// the caller as they are: HttpException (statuses outside 200..299,
// time-outs, cancellation through the caller's token), FormatException (a
// body that is not JSON, or JSON that is not an object), TypeError (a
// field of the wrong type) and StremioAnswerTooLarge (an answer past its
// limit, the reading stopped at once). Add-on addresses may carry
// credentials: no error text holds one.
//
// Thread affinity: the thread that awaits it; any number of calls may be in
// flight at once.
class StremioAddonClient {
 public:
  static constexpr std::chrono::milliseconds kCatalogReceiveTimeout{15'000};

  // With no client given, makes its own with the time-outs above.
  explicit StremioAddonClient(std::shared_ptr<http::HttpClient> http = nullptr,
                              StremioAddonLimits limits = {});

  // The add-on's base address: scheme, user information, host, a port that
  // is not the scheme's default, and the path without a final
  // "/manifest.json" (or "/manifest.json/") and trailing slashes; no query,
  // no fragment.
  static std::string baseUrlOf(const std::string& transportUrl);
  static std::string catalogUrl(const std::string& transportUrl, const std::string& type,
                                const std::string& catalogId, const StremioCatalogExtras& extras);
  static std::string metaUrl(const std::string& transportUrl, const std::string& type,
                             const std::string& itemId);
  static std::string streamsUrl(const std::string& transportUrl, const std::string& type,
                                const std::string& itemId);
  static std::string subtitlesUrl(const std::string& transportUrl, const std::string& type,
                                  const std::string& itemId,
                                  const std::optional<std::string>& filename,
                                  const std::optional<std::string>& videoHash,
                                  std::optional<int64_t> videoSize);
  // Whether the address is http or https.
  static bool isWebUrl(const std::string& url);

  // GET of the transport URL unchanged (query kept). FormatException
  // "Manifest is empty" for an empty or null JSON reply, "Manifest is
  // missing id or name" when either is blank; the object as received.
  QCoro::Task<nlohmann::json> fetchManifestJson(std::string transportUrl);
  QCoro::Task<StremioCatalogResponse> fetchCatalog(std::string transportUrl, std::string type,
                                                   std::string catalogId,
                                                   StremioCatalogExtras extras = {});
  // The reply's object, unread.
  QCoro::Task<nlohmann::json> fetchMeta(std::string transportUrl, std::string type,
                                        std::string itemId,
                                        std::optional<CancelToken> cancelToken = std::nullopt);
  QCoro::Task<StremioStreamResponse> fetchStreams(
      std::string transportUrl, std::string type, std::string itemId,
      std::optional<CancelToken> cancelToken = std::nullopt);
  // The subtitle objects of a "subtitles" list; any other body gives none.
  // The whole call is cut off at 20 s: HttpException receiveTimeout
  // "Subtitle request timed out".
  QCoro::Task<std::vector<StremioSubtitle>> fetchSubtitles(std::string transportUrl,
                                                           std::string type, std::string itemId,
                                                           std::optional<std::string> filename,
                                                           std::optional<std::string> videoHash,
                                                           std::optional<int64_t> videoSize);

  // Ends every request in flight; the client is not used again.
  void close();

 private:
  // What one request may take: its receive time-out and its largest body.
  struct AnswerBound {
    std::chrono::milliseconds receive;
    int64_t maxBytes;
    const char* resource;  // for StremioAnswerTooLarge
  };
  // The decoded JSON body, or none when the reply is not of a JSON type.
  QCoro::Task<std::optional<nlohmann::json>> getJson(std::string url, AnswerBound bound,
                                                     std::optional<CancelToken> cancelToken);

  std::shared_ptr<http::HttpClient> http_;
  StremioAddonLimits limits_;
};

}  // namespace ombrix
