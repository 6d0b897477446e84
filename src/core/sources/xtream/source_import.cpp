#include "core/sources/xtream/source_import.h"

#include <QString>
#include <QUrl>

#include <memory>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/sources/provider_failure.h"
#include "core/sources/xtream/xtream_client.h"
#include "models/json_fields.h"
#include "runtime/http/http_client.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

constexpr size_t kValidationBytes = 65536;

// Cancels `token` with `reason` when `limit` passes; `fired` tells afterwards.
struct TimeLimit {
  std::shared_ptr<bool> fired = std::make_shared<bool>(false);
  std::unique_ptr<ClockTimer> timer;
  TimeLimit(Clock& clock, Millis limit, CancelToken token, std::string reason) {
    auto flag = fired;
    timer = clock.schedule(limit,
                           [flag, token = std::move(token), reason = std::move(reason)]() mutable {
                             *flag = true;
                             token.cancel(reason);
                           });
  }
};

std::string lowerTrimmed(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t b = value.find_first_not_of(" \t\r\n");
  const size_t e = value.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : value.substr(b, e - b + 1);
}

bool authIsOne(const nlohmann::json& info) {
  auto auth = info.find("auth");
  if (auth == info.end()) return false;
  return (auth->is_number() && auth->get<double>() == 1) ||
         (auth->is_string() && auth->get<std::string>() == "1");
}

std::string statusText(const nlohmann::json& info) {
  auto status = info.find("status");
  if (status == info.end() || status->is_null()) return "";
  return lowerTrimmed(status->is_string() ? status->get<std::string>() : status->dump());
}

bool isActiveAccount(const nlohmann::json& answer) {
  auto info = answer.find("user_info");
  if (info == answer.end() || !info->is_object()) return false;
  return authIsOne(*info) && info->contains("status") && statusText(*info) == "active";
}

// Whether the playlist text holds a stream line that is an absolute URL.
bool holdsStream(std::string_view playlist) {
  size_t start = 0;
  while (start < playlist.size()) {
    size_t end = playlist.find('\n', start);
    if (end == std::string_view::npos) end = playlist.size();
    std::string line(playlist.substr(start, end - start));
    const size_t b = line.find_first_not_of(" \t\r");
    const size_t e = line.find_last_not_of(" \t\r");
    line = b == std::string::npos ? "" : line.substr(b, e - b + 1);
    if (!line.empty() && line[0] != '#') {
      const std::string url = line.substr(0, line.find('|'));
      const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
      if (!parsed.scheme().isEmpty() && !parsed.host().isEmpty()) return true;
    }
    start = end + 1;
  }
  return false;
}

QCoro::Task<nlohmann::json> probeXtream(XtreamPlaylistConnection connection, Clock& clock) {
  CancelToken token;
  TimeLimit limit(clock, Millis(8000), token, "source_import_timeout");
  XtreamClient client(connection.xtreamHost, connection.username, connection.password, token,
                      clock);
  try {
    nlohmann::json answer = co_await client.authenticate();
    if (isActiveAccount(answer)) {
      for (std::string action :
           {"get_live_categories", "get_vod_categories", "get_series_categories"})
        co_await client.getListStrict(action);
    }
    client.close();
    co_return answer;
  } catch (...) {
    client.close();
    if (*limit.fired) throw TimeoutException("Source import capability check timed out");
    throw;
  }
}

QCoro::Task<nlohmann::json> authenticateOnboardingSource(const XtreamPlaylistConnection& c,
                                                         Clock& clock) {
  CancelToken token;
  TimeLimit limit(clock, Millis(12000), token, "onboarding_source_timeout");
  XtreamClient client(c.xtreamHost, c.username, c.password, token, clock);
  try {
    nlohmann::json answer = co_await client.authenticate(true);
    client.close();
    co_return answer;
  } catch (...) {
    client.close();
    if (*limit.fired) throw TimeoutException("Source authentication timed out");
    throw;
  }
}

}  // namespace

QCoro::Task<void> probeM3uSource(std::string url) {
  SourceDnsPreferences::instance().registerSourceHost(url);
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(30);
  options.receiveTimeout = std::chrono::seconds(15);
  options.headers = {{"User-Agent", kXtreamUserAgent}};
  http::HttpClient client(options);
  installSourceDns(client);
  installSourceIpv6Fallback(client);
  http::HttpRequest head = http::HttpRequest::get(url);
  head.method = "HEAD";
  head.validateStatus = [](int) { return true; };
  try {
    const http::HttpResponse answer = co_await client.send(head);
    if (answer.status >= 200 && answer.status <= 399) co_return;
  } catch (const http::HttpException& error) {
    if (error.kind() == http::HttpErrorKind::cancelled) throw;
  }
  http::HttpRequest ranged = http::HttpRequest::get(url);
  ranged.header("Range", "bytes=0-1023");
  ranged.validateStatus = [](int) { return true; };
  ranged.responseType = http::ResponseType::stream;
  ranged.onChunk = [](std::string_view) { throw std::runtime_error("enough"); };
  int status = 0;
  ranged.onHeaders = [&status](const http::HttpResponse& h) { status = h.status; };
  try {
    const http::HttpResponse answer = co_await client.send(ranged);
    status = answer.status;
  } catch (const http::HttpException&) {
    // The body is dropped at its first byte on purpose; other failures pass.
    if (status == 0) throw;
  }
  client.close();
  if (status >= 200 && status <= 399) co_return;
  throw providerHttpFailure(status, "Provider returned HTTP " + std::to_string(status));
}

