#include "core/details/xtream_series_info.h"

#include <algorithm>
#include <string>

#include "base/errors/errors.h"
#include "core/details/series_episodes.h"
#include "core/sources/xtream/episode_load_error.h"
#include "core/sources/xtream/xtream_client.h"
#include "runtime/http/http_client.h"
#include "runtime/logging/app_logger.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

QCoro::Task<std::vector<EpisodeSeason>> fetchXtreamSeriesEpisodes(XtreamCredentials credentials,
                                                                  int64_t seriesId,
                                                                  const Clock& clock) {
  std::string host = credentials.host;
  if (!host.empty() && host.back() == '/') host.pop_back();
  if (host.empty()) throw EpisodeLoadError(EpisodeLoadErrorKind::missingConfiguration);
  SourceDnsPreferences::instance().registerSourceHost(host);
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(10);
  options.sendTimeout = std::chrono::seconds(10);
  options.receiveTimeout = std::chrono::seconds(20);
  options.headers = {{"User-Agent", kXtreamUserAgent}, {"Accept-Encoding", "gzip"}};
  http::HttpClient client(options);
  installSourceDns(client);
  installSourceIpv6Fallback(client);

  std::string body;
  try {
    auto asking = client.get(host + "/player_api.php", {{"username", credentials.username},
                                                        {"password", credentials.password},
                                                        {"action", "get_series_info"},
                                                        {"series_id", std::to_string(seriesId)}});
    body = (co_await std::move(asking)).body;
  } catch (const http::HttpException& e) {
    AppLogger::instance().warning("episodes",
                                  std::string("[episodes] get_series_info failed: ") + e.what());
    throw EpisodeLoadError::fromHttpException(e, &clock);
  }
  nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object() || !answer.contains("episodes") ||
      answer["episodes"].is_null()) {
    throw EpisodeLoadError(EpisodeLoadErrorKind::invalidResponse);
  }
  co_return parseXtreamSeriesEpisodes(answer, host, credentials.username, credentials.password);
}

std::optional<std::chrono::milliseconds> episodeLoadRetryDelay(int retriesMade,
                                                               const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EpisodeLoadError& e) {
    if (e.kind() == EpisodeLoadErrorKind::rateLimited) {
      if (retriesMade > 0 || !e.retryAfter()) return std::nullopt;
      return std::max<std::chrono::milliseconds>(*e.retryAfter(), std::chrono::seconds(1));
    }
  } catch (const TypeError&) {
    return std::nullopt;
  } catch (const StateError&) {
    return std::nullopt;
  } catch (...) {
  }
  if (retriesMade >= 10) return std::nullopt;
  const std::chrono::milliseconds wait(200LL << std::min(retriesMade, 5));
  return std::min<std::chrono::milliseconds>(wait, std::chrono::milliseconds(6400));
}

}  // namespace ombrix
