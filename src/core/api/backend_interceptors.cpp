/*
 * Holds the small stages the backend client puts around a request: they set headers and time
 * limits on the way out, read the server's date on the way back, and repeat a failed read once. A
 * stage that returns nullopt or Flow::next lets the exchange go on, whereas a response returned
 * from onError takes the place of the failure. What must be remembered for one request, such as
 * that it was retried, travels in its extras. The date receiver and the version text are shared by
 * the whole process.
 */
#include "core/api/backend_interceptors.h"

#include "core/api/backend_client.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QLocale>

#include "runtime/platform/app_info.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

using http::HttpErrorKind;
using http::HttpException;
using http::HttpRequest;
using http::HttpResponse;

bool isBackendRequest(const HttpRequest& request) { return !http::isAbsoluteUrl(request.url); }

// ---- server date

namespace {
// Created on first use, so a receiver can be set before any interceptor exists.
ServerDateInterceptor::Sink& serverDateSink() {
  static ServerDateInterceptor::Sink sink;
  return sink;
}
}  // namespace

void ServerDateInterceptor::setSink(Sink sink) { serverDateSink() = std::move(sink); }

// Tries the three patterns in turn and then applies one set of range checks to whichever matched.
std::optional<DateTime> parseHttpDate(std::string_view text) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Returns 1 to 12, or 0 for an unknown name; the comparison is case-sensitive.
  auto month = [](const char* name) -> int {
    for (int i = 0; i < 12; ++i) {
      if (std::string_view(name) == kMonths[i]) return i + 1;
    }
    return 0;
  };
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  char weekday[16] = {}, mon[4] = {}, zone[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  bool read = false;
  // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
  // The three date forms end alike; each is read by its own pattern.
  if (std::sscanf(s.c_str(), "%15[A-Za-z], %2d %3s %4d %2d:%2d:%2d %3s%n", weekday, &day, mon,
                  &year, &hour, &minute, &second, zone, &used) == 8 &&
      std::string_view(zone) == "GMT") {  // NOLINT(bugprone-branch-clone)
    read = true;
  } else if (std::sscanf(s.c_str(), "%15[A-Za-z], %2d-%3[A-Za-z]-%2d %2d:%2d:%2d %3s%n", weekday,
                         &day, mon, &year, &hour, &minute, &second, zone, &used) == 8 &&
             std::string_view(zone) == "GMT") {
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT" (two-digit years: 1970-2069).
    year += year < 70 ? 2000 : 1900;
    read = true;
  } else if (std::sscanf(s.c_str(), "%3s %3s %d %2d:%2d:%2d %4d%n", weekday, mon, &day, &hour,
                         &minute, &second, &year, &used) == 7) {
    // asctime: "Sun Nov  6 08:49:37 1994".
    read = true;
  }
  // %n stores how many characters were read and does not count towards sscanf's result. It must
  // equal the whole length: the 29 characters of "Sun, 06 Nov 1994 08:49:37 GMT" pass, and the
  // same text with anything after it is refused.
  if (!read || static_cast<size_t>(used) != s.size()) return std::nullopt;
  const int m = month(mon);
  if (m == 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // A leap second is accepted and pulled back by one: 23:59:60 becomes 23:59:59.
  return DateTime::utc(year, m, day, hour, minute, std::min(second, 59));
}

QCoro::Task<http::HttpInterceptor::Flow> ServerDateInterceptor::onResponse(
    const HttpRequest& request, HttpResponse& response) {
  if (!isBackendRequest(request)) co_return Flow::next;
  const auto date = response.headers.get("date");
  if (!date || !serverDateSink()) co_return Flow::next;
  const std::optional<DateTime> parsed = parseHttpDate(*date);
  if (!parsed) co_return Flow::next;
  // A receiver that throws must not cost the caller a good response, so its exception ends here.
  try {
    serverDateSink()(*parsed);
  } catch (...) {
  }
  co_return Flow::next;
}

// ---- time limits

QCoro::Task<std::optional<HttpResponse>> TimeoutInterceptor::onRequest(HttpRequest& request) {
  if (request.extraFlag(kExtraUseLongReceive)) {
    constexpr http::Millis kDefault{30'000};
    constexpr http::Millis kLong = ApiTimeouts::kLongRunning;
    // A limit of exactly 30 s counts as the default, even if the request set it itself. With
    // receive at 45'000 and send at 30'000, receive stays and send becomes 600'000.
    if (!request.timeouts.receive || *request.timeouts.receive == kDefault) {
      request.timeouts.receive = kLong;
    }
    if (!request.timeouts.send || *request.timeouts.send == kDefault) request.timeouts.send = kLong;
  }
  co_return std::nullopt;
}

// ---- language

AcceptLanguageInterceptor::AcceptLanguageInterceptor(std::function<std::string()> localeName)
    : localeName_(std::move(localeName)) {
  if (!localeName_) localeName_ = [] { return QLocale::system().name().toStdString(); };
}

std::string AcceptLanguageInterceptor::languageCode(const std::string& localeName) {
  // "pt_BR" is cut at the underscore to "pt" and "C.UTF-8" at the dot to "C"; a name without a
  // separator is kept whole.
  std::string code = localeName.substr(0, localeName.find_first_of("_-.@"));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The next three are withdrawn ISO 639 codes that some systems still report, turned into the
  // current ones.
  if (code == "iw") return "he";
  if (code == "in") return "id";
  if (code == "ji") return "yi";
  // The C and POSIX locales name no language, so English stands in.
  if (code == "c" || code == "posix") return "en";
  return code;
}

QCoro::Task<std::optional<HttpResponse>> AcceptLanguageInterceptor::onRequest(
    HttpRequest& request) {
  // The locale is asked for on every request, so a changed answer takes effect without a new
  // client.
  const std::string code = languageCode(localeName_());
  if (!code.empty()) request.headers.set("Accept-Language", code);
  co_return std::nullopt;
}

// ---- application version

const std::string& AppVersionInterceptor::versionText() {
  static const std::string text = [] {
    try {
      const std::string version = AppInfo::version().toStdString();
      const std::string build = AppInfo::buildNumber().trimmed().toStdString();
      return build.empty() ? version : version + "+" + build;
    } catch (...) {
      // A failure is remembered as well: the text stays empty for the life of the process, and
      // onRequest then leaves the header out.
      return std::string();
    }
  }();
  return text;
}

QCoro::Task<std::optional<HttpResponse>> AppVersionInterceptor::onRequest(HttpRequest& request) {
  if (!versionText().empty()) request.headers.set("X-App-Version", versionText());
  co_return std::nullopt;
}

// ---- lifecycle counter

NetworkErrorInterceptor::NetworkErrorInterceptor() { (void)AppLifecycleTracker::instance(); }

QCoro::Task<std::optional<HttpResponse>> NetworkErrorInterceptor::onRequest(HttpRequest& request) {
  request.extras[kExtraLifecycleVersion] = AppLifecycleTracker::instance().appLifecycleVersion();
  co_return std::nullopt;
}

// ---- retry

RetryInterceptor::RetryInterceptor(http::HttpClient& client, Clock& clock)
    : client_(client), clock_(clock) {}

QCoro::Task<std::optional<HttpResponse>> RetryInterceptor::onError(const HttpRequest& request,
                                                                   HttpException& error) {
  const auto kind = error.kind();
  const bool network = kind == HttpErrorKind::connectionError ||
                       kind == HttpErrorKind::connectionTimeout ||
                       kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::sendTimeout;
  std::string method = request.method;
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Only reads are repeated. After a timeout it is unknown whether the server has already acted,
  // and repeating a POST could do its work twice.
  const bool idempotent = method == "GET" || method == "HEAD" || method == "OPTIONS";
  if (!network || !idempotent || request.extraFlag(kExtraRetried)) co_return std::nullopt;
  HttpRequest again = request;
  // The mark sits on the copy, so when the second try fails on its way through this stage it is
  // not sent a third time.
  again.extras[kExtraRetried] = true;
  co_await clock_.delay(http::Millis(200));
  // Tested after the wait, because the client can end during those 200 ms.
  if (clientGone_) co_return std::nullopt;
  try {
    HttpResponse response = co_await client_.send(std::move(again));
    co_return response;
  } catch (...) {
    co_return std::nullopt;  // the first failure goes on
  }
}

}  // namespace ombrix
