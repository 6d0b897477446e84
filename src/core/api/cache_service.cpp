#include "core/api/cache_service.h"

#include <fstream>

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include "core/api/backend_interceptors.h"
#include "core/api/token_refresh.h"
#include "core/logging/app_logger.h"
#include "core/preferences/token_storage.h"

namespace ombrix {

using http::HttpErrorKind;

namespace {

constexpr const char* kExtraNoCache = "ombrix_no_cache";

std::optional<std::filesystem::path>& cacheDir() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}

std::string cacheKey(const http::HttpRequest& request) {
  const auto owner = accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
  const std::string material = owner.value_or("-") + "\n" + request.method + " " +
                               http::appendQuery(request.url, request.query);
  return QCryptographicHash::hash(QByteArray::fromStdString(material), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// A source's connection data holds its password: never kept on disk, whoever asks.
bool holdsSourceCredentials(const http::HttpRequest& request) {
  const std::string& url = request.url;
  const std::string tail = "/credentials";
  return url.size() >= tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0;
}

bool cacheable(const http::HttpRequest& request) {
  return cacheDir() && request.method == "GET" && isBackendRequest(request) &&
         !request.extraFlag(kExtraNoCache) && !holdsSourceCredentials(request);
}

class CacheInterceptor final : public http::HttpInterceptor {
 public:
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override {
    if (!cacheable(request) || response.status < 200 || response.status > 299) co_return Flow::next;
    try {
      std::filesystem::create_directories(*cacheDir());
      nlohmann::json entry = {{"status", response.status},
                              {"content_type", response.headers.value("content-type")},
                              {"body", response.body}};
      std::ofstream out(*cacheDir() / cacheKey(request), std::ios::binary | std::ios::trunc);
      out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
      AppLogger::instance().warning("cache", std::string("store skipped: ") + e.what());
    }
    co_return Flow::next;
  }

  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override {
    const auto kind = error.kind();
    const bool offline = kind == HttpErrorKind::connectionError ||
                         kind == HttpErrorKind::connectionTimeout ||
                         kind == HttpErrorKind::receiveTimeout;
    if (!offline || !cacheable(request)) co_return std::nullopt;
    try {
      std::ifstream in(*cacheDir() / cacheKey(request), std::ios::binary);
      if (!in) co_return std::nullopt;
      const auto entry = nlohmann::json::parse(in);
      http::HttpResponse response;
      response.status = entry.at("status").get<int>();
      response.headers.set("content-type", entry.at("content_type").get<std::string>());
      response.body = entry.at("body").get<std::string>();
      response.bodyBytes = static_cast<int64_t>(response.body.size());
      response.extras[kExtraServedFromCache] = true;
      co_return response;
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  }
};

}  // namespace

void CacheService::configure(std::filesystem::path directory) { cacheDir() = std::move(directory); }

void CacheService::disableForTesting() { cacheDir().reset(); }

std::shared_ptr<http::HttpInterceptor> CacheService::interceptor() {
  if (!cacheDir()) return nullptr;
  return std::make_shared<CacheInterceptor>();
}

void CacheService::noCache(http::HttpRequest& request) { request.extras[kExtraNoCache] = true; }

QCoro::Task<void> CacheService::clear() {
  if (!cacheDir()) co_return;
  std::error_code ec;
  std::filesystem::remove_all(*cacheDir(), ec);
  if (ec) AppLogger::instance().warning("cache", "clear failed: " + ec.message());
}

}  // namespace ombrix
