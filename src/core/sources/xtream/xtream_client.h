#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/growing_spool.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "core/sources/xtream/xtream_timeshift_urls.h"
#include "runtime/http/http_client.h"

namespace ombrix {

// The User-Agent of every request to a panel.
inline constexpr const char* kXtreamUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

// A finished spool download and the SHA-256 (lower-case hex) of its bytes.
struct XtreamSpool {
  std::filesystem::path file;
  std::string sha256;
};

// (received bytes, total bytes or -1). Called on the HTTP client's network
// thread after every chunk: keep it short and thread-safe.
using SpoolProgress = std::function<void(int64_t received, int64_t total)>;

// Downloads `url` into "<prefix>-<µs>-<hash>.part" in `directory`, renamed to
// ".spool" when complete. Status ≠ 200 raises the provider HTTP failure;
// transport errors are mapped; a cancellation passes unchanged. No ".part"
// survives a failure. Error texts never hold the URL.
//
// A body longer than `maxBytes` stops the download with a PermanentSyncFailure
// naming the limit (one limit for playlists and Xtream lists).
//
// `onProgress` is called once a chunk is written. With `growing`, every
// chunk is also flushed to the file and told to it, so that readers may
// parse the list while it downloads; it is told the end, completed (after
// the rename) or failed, before the call returns or throws.
inline constexpr int64_t kMaxListDownloadBytes = int64_t{512} << 20;
QCoro::Task<XtreamSpool> fetchUrlToTempFile(std::string url, http::HttpClient& client,
                                            std::string prefix, SpoolProgress onProgress,
                                            std::filesystem::path directory,
                                            std::optional<CancelToken> cancelToken,
                                            http::HttpHeaders headers = {},
                                            int64_t maxBytes = kMaxListDownloadBytes,
                                            std::shared_ptr<GrowingSpool> growing = nullptr);
// The failure text of a download past `maxBytes` ("… limit of 512 MiB.").
std::string listTooLargeMessage(int64_t maxBytes);

// The client of one Xtream panel account ("player_api.php"). Owns its HTTP
// client (closed by `close` or destruction). All failures are SyncFailure or
// the HTTP client's cancellation; none of their texts holds the credentials.
//
// Thread affinity: use from one thread with a Qt event loop.
class XtreamClient {
 public:
  XtreamClient(std::string host, std::string username, std::string password,
               std::optional<CancelToken> cancelToken = std::nullopt,
               Clock& clock = Clock::system(),
               std::chrono::milliseconds receiveTimeout = std::chrono::seconds(120));
  ~XtreamClient();
  XtreamClient(const XtreamClient&) = delete;
  XtreamClient& operator=(const XtreamClient&) = delete;

  void close();
  http::HttpClient& httpClient() { return *http_; }

  // host + "/player_api.php?username=…&password=…&action=" + action. The
  // credentials are percent-encoded; the action (which may carry its own
  // "&key=value" parameters) is appended as given.
  std::string apiURL(std::string_view action) const;

  // GET with up to `maxRetries` attempts: waits 1 s, 2 s, … between attempts,
  // stops at a status below 500, returns the JSON body of a 200. An address
  // that timed out once is not asked again by this client: later calls fail
  // at once with the same failure (a hung panel costs one wait per endpoint).
  QCoro::Task<nlohmann::json> getWithRetry(std::string url, int maxRetries = 3);

  QCoro::Task<nlohmann::json> authenticate(bool allowInactive = false);
  QCoro::Task<XtreamAccountInfo> getAccountInfo();
  QCoro::Task<nlohmann::json> getListStrict(std::string action);
  QCoro::Task<nlohmann::json> getAllLiveStreams();
  QCoro::Task<nlohmann::json> getSeriesInfo(std::string seriesId);
  QCoro::Task<nlohmann::json> getSimpleDataTable(std::string streamId);
  QCoro::Task<XtreamSpool> fetchToTempFile(std::string url, std::optional<CancelToken> token,
                                           SpoolProgress onProgress,
                                           std::filesystem::path directory,
                                           int64_t maxBytes = kMaxListDownloadBytes,
                                           std::shared_ptr<GrowingSpool> growing = nullptr);

  // Timeshift URL forms (xtream_timeshift_urls.h for this account).
  std::string timeshiftURL(std::string_view streamId, int minutes, int64_t startUnixSeconds) const;
  std::string timeshiftDateURL(std::string_view streamId, int minutes,
                               int64_t startUnixSeconds) const;
  std::string streamingTimeshiftURL(std::string_view streamId, int minutes,
                                    const DateTime& start) const;
  // "YYYY-MM-DD:HH-mm" of the date-time's own fields.
  static std::string formatCatchupTimestamp(const DateTime& dateTime);

  // "xtream_path" or "streaming_php", probing up to 3 recent listings.
  QCoro::Task<std::string> detectCatchupURLMode(std::string streamId, nlohmann::json listings);
  // Whether `url` serves media (status, content type, first bytes).
  static QCoro::Task<bool> probeCatchupURL(std::string url);

  // `text` without this account's user name and password.
  std::string redact(std::string_view text) const;

 private:
  std::string base() const;
  XtreamArchiveAccount archiveAccount() const;
  void throwIfCancelled() const;

  std::string host_;
  std::string username_;
  std::string password_;
  std::optional<CancelToken> cancelToken_;
  Clock& clock_;
  std::unique_ptr<http::HttpClient> http_;
  // Addresses that timed out, with their failure (see getWithRetry).
  std::map<std::string, SyncFailure> timedOut_;
};

}  // namespace ombrix
