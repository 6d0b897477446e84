/*
 * Talks to one panel account over HTTP in two ways: JSON answers are read into memory with
 * retries, and large lists are streamed to a file while being hashed. The account and list methods
 * build an address that carries the credentials, fetch it through the retry loop and then check
 * the shape of the answer, so none of them needs a login call first. Both ways share a map of
 * addresses that timed out, so a timeout met by one makes the other fail at once for the same
 * address. HTTP errors are turned into sync failures, while a cancellation keeps its own exception
 * type.
 */
#include "core/sources/xtream/xtream_client.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "base/text/ascii_text.h"
#include "base/text/json_nesting.h"
#include "core/sources/provider_failure.h"
#include "runtime/http/http_request.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

// Removes one slash at most, so that paths starting with "/" can be appended without doubling it.
std::string withoutTrailingSlash(std::string text) {
  if (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// Worded to fit "returned … instead of a list"; the caller has already ruled out arrays, so the
// last line is only a fallback.
std::string jsonKindName(const nlohmann::json& value) {
  if (value.is_object()) return "an object";
  if (value.is_string()) return "a text";
  if (value.is_number()) return "a number";
  if (value.is_boolean()) return "a boolean";
  if (value.is_null()) return "null";
  return "a list";
}

// The action a player API address asks for ("" for the account answer).
std::string actionOf(const std::string& url) {
  const size_t at = url.find("&action=");
  if (at == std::string::npos) return {};
  // 8 is the length of "&action=". For "…&action=get_series_info&series_id=7" the result is
  // "get_series_info"; with no further "&" the count exceeds what is left and substr stops at the
  // end.
  const size_t start = at + 8;
  return url.substr(start, url.find('&', start) - start);
}

// The body as the panel declared it: JSON when the content type says so (text
// when it does not parse), text otherwise. JSON nested too deeply to be handled
// safely fails with a format error naming the endpoint.
nlohmann::json decodeBody(const http::HttpResponse& response, const std::string& url) {
  // Lowered and searched as a substring, so "Application/JSON; charset=utf-8" counts as JSON.
  const std::string type = asciiLowered(response.headers.value("content-type"));
  if (type.find("json") == std::string::npos) return response.body;
  if (response.body.empty()) return nullptr;
  // Measured on the raw text, before any tree is built. The message names the action rather than
  // the address, which holds the credentials.
  if (exceedsJsonNesting(response.body)) {
    const std::string action = actionOf(url);
    throw FormatException("Xtream endpoint \"" + (action.empty() ? "account" : action) +
                          "\" returned JSON nested deeper than " + std::to_string(kMaxJsonNesting) +
                          " levels.");
  }
  // With exceptions off, a syntax error gives a discarded value. The raw text is returned instead,
  // and callers turn it down when they check for an object or a list.
  nlohmann::json parsed = nlohmann::json::parse(response.body, nullptr, false);
  if (parsed.is_discarded()) return response.body;
  return parsed;
}

constexpr const char* kLoginRejected = "Authentication failed. Check your username and password.";

// The account object says the login was refused ("user_info": {"auth": 0}).
bool loginRejected(const nlohmann::json& answer) {
  // A missing "user_info" or "auth" is not a rejection. Only the number 0 and the text "0" are; a
  // boolean false is not.
  auto info = answer.find("user_info");
  if (info == answer.end() || !info->is_object()) return false;
  auto auth = info->find("auth");
  if (auth == info->end()) return false;
  return (auth->is_number() && auth->get<double>() == 0) ||
         (auth->is_string() && auth->get<std::string>() == "0");
}

bool isTransportError(const http::HttpException& error) {
  // Cancellations and bad responses are left out, so the download rethrows them unmapped.
  return error.kind() != http::HttpErrorKind::cancelled &&
         error.kind() != http::HttpErrorKind::badResponse;
}

// Cleans both the message and the details, and carries over the status and the retry hints. The
// result is a plain SyncFailure, whatever subclass came in.
SyncFailure redacted(const SyncFailure& failure, const XtreamClient& client) {
  std::optional<std::string> details;
  if (failure.details()) details = client.redact(*failure.details());
  return SyncFailure(failure.origin(), client.redact(failure.message()), failure.httpStatus(),
                     details, failure.retryAfter(), failure.retryAfterHeader());
}

}  // namespace

// Picks the largest unit that divides the limit exactly: 536870912 gives "512 MiB", 1572864 gives
// "1536 KiB" and 1000 gives "1000 bytes".
std::string listTooLargeMessage(int64_t maxBytes) {
  const int64_t mib = int64_t{1} << 20;
  const int64_t kib = int64_t{1} << 10;
  const std::string limit = maxBytes % mib == 0   ? std::to_string(maxBytes / mib) + " MiB"
                            : maxBytes % kib == 0 ? std::to_string(maxBytes / kib) + " KiB"
                                                  : std::to_string(maxBytes) + " bytes";
  return "The playlist or list is larger than the limit of " + limit + ".";
}

QCoro::Task<XtreamSpool> fetchUrlToTempFile(std::string url, http::HttpClient& client,
                                            std::string prefix, SpoolProgress onProgress,
                                            std::filesystem::path directory,
                                            std::optional<CancelToken> cancelToken,
                                            http::HttpHeaders headers, int64_t maxBytes,
                                            std::shared_ptr<GrowingSpool> growing) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Only a hash of the address enters the file name, since the address may hold credentials.
  const size_t urlHash = std::hash<std::string>{}(url)&0x7FFFFFFFFFFFFFFFull;
  const std::string name = prefix + "-" + std::to_string(micros) + "-" + std::to_string(urlHash);
  const std::filesystem::path part = directory / (name + ".part");
  const std::filesystem::path spool = directory / (name + ".spool");

  // State shared by the callbacks and this coroutine. It is held by shared_ptr, so each callback
  // keeps it alive for as long as the request holds that callback.
  struct Sink {
    std::ofstream out;
    Sha256Stream sha;
    int64_t received = 0;
    int64_t total = -1;
    bool opened = false;
    bool tooLarge = false;
    std::filesystem::path path;
  };
  auto sink = std::make_shared<Sink>();
  sink->path = part;

  http::HttpRequest request = http::HttpRequest::get(url);
  for (const auto& [key, value] : headers.fields()) request.headers.set(key, value);
  // Lets every status come back as a response, so that the status check after send can build the
  // failure with its retry-after header.
  request.validateStatus = [](int) { return true; };
  request.responseType = http::ResponseType::stream;
  request.timeouts.send = std::chrono::seconds(30);
  request.timeouts.receive = std::chrono::seconds(30);
  request.cancelToken = cancelToken;
  // Only the total is taken from here; the received bytes are counted in onChunk.
  request.onProgress = [sink](int64_t, int64_t total) { sink->total = total; };
  // Opening waits for the first chunk, or for a 200 without a body. The growing spool hears of the
  // path only once the file exists, so a reader can open it.
  auto openPart = [sink, growing] {
    sink->out.open(sink->path, std::ios::binary | std::ios::trunc);
    if (!sink->out) throw std::runtime_error("Cannot open the spool file");
    sink->opened = true;
    if (growing) growing->opened(sink->path);
  };
  request.onChunk = [sink, onProgress, maxBytes, growing, openPart](std::string_view chunk) {
    // Tested before writing, so the file never passes the limit, while a body of exactly maxBytes
    // is accepted. The flag tells the handler below that this stop was the size limit and not a
    // broken connection.
    if (sink->received + static_cast<int64_t>(chunk.size()) > maxBytes) {
      sink->tooLarge = true;
      throw std::runtime_error("Download size limit reached");
    }
    if (!sink->opened) openPart();
    sink->received += static_cast<int64_t>(chunk.size());
    sink->sha.add(chunk);
    sink->out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The bytes must leave the stream's buffer before grew announces them, or a reader could look
    // for data not yet in the file. Without a reader the flush is spared.
    if (growing) sink->out.flush();
    if (!sink->out) throw std::runtime_error("Cannot write the spool file");
    if (growing) growing->grew(sink->received);
    if (onProgress) onProgress(sink->received, sink->total);
  };

  // Closes before removing, because Windows refuses to delete a file opened this way. A failed
  // removal is ignored so that the original error is the one reported.
  auto discardPart = [&sink, &part, &growing] {
    if (growing) growing->failed();
    if (sink->out.is_open()) sink->out.close();
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
  };

  try {
    const http::HttpResponse response = co_await client.send(request);
    // Only 200 is a full list; other success codes such as 204 or 206 fail too.
    if (response.status != 200) {
      throw providerHttpFailure(response.status,
                                "Provider returned HTTP " + std::to_string(response.status),
                                response.headers.get("retry-after"));
    }
    // An empty 200 body: the spool is an empty file.
    if (!sink->opened) openPart();
    sink->out.flush();
    sink->out.close();
    // The ".spool" name appears only after the whole body has arrived. The stream is closed first
    // because an open file can't be renamed on every platform.
    std::filesystem::rename(part, spool);
    if (growing) growing->completed();
  } catch (const http::HttpException& error) {
    discardPart();
    // Must come before the transport test, which could otherwise report the size limit as a
    // connection error.
    if (sink->tooLarge) throw PermanentSyncFailure("provider", listTooLargeMessage(maxBytes));
    if (isTransportError(error)) throw mapProviderHttpException(error);
    throw;
  } catch (...) {
    // Also takes the status failure thrown inside the try, as well as file errors.
    discardPart();
    throw;
  }
  co_return XtreamSpool{spool, sink->sha.hexDigest()};
}

