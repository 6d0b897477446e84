/*
 * Checks how a failed HTTP request becomes an API error and then a sentence for the user. The
 * failure() helper builds the exceptions, fromHttpException() sorts them by failure type and
 * status, and humanizeError() picks the text. The tables fix which parts survive on the way: the
 * status, the server's own message and the retry delay are each kept only for certain kinds.
 * Date-based retry delays are measured against a fake clock.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

using http::HttpErrorKind;
using http::HttpException;
using http::HttpResponse;

// Without a status there is no response at all, as when the server was never reached; body and
// retryAfter are then ignored.
HttpException failure(HttpErrorKind kind, std::optional<int> status = std::nullopt,
                      std::string body = "", std::optional<std::string> retryAfter = std::nullopt) {
  std::optional<HttpResponse> response;
  if (status) {
    response.emplace();
    response->status = *status;
    response->body = std::move(body);
    if (retryAfter) response->headers.set("Retry-After", *retryAfter);
  }
  return HttpException(kind, "failed", response);
}

// A timeout or a cancellation decides the kind by itself, even when a 200 response came along.
// Otherwise the status decides: 401 and 403 are auth, 429 rateLimited, 503 maintenance, 500 and
// 502 server, 404 and 422 client, and 304 stays unknown. The delay is read for 429 and 503 but not
// for 500, although that row sends one. The server's message is dropped for the timeout and for
// 304, and a body such as [1] has none to offer.
TEST(ApiError, KindsFollowFailureTypeAndStatus) {
  struct Case {
    HttpException failure;
    ApiErrorKind kind;
    std::optional<int> status;
    std::optional<std::string> message;
    std::optional<int> retryAfter;
  };
  const std::string err = R"({"error":"nope"})";
  const std::vector<Case> cases = {
      {failure(HttpErrorKind::connectionTimeout), ApiErrorKind::timeout, {}, {}, {}},
      {failure(HttpErrorKind::receiveTimeout, 200, err), ApiErrorKind::timeout, 200, {}, {}},
      {failure(HttpErrorKind::cancelled), ApiErrorKind::cancelled, {}, {}, {}},
      {failure(HttpErrorKind::connectionError), ApiErrorKind::network, {}, {}, {}},
      {failure(HttpErrorKind::badCertificate), ApiErrorKind::unknown, {}, {}, {}},
      {failure(HttpErrorKind::badResponse, 401, err), ApiErrorKind::auth, 401, "nope", {}},
      {failure(HttpErrorKind::badResponse, 403), ApiErrorKind::auth, 403, {}, {}},
      {failure(HttpErrorKind::badResponse, 429, err, "120"), ApiErrorKind::rateLimited, 429, "nope",
       120},
      {failure(HttpErrorKind::badResponse, 503, "", "-5"), ApiErrorKind::maintenance, 503, {}, -5},
      {failure(HttpErrorKind::badResponse, 500, err, "9"), ApiErrorKind::server, 500, "nope", {}},
      {failure(HttpErrorKind::badResponse, 502), ApiErrorKind::server, 502, {}, {}},
      {failure(HttpErrorKind::badResponse, 304, err), ApiErrorKind::unknown, 304, {}, {}},
      {failure(HttpErrorKind::badResponse, 404, err), ApiErrorKind::client, 404, "nope", {}},
      {failure(HttpErrorKind::unknown, 422, "[1]"), ApiErrorKind::client, 422, {}, {}},
  };
  for (const auto& c : cases) {
    const ApiError e = ApiError::fromHttpException(c.failure);
    // The error's own text names the failing row.
    SCOPED_TRACE(e.toString());
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.status(), c.status);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.retryAfter(), c.retryAfter);
  }
}

TEST(ApiError, TextFormAndRetryability) {
  const ApiError e = ApiError::fromHttpException(
      failure(HttpErrorKind::badResponse, 429, R"({"error":"slow down"})", "3"));
  // The status, message and delay appear in the text even when they are missing, then as null.
  EXPECT_EQ(e.toString(),
            "ApiError(kind: ApiErrorKind.rateLimited, status: 429, msg: slow down, retryAfter: 3)");
  // Repeating can help after a rate limit, but not after a cancelled request or a rejected one
  // such as 400.
  EXPECT_TRUE(e.isRetryable());
  EXPECT_FALSE(ApiError::fromHttpException(failure(HttpErrorKind::cancelled)).isRetryable());
  EXPECT_FALSE(ApiError::fromHttpException(failure(HttpErrorKind::badResponse, 400)).isRetryable());
  EXPECT_EQ(ApiError::fromHttpException(failure(HttpErrorKind::connectionError)).toString(),
            "ApiError(kind: ApiErrorKind.network, status: null, msg: null, retryAfter: null)");
}

TEST(ApiError, RetryAfterReadsSecondsOrBoundedDates) {
  // The clock stands still at noon UTC, so the delays computed from dates are exact.
  FakeClock clock(DateTime::utc(2026, 5, 1, 12));
  EXPECT_EQ(parseRetryAfter("120", clock), 120);
  // Plain seconds are trimmed of spaces and otherwise taken as they are, even when negative; only
  // dates are bounded.
  EXPECT_EQ(parseRetryAfter(" -5 ", clock), -5);
  // Two hours ahead would be 7200 seconds, but a date counts for one hour at most.
  EXPECT_EQ(parseRetryAfter("2026-05-01T14:00:00Z", clock), 3600);
  // 30.9 seconds ahead is cut to whole seconds, not rounded up.
  EXPECT_EQ(parseRetryAfter("2026-05-01T12:00:30.900Z", clock), 30);
  // A date in the past gives zero, not a negative delay.
  EXPECT_EQ(parseRetryAfter("2026-05-01T11:00:00Z", clock), 0);
  EXPECT_EQ(parseRetryAfter("soon", clock), std::nullopt);
  EXPECT_EQ(parseRetryAfter(std::nullopt, clock), std::nullopt);
}

TEST(HumanizeError, ShowsTheSentenceOfEachKind) {
  const auto& l10n = AppLocalizations::instance();
  auto text = [&](HttpException e) { return humanizeError(e, l10n).toStdString(); };
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 401)),
            "Your session has expired. Please sign in again.");
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 403)),
            "Your session has expired. Please sign in again.");
  // For a client error the server's own message is shown in place of the general sentence.
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 404, R"({"error":"Profile not found"})")),
            "Profile not found");
  const std::string rejected =
      "The server rejected the request. Please check the input and try again.";
  // The server's message is shown only below 200 characters: 200 falls back to the general
  // sentence, 199 still passes unchanged.
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 404,
                         nlohmann::json{{"error", std::string(200, 'x')}}.dump())),
            rejected);
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 404,
                         nlohmann::json{{"error", std::string(199, 'x')}}.dump())),
            std::string(199, 'x'));
  // An empty message counts as none, and so does a body that isn't JSON.
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 400, R"({"error":""})")), rejected);
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 400, "<html>")), rejected);
  EXPECT_EQ(text(failure(HttpErrorKind::badResponse, 503)),
            "Ombrix is briefly under maintenance. Try again in a few minutes.");
  EXPECT_EQ(text(failure(HttpErrorKind::connectionError)),
            "You appear to be offline. Check your connection and try again.");
  // A cancelled request gives an empty text, with or without a reason, so a caller can tell that
  // there is nothing to show.
  EXPECT_EQ(text(failure(HttpErrorKind::cancelled)), "");
  EXPECT_EQ(text(HttpException::cancelled("account_changed")), "");
}

TEST(HumanizeError, PlainExceptionsShowTheirMessageOthersTheGenericHint) {
  const auto& l10n = AppLocalizations::instance();
  const std::string generic =
      "Something didn't work. Please try again. If it keeps failing, please report it.";
  EXPECT_EQ(humanizeError(std::make_exception_ptr(std::runtime_error("No profile selected")), l10n)
                .toStdString(),
            "No profile selected");
  // A leading "Exception: " is cut off before the message is shown.
  EXPECT_EQ(humanizeError(std::make_exception_ptr(std::runtime_error("Exception: Bad input")), l10n)
                .toStdString(),
            "Bad input");
  // These types describe programming or data faults, so their text is withheld from the user.
  EXPECT_EQ(humanizeError(std::make_exception_ptr(FormatException("x")), l10n).toStdString(),
            generic);
  EXPECT_EQ(humanizeError(std::make_exception_ptr(TypeError("x")), l10n).toStdString(), generic);
  // Anything can be thrown in C++; a value that is no exception object must still give a sentence.
  EXPECT_EQ(humanizeError(std::make_exception_ptr(42), l10n).toStdString(), generic);
}

}  // namespace
}  // namespace ombrix
