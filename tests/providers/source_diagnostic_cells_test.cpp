/*
 * Checks how a source becomes the target of a diagnostic run and which failures deserve another
 * attempt. Two small builders supply sources and credentials, and tables pass them to
 * buildSourceDiagnosticTarget and exceptions to isRetriableDiagnosticFailure. These are plain
 * function calls, with neither a container nor a backend.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "providers/source_diagnostic_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {
namespace {

// The url may stay empty because an Xtream source takes its address from the credentials.
Source source(SourceKind kind, std::string url = {}) {
  Source s;
  s.id = "s1";
  s.name = "Living room";
  s.sourceType = kind;
  s.url = std::move(url);
  return s;
}

XtreamCredentials credentials(std::string host) {
  XtreamCredentials c;
  c.host = std::move(host);
  // The space and the ampersand are there to test the encoding: they must come out as + and %26. A
  // bare & would end the password and begin another parameter.
  c.username = "ada lovelace";
  c.password = "p&ss";
  return c;
}

TEST(SourceDiagnosticTarget, ProviderAddressOfEachKindOfSource) {
  // The slash at the end of a host is not doubled, and a path prefix such as /iptv stays in front
  // of player_api.php. A get.php playlist keeps its own address and also yields an account
  // address: the same host, username and password with player_api.php, without the type. A plain
  // playlist has no account address.
  const struct {
    const char* what;
    Source source;
    std::optional<XtreamCredentials> credentials;
    std::string uri;
    std::optional<std::string> accountUri;
  } cases[] = {
      {"xtream host with a trailing slash",
       source(SourceKind::xtream),
       credentials("http://panel.example:8080/"),
       "http://panel.example:8080/player_api.php?username=ada+lovelace&password=p%26ss",
       {}},
      {"xtream host with a path prefix",
       source(SourceKind::xtream),
       credentials("https://panel.example/iptv/"),
       "https://panel.example/iptv/player_api.php?username=ada+lovelace&password=p%26ss",
       {}},
      {"playlist export of a panel",
       source(SourceKind::m3u,
              "http://panel.example:8080/get.php?username=u&password=p&type=m3u_plus"),
       {},
       "http://panel.example:8080/get.php?username=u&password=p&type=m3u_plus",
       "http://panel.example:8080/player_api.php?username=u&password=p"},
      {"plain playlist",
       source(SourceKind::m3u, "https://cdn.example/list.m3u"),
       {},
       "https://cdn.example/list.m3u",
       {}},
  };
  for (const auto& c : cases) {
    const SourceDiagnosticTarget target =
        buildSourceDiagnosticTarget(c.source, SourceStats{}, 0, std::nullopt, c.credentials);
    EXPECT_EQ(target.uri, c.uri) << c.what;
    EXPECT_EQ(target.accountUri, c.accountUri) << c.what;
    EXPECT_EQ(target.sourceType, c.source.isXtream() ? "xtream" : "m3u") << c.what;
  }

  // The second address has a scheme but an empty host, so both parts are required. The third shows
  // that the host in the credentials is held to the same rule.
  for (const auto& [what, src, creds] :
       {std::tuple{"no scheme", source(SourceKind::m3u, "panel.example/list.m3u"),
                   std::optional<XtreamCredentials>()},
        std::tuple{"no host", source(SourceKind::m3u, "file:///list.m3u"),
                   std::optional<XtreamCredentials>()},
        std::tuple{"xtream host without scheme", source(SourceKind::xtream),
                   std::optional(credentials("panel.example:8080"))}}) {
    try {
      buildSourceDiagnosticTarget(src, SourceStats{}, 0, std::nullopt, creds);
      // Reached when nothing was thrown. An exception of another type passes the catch and fails
      // the test as well.
      ADD_FAILURE() << what;
    } catch (const FormatException& e) {
      // The text is the same for each case and repeats nothing of the address.
      EXPECT_STREQ(e.what(), "Invalid source URL") << what;
    }
  }
}

TEST(SourceDiagnosticTarget, LocalDataComesFromTheCounts) {
  SourceStats stats;
  // The counts all differ, so two swapped fields would show.
  stats.movieCount = 3;
  stats.seriesCount = 2;
  stats.liveCount = 1;
  stats.providerMovieCount = 4;
  const DateTime synced = DateTime::utc(2025, 5, 1);
  const SourceDiagnosticTarget target = buildSourceDiagnosticTarget(
      source(SourceKind::m3u, "https://cdn.example/list.m3u"), stats, 42, synced, std::nullopt);
  EXPECT_EQ(target.catalogue.movies, 3);
  EXPECT_EQ(target.catalogue.series, 2);
  EXPECT_EQ(target.catalogue.live, 1);
  EXPECT_EQ(target.catalogue.providerMovies, 4);
  // The provider's series count was never set and must stay absent, not turn into 0.
  EXPECT_FALSE(target.catalogue.providerSeries);
  EXPECT_EQ(target.catalogue.epgPrograms, 42);
  EXPECT_EQ(target.catalogue.lastSyncedAt, synced);
}

TEST(SourceDiagnosticTarget, OnlyFailuresThatMayHealAreTriedAgain) {
  // For a bad response the status decides: 503 may pass with time, 403 will not.
  http::HttpResponse unavailable;
  unavailable.status = 503;
  http::HttpResponse forbidden;
  forbidden.status = 403;
  // Exception pointers let one table hold unrelated types. The same judgement must hold for
  // HttpException and ApiError: connection trouble, time-outs, 502 and 503 are retried, while a
  // 403 is not. A source that is missing or has an invalid address would fail the same way again.
  const struct {
    const char* what;
    std::exception_ptr error;
    bool retriable;
  } cases[] = {
      {"no connection",
       std::make_exception_ptr(http::HttpException(http::HttpErrorKind::connectionError, "x")),
       true},
      {"time-out",
       std::make_exception_ptr(http::HttpException(http::HttpErrorKind::receiveTimeout, "x")),
       true},
      {"503",
       std::make_exception_ptr(
           http::HttpException(http::HttpErrorKind::badResponse, "x", unavailable)),
       true},
      {"403",
       std::make_exception_ptr(
           http::HttpException(http::HttpErrorKind::badResponse, "x", forbidden)),
       false},
      {"api 403",
       std::make_exception_ptr(
           ApiError(ApiErrorKind::client, 403, std::nullopt, std::nullopt, std::nullopt)),
       false},
      {"api network",
       std::make_exception_ptr(
           ApiError(ApiErrorKind::network, std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
       true},
      {"api 502",
       std::make_exception_ptr(
           ApiError(ApiErrorKind::server, 502, std::nullopt, std::nullopt, std::nullopt)),
       true},
      {"source not found", std::make_exception_ptr(StateError("Source not found")), false},
      {"invalid source url", std::make_exception_ptr(FormatException("Invalid source URL")), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isRetriableDiagnosticFailure(c.error), c.retriable) << c.what;
}

}  // namespace
}  // namespace ombrix