XtreamClient::XtreamClient(std::string host, std::string username, std::string password,
                           std::optional<CancelToken> cancelToken, Clock& clock,
                           std::chrono::milliseconds receiveTimeout)
    : host_(std::move(host)),
      username_(std::move(username)),
      password_(std::move(password)),
      cancelToken_(std::move(cancelToken)),
      clock_(clock) {
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(30);
  // Governs the JSON calls; fetchUrlToTempFile sets its own 30 s on the request.
  options.receiveTimeout = receiveTimeout;
  options.headers = {{"User-Agent", kXtreamUserAgent}, {"Accept-Encoding", "gzip"}};
  options.maxConnectionsPerHost = 8;
  options.idleConnectionSeconds = 60;
  http_ = std::make_unique<http::HttpClient>(options);
  // The host is registered and the DNS handling installed here, before any request can go out
  // through this client.
  SourceDnsPreferences::instance().registerSourceHost(host_);
  installSourceDns(*http_);
  installSourceIpv6Fallback(*http_);
}

XtreamClient::~XtreamClient() = default;

void XtreamClient::close() { http_->close(); }

std::string XtreamClient::base() const { return withoutTrailingSlash(host_); }

std::string XtreamClient::redact(std::string_view text) const {
  return redactSourceCredentials(text, username_, password_);
}

