/*
 * Turns failures of the HTTP client into SyncFailure values that carry an origin, a readable
 * message, the status, details and, for providers, a retry delay. mapHttpFailure holds the
 * classification; mapProviderHttpException reuses its message, status and details but fixes the
 * origin to "provider" and adds the Retry-After data. Calls to the service itself go through
 * sendServiceRequest, which throws what mapServiceHttpException builds. Details taken from an
 * exception pass through redactLogText, while redactSourceCredentials serves texts that may hold
 * the login of one particular source.
 */
#include "core/sources/provider_failure.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/text/substring.h"
#include "runtime/http/http_request.h"
#include "runtime/logging/log_redaction.h"

#include "base/text/ecma_space.h"
#include "base/text/uri_text.h"

namespace ombrix {

namespace {

// The scheme test is case-sensitive. A relative path, or an exception without a request, counts as
// the service's own call and gives the origin "server" in mapHttpFailure.
bool isProviderRequest(const http::HttpException& error) {
  const http::HttpRequest* request = error.request();
  if (!request) return false;
  const std::string& url = request->url;
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::optional<std::string> retryAfterHeaderOf(const http::HttpException& error) {
  if (!error.response()) return std::nullopt;
  return error.response()->headers.get("retry-after");
}

// Looks in a JSON object body for a non-empty text under "error", then under "message", and falls
// back to the exception's own text. A body that is not JSON makes parse throw; the empty catch
// lets the fallback run all the same.
std::optional<std::string> extractDetails(const http::HttpException& error) {
  if (error.response()) {
    try {
      const nlohmann::json body = nlohmann::json::parse(error.response()->body);
      if (body.is_object()) {
        for (const char* key : {"error", "message"}) {
          auto it = body.find(key);
          if (it != body.end() && it->is_string() && !it->get<std::string>().empty())
            return redactLogText(it->get<std::string>());
        }
      }
    } catch (const std::exception&) {
    }
  }
  // The client's own texts never hold a URL; the log redaction covers any
  // credential a server might echo into a body.
  if (std::string message = error.what(); !message.empty()) return redactLogText(message);
  return std::nullopt;
}

bool isTimeout(http::HttpErrorKind kind) {
  return kind == http::HttpErrorKind::connectionTimeout ||
         kind == http::HttpErrorKind::sendTimeout || kind == http::HttpErrorKind::receiveTimeout;
}

// libcurl codes that stand for "could not open a socket at all".
bool isSocketFailure(int curlCode) {
  return curlCode == CURLE_COULDNT_CONNECT || curlCode == CURLE_COULDNT_RESOLVE_HOST ||
         curlCode == CURLE_COULDNT_RESOLVE_PROXY || curlCode == CURLE_SEND_ERROR ||
         curlCode == CURLE_RECV_ERROR;
}

// isRequestTimeout recognises a timeout by this text alone, so a new failure must not reuse the
// wording for anything else.
const char* kTimeout = "The request timed out.";

}  // namespace

std::optional<std::chrono::seconds> parseSyncRetryAfter(const std::optional<std::string>& text,
                                                        DateTime now) {
  using std::chrono::seconds;
  if (!text) return std::nullopt;
  const std::string value(ecmaTrimView(*text));
  // A whole number of seconds, signed or not: "-5" waits 0 s, "+5" 5 s.
  const size_t sign = !value.empty() && (value[0] == '+' || value[0] == '-') ? 1 : 0;
  // The size test keeps a lone sign out of this branch: all_of is true for an empty range, and
  // stol would then throw.
  if (value.size() > sign &&
      std::all_of(value.begin() + static_cast<std::ptrdiff_t>(sign), value.end(),
                  [](unsigned char c) { return std::isdigit(c); })) {
    if (sign && value[0] == '-') return seconds(0);
    // Returns before stol could overflow on a long run of digits.
    if (value.size() - sign > 6) return seconds(10);
    return seconds(std::clamp(std::stol(value.substr(sign)), 0L, 10L));
  }
  const time_t at = curl_getdate(value.c_str(), nullptr);
  if (value.empty() || at == -1) return std::nullopt;
  const int64_t nowSeconds = now.microsecondsSinceEpoch() / 1'000'000;
  // A date 4 s ahead gives 4 s, one in the past 0 s and one an hour ahead 10 s.
  const int64_t delay = static_cast<int64_t>(at) - nowSeconds;
  return seconds(std::clamp<int64_t>(delay, 0, 10));
}

SyncFailure providerHttpFailure(int status, std::optional<std::string> details,
                                std::optional<std::string> retryAfter) {
  // Parsed before the header text is moved into the failure below.
  auto delay = parseSyncRetryAfter(retryAfter);
  return SyncFailure("provider", "Provider returned an unexpected HTTP status.", status,
                     std::move(details), delay, std::move(retryAfter));
}

bool isRequestTimeout(const SyncFailure& failure) { return failure.message() == kTimeout; }

SyncFailure mapHttpFailure(const http::HttpException& error) {
  using K = http::HttpErrorKind;
  std::optional<int> status;
  if (error.response()) status = error.response()->status;
  const std::optional<std::string> details = extractDetails(error);
  const std::string side = isProviderRequest(error) ? "provider" : "server";
  // Without a status no answer arrived, so most kinds are then blamed on the network rather than
  // on either side.
  const std::string networkOrSide = status ? side : "network";
  const K kind = error.kind();
  if (kind == K::badCertificate)
    return SyncFailure(networkOrSide, "TLS/SSL certificate validation failed.", status, details);
  if (kind == K::badResponse)
    return SyncFailure(side, "The server returned an unexpected HTTP status.", status, details);
  if (kind == K::cancelled)
    return SyncFailure("network", "The request was cancelled.", status, details);
  if (isTimeout(kind)) return SyncFailure(networkOrSide, kTimeout, status, details);

  // The details are lower-cased, so the texts searched for below must be lower-case too. The order
  // runs from specific to general: isSocketFailure also accepts the code for an unresolved host,
  // and testing it earlier would hide the host name message.
  const std::string d = toLowerAscii(details.value_or(""));
  if (hasSubstring(d, "wrong_version_number"))
    return SyncFailure("network",
                       "TLS handshake failed: the server does not speak HTTPS on this port. Try "
                       "using http:// instead of https:// in the URL.",
                       status, details);
  if (hasSubstring(d, "connection refused"))
    return SyncFailure("network", "The remote service refused the connection.", status, details);
  if (hasSubstring(d, "connection closed") || hasSubstring(d, "connection reset"))
    return SyncFailure("network",
                       "The connection was closed while receiving data. Check your network "
                       "connection and try again.",
                       status, details);
  if (hasSubstring(d, "no address associated with hostname") ||
      hasSubstring(d, "failed host lookup") || hasSubstring(d, "name or service not known") ||
      error.curlCode() == CURLE_COULDNT_RESOLVE_HOST)
    return SyncFailure("network", "The host name could not be resolved.", status, details);
  if (isSocketFailure(error.curlCode()))
    return SyncFailure("network", "A network connection could not be established.", status,
                       details);
  return SyncFailure(networkOrSide, "A connection error occurred.", status, details);
}

SyncFailure mapServiceHttpException(const http::HttpException& error) {
  std::optional<int> status;
  // A status of 0 or less counts as no answer; the message then depends on whether the client
  // timed out.
  if (error.response() && error.response()->status > 0) status = error.response()->status;
  const char* message = "The Ombrix service could not be reached.";
  if (status) {
    message = "The Ombrix service returned an unexpected HTTP status.";
  } else if (isTimeout(error.kind())) {
    message = "The Ombrix service did not answer in time.";
  }
  return SyncFailure("server", message, status, extractDetails(error));
}

// The request is taken by value and lives in the coroutine frame, while the backend is a reference
// and must outlive the task.
QCoro::Task<http::HttpResponse> sendServiceRequest(http::HttpClient& backend,
                                                   http::HttpRequest request) {
  try {
    co_return co_await backend.send(std::move(request));
  } catch (const http::HttpException& e) {
    // Rethrown as it is, so the caller still sees an HttpException of kind cancelled.
    if (e.kind() == http::HttpErrorKind::cancelled) throw;
    throw mapServiceHttpException(e);
  }
}

// The mapped message is kept word for word, so isRequestTimeout also works on this result.
SyncFailure mapProviderHttpException(const http::HttpException& error) {
  const SyncFailure mapped = mapHttpFailure(error);
  std::optional<std::string> header = retryAfterHeaderOf(error);
  auto delay = parseSyncRetryAfter(header);
  return SyncFailure("provider", mapped.message(), mapped.httpStatus(), mapped.details(), delay,
                     std::move(header));
}

std::string redactSourceCredentials(std::string_view text, std::string_view username,
                                    std::string_view password) {
  std::string out(text);
  auto replaceAll = [&out](const std::string& needle) {
    if (needle.empty()) return;
    // The search resumes 10 characters on, the length of the marker. Otherwise a secret such as
    // "E" would be found inside the marker again and the loop would not end.
    for (size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at + 10))
      out.replace(at, needle.size(), "[REDACTED]");
  };
  // The password goes first: with user name "bob" and password "bob123", replacing the user name
  // first would leave "123" in the text.
  for (std::string_view secret : {password, username}) {
    if (secret.empty()) continue;
    // A query may write a space as a plus, so "my pass" is searched for as "my%20pass", as
    // "my+pass" and as it stands.
    std::string plusForm = http::percentEncode(secret);
    for (size_t at = plusForm.find("%20"); at != std::string::npos; at = plusForm.find("%20"))
      plusForm.replace(at, 3, "+");
    // The encoded forms go before the raw one. For the secret "a%", encoded as "a%25", a raw pass
    // made first would leave "25" behind.
    replaceAll(http::percentEncode(secret));
    replaceAll(plusForm);
    replaceAll(std::string(secret));
  }
  return redactLogText(out);
}

}  // namespace ombrix
