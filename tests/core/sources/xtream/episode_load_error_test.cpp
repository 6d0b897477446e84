// Episode loading failures: the kind of each provider answer, the wait a
// rate-limited provider asks for, and the sentence each kind shows.
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/sources/xtream/episode_load_error.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

using http::HttpErrorKind;
using http::HttpException;
using http::HttpResponse;
using std::chrono::seconds;

// Builds the exception a request would raise. Without a status there is no response at all, as
// when a connection fails, and a retryAfter given then has no effect.
HttpException failure(HttpErrorKind kind, std::optional<int> status = std::nullopt,
                      std::optional<std::string> retryAfter = std::nullopt) {
  std::optional<HttpResponse> response;
  if (status) {
    response.emplace();
    response->status = *status;
    if (retryAfter) response->headers.set("Retry-After", *retryAfter);
  }
  return HttpException(kind, "failed", response);
}

// The order of the checks matters where several could apply. Status 520 is recognised before the
// general server range, and a timeout is recognised before status 429.
TEST(EpisodeLoadError, KindsFollowTheClassificationWithStatus520First) {
  FakeClock clock(DateTime::utc(2026, 1, 1));
  struct Case {
    HttpException failure;
    EpisodeLoadErrorKind kind;
    // Empty means that the error must carry no wait, which is different from a wait of zero
    // seconds.
    std::optional<seconds> wait;
  };
  // A wait is expected for status 429 in a bad response, and then just when the header can be
  // read. The 520 and 503 rows send a header on purpose to show that it is dropped. Cancelled
  // requests and bad certificates have no kind of their own and fall under invalidResponse.
  const std::vector<Case> cases = {
      {failure(HttpErrorKind::badResponse, 520, "30"), EpisodeLoadErrorKind::provider520, {}},
      {failure(HttpErrorKind::badResponse, 429, "120"), EpisodeLoadErrorKind::rateLimited,
       seconds(120)},
      {failure(HttpErrorKind::badResponse, 429), EpisodeLoadErrorKind::rateLimited, {}},
      {failure(HttpErrorKind::badResponse, 429, "-5"), EpisodeLoadErrorKind::rateLimited, {}},
      {failure(HttpErrorKind::badResponse, 429, "  30 "), EpisodeLoadErrorKind::rateLimited,
       seconds(30)},
      {failure(HttpErrorKind::badResponse, 429, "soon"), EpisodeLoadErrorKind::rateLimited, {}},
      // A timed-out answer ignores its header.
      {failure(HttpErrorKind::receiveTimeout, 429, "120"), EpisodeLoadErrorKind::timeout, {}},
      {failure(HttpErrorKind::connectionTimeout), EpisodeLoadErrorKind::timeout, {}},
      {failure(HttpErrorKind::connectionError), EpisodeLoadErrorKind::network, {}},
      {failure(HttpErrorKind::cancelled), EpisodeLoadErrorKind::invalidResponse, {}},
      {failure(HttpErrorKind::badCertificate), EpisodeLoadErrorKind::invalidResponse, {}},
      {failure(HttpErrorKind::badResponse, 401), EpisodeLoadErrorKind::unauthorized, {}},
      {failure(HttpErrorKind::badResponse, 403), EpisodeLoadErrorKind::unauthorized, {}},
      {failure(HttpErrorKind::badResponse, 404), EpisodeLoadErrorKind::rejected, {}},
      {failure(HttpErrorKind::badResponse, 503, "60"), EpisodeLoadErrorKind::server, {}},
      {failure(HttpErrorKind::badResponse, 500), EpisodeLoadErrorKind::server, {}},
  };
  for (const Case& c : cases) {
    // The clock gives the moment against which a date in the header is measured; the rows here use
    // plain seconds, so its value does not affect them.
    const EpisodeLoadError e = EpisodeLoadError::fromHttpException(c.failure, &clock);
    // The rows have no names, so the error's own text identifies a failing one.
    SCOPED_TRACE(e.what());
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.retryAfter(), c.wait);
  }
}

TEST(EpisodeLoadError, RetryAfterReadsSecondsAndTheThreeHttpDateForms) {
  // The dates below are measured from this midnight, so 00:10:00 on the same day gives 600
  // seconds. The weekday matters because the date forms spell it out.
  const DateTime now = DateTime::utc(2026, 1, 1);  // a Thursday
  struct Case {
    std::optional<std::string> text;
    std::optional<seconds> wait;
  };
  // Plain seconds may have a plus sign but no minus and no trailing letters. The largest 64-bit
  // value is still accepted; a longer number gives no wait. A date already past gives zero,
  // meaning retry now, while an impossible one such as 32 January gives none. 3 January is two
  // days ahead and is returned in full as 172800 seconds.
  const std::vector<Case> cases = {
      {std::nullopt, {}},
      {"", {}},
      {"0", seconds(0)},
      {"+7", seconds(7)},
      {"-5", {}},
      {"12abc", {}},
      {"perhaps later", {}},
      // Too large for 64-bit seconds: no wait rather than an overflow.
      {"99999999999999999999999", {}},
      {"9223372036854775807", seconds(9223372036854775807LL)},
      {"Thu, 01 Jan 2026 00:10:00 GMT", seconds(600)},
      {"Thursday, 01-Jan-26 00:10:00 GMT", seconds(600)},
      {"Thu Jan  1 00:10:00 2026", seconds(600)},
      {"Wed, 31 Dec 2025 23:00:00 GMT", seconds(0)},
      // No upper bound.
      {"Sat, 03 Jan 2026 00:00:00 GMT", seconds(2 * 24 * 3600)},
      {"Thu, 32 Jan 2026 00:10:00 GMT", {}},
  };
  for (const Case& c : cases) {
    // A missing header and an empty one are separate rows, so the missing one gets a visible name
    // in the trace.
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(EpisodeLoadError::parseRetryAfter(c.text, now), c.wait);
  }
}

TEST(EpisodeLoadError, EachKindShowsItsOwnSentence) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // The expected texts come from the same localization object that message() receives, so this
  // table checks which sentence is chosen and not its wording.
  const std::vector<std::pair<EpisodeLoadErrorKind, QString>> cases = {
      {EpisodeLoadErrorKind::network, l10n.episodesSourceUnreachable()},
      {EpisodeLoadErrorKind::timeout, l10n.episodesSourceTimeout()},
      {EpisodeLoadErrorKind::unauthorized, l10n.syncErrUnauthorizedHint()},
      {EpisodeLoadErrorKind::rateLimited, l10n.syncErrRateLimitedHint()},
      {EpisodeLoadErrorKind::rejected, l10n.syncErrBlockedHint()},
      {EpisodeLoadErrorKind::provider520, l10n.sourceHttp520()},
      {EpisodeLoadErrorKind::server, l10n.episodesSourceServerError()},
      {EpisodeLoadErrorKind::invalidResponse, l10n.syncErrParseHint()},
      {EpisodeLoadErrorKind::missingConfiguration, l10n.episodesSourceMissingConfiguration()},
  };
  for (const auto& [kind, text] : cases) EXPECT_EQ(EpisodeLoadError(kind).message(l10n), text);
  // One sentence is also compared literally, which ties this check to the English texts being
  // active.
  EXPECT_EQ(EpisodeLoadError(EpisodeLoadErrorKind::provider520).message(l10n),
            "The source returned error 520. Contact your provider and try again later.");
}

}  // namespace
}  // namespace ombrix