std::string XtreamClient::apiURL(std::string_view action) const {
  return base() + "/player_api.php?username=" + http::percentEncode(username_) +
         "&password=" + http::percentEncode(password_) + "&action=" + std::string(action);
}

// Throws the same exception type as a request cancelled in flight, so callers handle one kind.
void XtreamClient::throwIfCancelled() const {
  if (cancelToken_ && cancelToken_->isCancelled())
    throw http::HttpException::cancelled(cancelToken_->reason());
}

// With 3 attempts and a panel that keeps answering 503, this sends, waits 1 s, sends, waits 2 s,
// sends, and throws the last failure. A 404 ends it after the first request.
QCoro::Task<nlohmann::json> XtreamClient::getWithRetry(std::string url, int maxRetries) {
  std::optional<SyncFailure> last;
  for (int i = 0; i < maxRetries; ++i) {
    throwIfCancelled();
    // Looked up on every pass, so a timeout recorded by another call while this one was suspended
    // also stops it before the next wait.
    if (auto hung = timedOut_.find(url); hung != timedOut_.end()) throw hung->second;
    if (i > 0) {
      // Doubles each time: 1000 ms for i = 1, 2000 ms for i = 2, 4000 ms for i = 3.
      const std::chrono::milliseconds wait(1000LL << (i - 1));
      if (cancelToken_) {
        co_await clock_.delay(wait, *cancelToken_);
      } else {
        co_await clock_.delay(wait);
      }
    }
    http::HttpRequest request = http::HttpRequest::get(url);
    request.validateStatus = [](int) { return true; };
    request.cancelToken = cancelToken_;
    try {
      const http::HttpResponse response = co_await http_->send(request);
      if (response.status == 200) co_return decodeBody(response, url);
      last = providerHttpFailure(response.status,
                                 "Provider returned HTTP " + std::to_string(response.status),
                                 response.headers.get("retry-after"));
      // Asking again won't change such an answer soon, so 429 ends the loop as well; its
      // retry-after value goes to the caller in the failure.
      if (response.status > 0 && response.status < 500) break;
    } catch (const http::HttpException& error) {
      if (error.kind() == http::HttpErrorKind::cancelled) throw;
      // Redacted before it is stored or thrown, because a transport error's text may quote the
      // address.
      last = redacted(mapProviderHttpException(error), *this);
      if (isRequestTimeout(*last)) {
        // The key is the full address, so other actions of the same panel can still be asked.
        timedOut_.insert_or_assign(url, *last);
        break;
      }
    }
  }
  // Only possible when maxRetries is 0 or less: every pass of the loop returns, throws or sets a
  // failure.
  if (!last)
    throw std::runtime_error("request failed after " + std::to_string(maxRetries) + " retries");
  throw *last;
}

