#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "core/opensubtitles/os_models.h"

namespace ombrix {

namespace http {
class HttpClient;
}
class AppLogger;
class OpenSubtitlesStorage;

// Where and as whom the client talks to the OpenSubtitles REST API.
struct OpenSubtitlesSettings {
  // The build setting OMBRIX_OPENSUBTITLES_API_KEY; empty: not configured.
  std::string apiKey;
  std::string baseUrl;  // "https://api.opensubtitles.com/api/v1"; tests use a loopback stand-in
  // How long an API reply may take to arrive.
  std::chrono::milliseconds receiveTimeout{20000};

  // From the build settings.
  static OpenSubtitlesSettings fromBuild();
};

// Thrown by every operation when the build carries no API key.
class OpenSubtitlesNotConfigured : public std::runtime_error {
 public:
  OpenSubtitlesNotConfigured() : std::runtime_error("OpenSubtitles: not configured") {}
};

// Client of the OpenSubtitles REST API (version 1). The token stored at
// sign-in is sent as a bearer token whenever there is one.
//
// Thread affinity: the UI thread. HTTP failures reach the caller as
// http::HttpException; sign-in refusals as std::runtime_error whose text
// starts with "OpenSubtitles: ".
class OpenSubtitlesClient {
 public:
  OpenSubtitlesClient(OpenSubtitlesSettings settings, OpenSubtitlesStorage& storage,
                      AppLogger& logger);
  ~OpenSubtitlesClient();

  bool isConfigured() const { return !settings_.apiKey.empty(); }

  QCoro::Task<OsUser> login(std::string username, std::string password);
  // DELETE "/logout" when signed in (a failure is only logged), then clears
  // the local credentials in every case.
  QCoro::Task<void> logout();
  // None without a stored token (no request is made).
  QCoro::Task<std::optional<OsUser>> fetchUser();
  // Every page (at most 20) of the hits for a title, by download count.
  QCoro::Task<std::vector<OsSubtitleFile>> searchSubtitles(CancelToken cancelToken, int64_t tmdbId,
                                                           std::optional<int> seasonNumber = {},
                                                           std::optional<int> episodeNumber = {},
                                                           std::optional<bool> forced = {});
  QCoro::Task<OsDownloadResult> requestDownload(int64_t fileId, CancelToken cancelToken);
  // The bytes behind a link the service handed out (own client, no API headers).
  QCoro::Task<std::string> downloadFileBytes(std::string link, CancelToken cancelToken);
  // Ends the requests in flight; every later call fails as cancelled
  // ("client closed"), except logout's local sign-out.
  void dispose();

 private:
  void requireConfigured() const;
  QCoro::Task<std::optional<std::string>> bearer();

  OpenSubtitlesSettings settings_;
  OpenSubtitlesStorage& storage_;
  AppLogger& logger_;
  std::unique_ptr<http::HttpClient> http_;
  bool closed_ = false;
};

}  // namespace ombrix