QCoro::Task<void> validateM3uSource(std::string url, Clock& clock) {
  SourceDnsPreferences::instance().registerSourceHost(url);
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(8);
  options.receiveTimeout = std::chrono::seconds(8);
  options.headers = {{"User-Agent", kXtreamUserAgent}};
  http::HttpClient client(options);
  installSourceDns(client);
  installSourceIpv6Fallback(client);
  CancelToken token;
  TimeLimit limit(clock, Millis(12000), token, "onboarding_playlist_timeout");

  struct State {
    std::string buffer;
    bool found = false;
  };
  auto state = std::make_shared<State>();
  http::HttpRequest request = http::HttpRequest::get(url);
  request.cancelToken = token;
  request.responseType = http::ResponseType::stream;
  request.onChunk = [state](std::string_view chunk) {
    const size_t room = kValidationBytes - state->buffer.size();
    state->buffer.append(chunk.substr(0, room));
    const size_t lastLine = state->buffer.rfind('\n');
    if (lastLine != std::string::npos &&
        holdsStream(std::string_view(state->buffer).substr(0, lastLine))) {
      state->found = true;
      throw std::runtime_error("stream found");
    }
    if (state->buffer.size() >= kValidationBytes)
      throw NotAPlaylist("Invalid or empty M3U playlist");
  };
  try {
    co_await client.send(request);
  } catch (const http::HttpException& error) {
    client.close();
    if (state->found) co_return;
    if (*limit.fired) throw TimeoutException("Playlist validation timed out");
    if (state->buffer.size() >= kValidationBytes)
      throw NotAPlaylist("Invalid or empty M3U playlist");
    throw;
  }
  client.close();
  if (state->buffer.empty()) throw NotAPlaylist("Empty playlist");
  if (!holdsStream(state->buffer)) throw NotAPlaylist("Invalid or empty M3U playlist");
}

QCoro::Task<nlohmann::json> prepareNewSourceImport(nlohmann::json fields, Clock& clock) {
  for (const char* key : {"xtream_host", "xtream_username", "xtream_password"})
    if (!textMemberIfAny(fields, key).value_or("").empty()) co_return fields;
  const std::optional<XtreamPlaylistConnection> connection =
      XtreamPlaylistConnection::fromUrl(textMemberIfAny(fields, "url").value_or(""), true);
  if (!connection) co_return fields;
  try {
    const nlohmann::json answer = co_await probeXtream(*connection, clock);
    if (!isActiveAccount(answer)) co_return fields;
  } catch (...) {
    co_return fields;
  }
  nlohmann::json out = fields;
  out["xtream_host"] = connection->xtreamHost;
  out["xtream_username"] = connection->username;
  out["xtream_password"] = connection->password;
  co_return out;
}

QCoro::Task<nlohmann::json> preflightOnboardingSource(nlohmann::json fields,
                                                      OnboardingAuthenticate authenticate,
                                                      Clock& clock) {
  const std::string host = textMemberIfAny(fields, "xtream_host").value_or("");
  const std::string user = textMemberIfAny(fields, "xtream_username").value_or("");
  const std::string pass = textMemberIfAny(fields, "xtream_password").value_or("");
  if (!host.empty() && !user.empty() && !pass.empty()) {
    const XtreamPlaylistConnection connection{host, user, pass};
    nlohmann::json answer;
    if (authenticate) {
      answer = co_await authenticate(connection);
    } else {
      answer = co_await authenticateOnboardingSource(connection, clock);
    }
    auto info = answer.is_object() ? answer.find("user_info") : answer.end();
    if (!answer.is_object() || info == answer.end() || !info->is_object() || !authIsOne(*info))
      throw OnboardingSourceRejected();
    const std::string status = statusText(*info);
    if (!status.empty() && status != "active") throw OnboardingSourceRejected();
    co_return fields;
  }
  nlohmann::json prepared = co_await prepareNewSourceImport(fields, clock);
  auto preparedHost = prepared.find("xtream_host");
  if (preparedHost == prepared.end() || preparedHost->is_null()) {
    auto url = prepared.find("url");
    if (url == prepared.end() || !url->is_string()) throw TypeError("\"url\" is not a text");
    std::string playlist = url->get<std::string>();
    co_await validateM3uSource(playlist, clock);
  }
  co_return prepared;
}

}  // namespace ombrix