// Makes a single attempt at the address without an action. With allowInactive the answer is
// returned unchecked, except that it must still be an object.
QCoro::Task<nlohmann::json> XtreamClient::authenticate(bool allowInactive) {
  const std::string url = base() + "/player_api.php?username=" + http::percentEncode(username_) +
                          "&password=" + http::percentEncode(password_);
  nlohmann::json answer = co_await getWithRetry(url, 1);
  if (!answer.is_object()) throw SyncFailure("provider", "Unexpected response from provider.");
  auto info = answer.find("user_info");
  if (allowInactive || info == answer.end() || !info->is_object()) co_return answer;
  // Checked before the status, so that wrong credentials are reported as such even if the account
  // object also has a status.
  if (loginRejected(answer)) throw PermanentSyncFailure("provider", kLoginRejected);
  if (auto status = info->find("status"); status != info->end() && !status->is_null()) {
    const std::string text =
        asciiLowered(status->is_string() ? status->get<std::string>() : status->dump());
    // Only these three words block the account. An absent, null or unfamiliar status passes, and a
    // number such as 1 becomes the text "1" and passes too.
    if (text == "disabled" || text == "banned" || text == "expired")
      throw SyncFailure("provider", "Account is " + text + " on the provider.");
  }
  co_return answer;
}

QCoro::Task<XtreamAccountInfo> XtreamClient::getAccountInfo() {
  const nlohmann::json answer = co_await authenticate();
  co_return XtreamAccountInfo::fromJson(answer);
}

QCoro::Task<nlohmann::json> XtreamClient::getListStrict(std::string action) {
  const std::string url = apiURL(action);
  nlohmann::json body = co_await getWithRetry(url, 3);
  // A panel that rejects the login answers list calls with its account object.
  if (body.is_object() && loginRejected(body))
    throw PermanentSyncFailure("provider", kLoginRejected);
  // An error page sent as text ends here as "returned a text instead of a list", so it can't be
  // mistaken for an empty list.
  if (!body.is_array())
    throw SyncFailure("provider", "Xtream endpoint \"" + action + "\" returned " +
                                      jsonKindName(body) + " instead of a list.");
  co_return body;
}

QCoro::Task<nlohmann::json> XtreamClient::getAllLiveStreams() {
  std::string action = "get_live_streams";
  co_return co_await getListStrict(std::move(action));
}

// One attempt only. An answer that is not an object becomes {}, while HTTP failures still throw.
// The id goes into the address as given, so it must already be fit for a query.
QCoro::Task<nlohmann::json> XtreamClient::getSeriesInfo(std::string seriesId) {
  const std::string url = apiURL("get_series_info") + "&series_id=" + seriesId;
  nlohmann::json body = co_await getWithRetry(url, 1);
  if (!body.is_object()) co_return nlohmann::json::object();
  co_return body;
}

QCoro::Task<nlohmann::json> XtreamClient::getSimpleDataTable(std::string streamId) {
  const std::string url = apiURL("get_simple_data_table") + "&stream_id=" + streamId;
  nlohmann::json body = co_await getWithRetry(url, 3);
  // A missing or malformed listing gives an empty list, unlike getListStrict, which throws.
  if (!body.is_object()) co_return nlohmann::json::array();
  auto listings = body.find("epg_listings");
  if (listings == body.end() || !listings->is_array()) co_return nlohmann::json::array();
  co_return *listings;
}

// Obeys only the token passed in; the client's own cancellation token is not consulted here.
QCoro::Task<XtreamSpool> XtreamClient::fetchToTempFile(
    std::string url, std::optional<CancelToken> token, SpoolProgress onProgress,
    std::filesystem::path directory, int64_t maxBytes, std::shared_ptr<GrowingSpool> growing) {
  if (auto hung = timedOut_.find(url); hung != timedOut_.end()) throw hung->second;
  std::string prefix = "xtream";
  try {
    co_return co_await fetchUrlToTempFile(url, *http_, prefix, onProgress, directory, token, {},
                                          maxBytes, std::move(growing));
  } catch (const SyncFailure& failure) {
    // The address was passed on as a copy, not moved, because it is needed here as the key. Later
    // downloads and JSON calls for it then fail without waiting.
    if (isRequestTimeout(failure)) timedOut_.insert_or_assign(url, failure);
    throw;
  }
}

}  // namespace ombrix
