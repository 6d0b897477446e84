#include "core/opensubtitles/opensubtitles_client.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "runtime/http/http_client.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json requireObjectBody(const http::HttpResponse& response) {
  json value = response.json();
  if (!value.is_object()) throw FormatException("OpenSubtitles: reply is not a JSON object");
  return value;
}

}  // namespace

OpenSubtitlesClient::OpenSubtitlesClient(OpenSubtitlesSettings settings,
                                         OpenSubtitlesStorage& storage, AppLogger& logger)
    : settings_(std::move(settings)), storage_(storage), logger_(logger) {
  http::HttpClientOptions options;
  options.baseUrl = settings_.baseUrl;
  options.connectTimeout = 15s;
  options.receiveTimeout = settings_.receiveTimeout;
  options.sendTimeout = 15s;
  options.headers.set("Content-Type", "application/json");
  options.headers.set("Accept", "application/json");
  options.headers.set("Api-Key", settings_.apiKey);
  options.headers.set("User-Agent", "Ombrix v2.0.0");
  http_ = std::make_unique<http::HttpClient>(std::move(options));
}

OpenSubtitlesClient::~OpenSubtitlesClient() = default;

void OpenSubtitlesClient::requireConfigured() const {
  if (closed_) throw http::HttpException::cancelled("client closed");
  if (!isConfigured()) throw OpenSubtitlesNotConfigured();
}

void OpenSubtitlesClient::dispose() {
  closed_ = true;
  http_->close();
}

QCoro::Task<std::optional<std::string>> OpenSubtitlesClient::bearer() {
  const auto token = co_await storage_.getJwt();
  if (!token || token->empty()) co_return std::nullopt;
  std::optional<std::string> header = "Bearer " + *token;
  co_return header;
}

QCoro::Task<OsUser> OpenSubtitlesClient::login(std::string username, std::string password) {
  requireConfigured();
  http::HttpRequest request = http::HttpRequest::post("/login");
  request.json(json{{"username", username}, {"password", password}});
  request.header("Content-Type", "application/json");
  request.validateStatus = [](int status) { return status < 500; };
  const http::HttpResponse response = co_await http_->send(request);
  json body;
  bool isObject = false;
  try {
    body = response.json();
    isObject = body.is_object();
  } catch (const std::exception&) {
  }
  if (response.status == 200) {
    auto token = isObject ? body.find("token") : body.end();
    if (!isObject || token == body.end() || !token->is_string())
      throw std::runtime_error("OpenSubtitles: no token in login response");
    std::string jwt = token->get<std::string>();
    co_await storage_.saveJwt(jwt);
    co_await storage_.saveUsername(username);
    co_return OsUser::fromJson(body);
  }
  std::string reason = "HTTP " + std::to_string(response.status);
  if (isObject) {
    auto message = body.find("message");
    reason = message != body.end() && message->is_string() ? message->get<std::string>()
                                                           : "Unknown error";
  }
  throw std::runtime_error("OpenSubtitles: " + reason);
}

QCoro::Task<void> OpenSubtitlesClient::logout() {
  try {
    if (auto auth = co_await bearer(); auth && isConfigured()) {
      http::HttpRequest request;
      request.method = "DELETE";
      request.url = "/logout";
      request.header("Authorization", *auth);
      co_await http_->send(request);
    }
  } catch (const std::exception& e) {
    logger_.warning("os", std::string("logout failed: ") + e.what());
  }
  co_await storage_.clear();
}

QCoro::Task<std::optional<OsUser>> OpenSubtitlesClient::fetchUser() {
  const auto auth = co_await bearer();
  if (!auth) co_return std::nullopt;
  requireConfigured();
  http::HttpRequest request = http::HttpRequest::get("/infos/user");
  request.header("Authorization", *auth);
  const http::HttpResponse response = co_await http_->send(request);
  co_return OsUser::fromJson(requireObjectBody(response));
}

QCoro::Task<std::vector<OsSubtitleFile>> OpenSubtitlesClient::searchSubtitles(
    CancelToken cancelToken, int64_t tmdbId, std::optional<int> seasonNumber,
    std::optional<int> episodeNumber, std::optional<bool> forced) {
  requireConfigured();
  const auto auth = co_await bearer();
  http::QueryParams query{{"tmdb_id", std::to_string(tmdbId)}};
  if (seasonNumber) query.emplace_back("season_number", std::to_string(*seasonNumber));
  if (episodeNumber) query.emplace_back("episode_number", std::to_string(*episodeNumber));
  if (forced) query.emplace_back("forced", *forced ? "true" : "false");
  query.emplace_back("order_by", "download_count");
  query.emplace_back("order_direction", "desc");

  std::vector<OsSubtitleFile> files;
  int pages = 1;
  for (int page = 1; page <= pages; ++page) {
    if (cancelToken.isCancelled()) co_return files;
    http::HttpRequest request = http::HttpRequest::get("/subtitles", query);
    if (page > 1) request.query.emplace_back("page", std::to_string(page));
    if (auth) request.header("Authorization", *auth);
    request.cancelToken = cancelToken;
    const http::HttpResponse response = co_await http_->send(request);
    if (cancelToken.isCancelled()) co_return files;
    const json body = requireObjectBody(response);
    if (page == 1) {
      auto total = body.find("total_pages");
      pages = total != body.end() && total->is_number() ? total->get<int>() : 1;
      pages = std::clamp(pages, 1, 20);
    }
    auto data = body.find("data");
    if (data == body.end() || !data->is_array()) continue;
    for (const auto& hit : *data) {
      if (!hit.is_object()) continue;
      auto attrs = hit.find("attributes");
      const json attributes = attrs != hit.end() && attrs->is_object() ? *attrs : json::object();
      auto list = attributes.find("files");
      if (list == attributes.end() || !list->is_array()) continue;
      for (const auto& file : *list)
        if (file.is_object()) files.push_back(OsSubtitleFile::fromJson(file, attributes));
    }
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return a.downloadCount > b.downloadCount; });
  co_return files;
}

QCoro::Task<OsDownloadResult> OpenSubtitlesClient::requestDownload(int64_t fileId,
                                                                   CancelToken cancelToken) {
  requireConfigured();
  const auto auth = co_await bearer();
  http::HttpRequest request = http::HttpRequest::post("/download");
  request.json(json{{"file_id", fileId}});
  if (auth) request.header("Authorization", *auth);
  request.cancelToken = cancelToken;
  const http::HttpResponse response = co_await http_->send(request);
  co_return OsDownloadResult::fromJson(requireObjectBody(response));
}

QCoro::Task<std::string> OpenSubtitlesClient::downloadFileBytes(std::string link,
                                                                CancelToken cancelToken) {
  if (closed_) throw http::HttpException::cancelled("client closed");
  http::HttpClientOptions options;
  options.connectTimeout = 15s;
  options.sendTimeout = 30s;
  options.receiveTimeout = 60s;
  http::HttpClient files(std::move(options));
  http::HttpRequest request = http::HttpRequest::get(link);
  request.cancelToken = cancelToken;
  const http::HttpResponse response = co_await files.send(request);
  co_return response.body;
}

}  // namespace ombrix
