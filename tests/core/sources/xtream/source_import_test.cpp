/*
 * Follows a new source from the first probe to the fields that get stored. Playlist probing and
 * validation run against a local HTTP server, and the conversion to an Xtream source runs against
 * a local panel. The preflight check takes its account lookup as an argument, so that test needs
 * no server.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/source_import.h"
#include "fixtures/test_http_server.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using test::Reply;
using test::TestHttpServer;

TEST(SourceImport, ProbeAcceptsARangedGetAfterARefusedHead) {
  TestHttpServer server;
  // Refuses HEAD and answers the other method with 206, so the probe has to fall back to a GET and
  // accept partial content as success.
  server.on("*", "/list.m3u", [](const test::RecordedRequest& r) {
    return r.method == "HEAD" ? Reply::withStatus(405) : Reply::text("#EXTM3U\n", 206);
  });
  server.on("*", "/gone.m3u", Reply::withStatus(404));
  EXPECT_NO_THROW(test::await(probeM3uSource(server.url("/list.m3u"))));
  ASSERT_EQ(server.requests("/list.m3u").size(), 2u);
  // Entry 0 is the refused HEAD and entry 1 the GET, which asks for the first 1024 bytes instead
  // of the whole playlist.
  EXPECT_EQ(server.requests("/list.m3u")[1].header("Range"), "bytes=0-1023");
  try {
    test::await(probeM3uSource(server.url("/gone.m3u")));
    // Reached when no exception came; without it a probe that accepts the 404 would pass
    // unnoticed.
    FAIL();
  } catch (const SyncFailure& f) {
    EXPECT_EQ(f.httpStatus(), 404);
    EXPECT_EQ(f.details(), "Provider returned HTTP 404");
  }
}

TEST(SourceImport, ValidationNeedsAnAbsoluteStreamUrl) {
  TestHttpServer server;
  // A long playlist that has entries but no address, so size and #EXTINF lines alone must not make
  // it valid.
  std::string noUrls = "#EXTM3U\n";
  while (noUrls.size() < 70000) noUrls += "#EXTINF:-1,Channel\n";
  server.on("GET", "/none.m3u", Reply::text(noUrls));
  server.on("GET", "/relative.m3u", Reply::text("#EXTM3U\n#EXTINF:-1,A\nlive/1.ts\n"));
  server.on("GET", "/ok.m3u", Reply::text("#EXTM3U\n#EXTINF:-1,A\nhttp://cdn.example/1.ts\n"));
  server.on("GET", "/empty.m3u", Reply::text(""));
  // Turns the outcome into a text: the error message, or an empty text when the playlist is
  // accepted.
  auto message = [&](const std::string& path) -> std::string {
    try {
      test::await(validateM3uSource(server.url(path)));
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  };
  EXPECT_EQ(message("/none.m3u"), "Invalid or empty M3U playlist");
  EXPECT_EQ(message("/relative.m3u"), "Invalid or empty M3U playlist");
  EXPECT_EQ(message("/empty.m3u"), "Empty playlist");
  EXPECT_EQ(message("/ok.m3u"), "");
}

TEST(SourceImport, PanelExportsOfActiveAccountsBecomeXtreamSources) {
  tools::XtreamPanel panel;
  const std::string url = panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus";
  const nlohmann::json fields = {{"url", url}, {"name", "Mine"}};
  const nlohmann::json prepared = test::await(prepareNewSourceImport(fields));
  // The account fields are derived from the url, whose host and query hold them, and the url
  // itself stays as entered.
  EXPECT_EQ(prepared["xtream_host"], panel.baseUrl());
  EXPECT_EQ(prepared["xtream_username"], "demo");
  EXPECT_EQ(prepared["url"], url);
  // A panel that refuses the account leaves the fields unchanged.
  const nlohmann::json wrong = {{"url", panel.baseUrl() + "/get.php?username=demo&password=x"}};
  // Comparing the whole object also shows that no xtream_ key was added.
  EXPECT_EQ(test::await(prepareNewSourceImport(wrong)), wrong);
}

TEST(SourceImport, PreflightRejectsUnusableAccounts) {
  const nlohmann::json fields = {
      {"xtream_host", "http://h"}, {"xtream_username", "u"}, {"xtream_password", "p"}};
  auto answering = [](nlohmann::json info) {
    return [info](const XtreamPlaylistConnection&) -> QCoro::Task<nlohmann::json> {
      nlohmann::json answer = {{"user_info", info}};
      co_return answer;
    };
  };
  // An accepted login is not enough when the status says expired. The flag may be a number or a
  // text, and "1" without any status passes with the fields unchanged.
  EXPECT_THROW(test::await(preflightOnboardingSource(
                   fields, answering({{"auth", 1}, {"status", "Expired"}}))),
               OnboardingSourceRejected);
  EXPECT_THROW(test::await(preflightOnboardingSource(fields, answering({{"auth", "0"}}))),
               OnboardingSourceRejected);
  EXPECT_EQ(test::await(preflightOnboardingSource(fields, answering({{"auth", "1"}}))), fields);
}

}  // namespace
}  // namespace ombrix
