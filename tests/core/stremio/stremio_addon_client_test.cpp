// The add-on protocol client against the local add-ons: the SDK's add-ons of
// tools/stremio-subtitle-addon and the "faulty" server beside them.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/stremio/stremio_addon_client.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// No server is needed here: the table pins how a transport address shrinks to a base, and the
// lines after it pin how a resource address is put together on that base. The builders are given
// the address with its port and query, so their expected results also show both being dropped.
TEST(StremioAddonUrls, BaseAndResourceAddresses) {
  struct Case {
    const char* transport;
    const char* base;
  };
  // A port goes away only as the default of its own scheme: 443 for https and 80 for http, so
  // https on port 80 keeps it. Query, fragment, trailing slashes and a final manifest.json are cut
  // and the host is lowered, while user info, %2F in the path and the IPv6 brackets stay as
  // written.
  const Case bases[] = {
      {"https://h:443/abc/manifest.json?k=1", "https://h/abc"},
      {"https://h/abc/manifest.json/", "https://h/abc"},
      {"https://h/abc///", "https://h/abc"},
      {"https://h/manifest.json/", "https://h"},
      {"http://u:p@H:8080/a%2Fb/manifest.json#x", "http://u:p@h:8080/a%2Fb"},
      {"http://h:80/x", "http://h/x"},
      {"https://h:80/x", "https://h:80/x"},
      {"http://[::1]:7000/manifest.json", "http://[::1]:7000"},
  };
  for (const Case& c : bases) {
    EXPECT_EQ(StremioAddonClient::baseUrlOf(c.transport), c.base) << c.transport;
  }
  const std::string t = "https://h:443/abc/manifest.json?k=1";
  // Extras share one path segment in the order search, skip, genre. The ampersand inside the
  // search text becomes %26, because a bare one separates two extras.
  EXPECT_EQ(StremioAddonClient::catalogUrl(t, "movie", "top", {"a b&c", 0, "Sci-Fi"}),
            "https://h/abc/catalog/movie/top/search=a%20b%26c&skip=0&genre=Sci-Fi.json");
  // A skip of 0 is written because it was given; a missing extra leaves no trace. With no extras
  // at all, the segment and its slash vanish too, as the next check shows.
  EXPECT_EQ(StremioAddonClient::catalogUrl(t, "movie", "top", {std::nullopt, 0, std::nullopt}),
            "https://h/abc/catalog/movie/top/skip=0.json");
  EXPECT_EQ(StremioAddonClient::catalogUrl(t, "movie", "top", {}),
            "https://h/abc/catalog/movie/top.json");
  // Colons in an id are escaped, so tt1:1:2 becomes tt1%3A1%3A2. Apostrophe, brackets and
  // exclamation mark in the check below stay, and the space there becomes %20.
  EXPECT_EQ(StremioAddonClient::streamsUrl(t, "series", "tt1:1:2"),
            "https://h/abc/stream/series/tt1%3A1%3A2.json");
  EXPECT_EQ(StremioAddonClient::metaUrl(t, "movie", "it's (x)!"),
            "https://h/abc/meta/movie/it's%20(x)!.json");
  // For subtitles an empty name, an empty hash and a size of 0 count as absent, unlike the
  // catalogue's skip of 0. The negative size in the next check is dropped as well, while 42 is
  // sent.
  EXPECT_EQ(StremioAddonClient::subtitlesUrl(t, "movie", "tt1", "", "", 0),
            "https://h/abc/subtitles/movie/tt1.json");
  EXPECT_EQ(StremioAddonClient::subtitlesUrl(t, "movie", "tt1", "a b.mkv", "ff", -5),
            "https://h/abc/subtitles/movie/tt1/filename=a%20b.mkv&videoHash=ff.json");
  EXPECT_EQ(StremioAddonClient::subtitlesUrl(t, "movie", "tt1", std::nullopt, std::nullopt, 42),
            "https://h/abc/subtitles/movie/tt1/videoSize=42.json");
}

// Members are built in the order written and destroyed in reverse, so the client goes away before
// the add-ons whose addresses it was given. A fresh set is made for each test.
class StremioAddonClientTest : public ::testing::Test {
 protected:
  test::LocalSubtitleAddons addons;
  StremioAddonClient client;
  std::string transport(const std::string& name) { return addons.base(name) + "/manifest.json"; }
  // The path is appended as it is, so it has to begin with a slash.
  std::string faulty(const std::string& path) { return addons.base("faulty") + path; }
};

TEST_F(StremioAddonClientTest, ManifestKeepsItsQueryAndResourcesDropIt) {
  test::TestHttpServer server;
  server.json("/abc/manifest.json", {{"id", "a"}, {"name", "A"}});
  // The route is written in decoded form, while the client asks for search=a%20b%26c. The reply is
  // therefore found only when the escaping comes out as the same text on the server's side.
  server.json("/abc/catalog/movie/top/search=a b&c&skip=0&genre=Sci-Fi.json",
              {{"metas", {{{"id", "tt1"}, {"type", "movie"}, {"name", "One"}}}}});
  server.json("/abc/stream/series/tt1:1:2.json", {{"streams", json::array()}});
  const std::string url = server.url("/abc/manifest.json?k=1");
  EXPECT_EQ(test::await(client.fetchManifestJson(url))["id"], "a");
  const StremioCatalogResponse page =
      test::await(client.fetchCatalog(url, "movie", "top", {"a b&c", 0, "Sci-Fi"}));
  ASSERT_EQ(page.metas.size(), 1u);
  EXPECT_EQ(page.metas[0].name, "One");
  EXPECT_TRUE(test::await(client.fetchStreams(url, "series", "tt1:1:2")).streams.empty());
  const auto requests = server.requests();
  // Exactly three requests, in call order, so the indexes below mean manifest, catalogue and
  // streams. It also shows that a resource call does not fetch the manifest again first.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].query, "k=1");
  EXPECT_EQ(requests[1].query, "");
  EXPECT_EQ(requests[2].query, "");
}

TEST_F(StremioAddonClientTest, ReadsTheSdkAddons) {
  const json manifest = test::await(client.fetchManifestJson(transport("streams")));
  EXPECT_EQ(manifest["id"], "org.ombrix.test.streams");
  // A series stream is asked for by title, season and episode joined with colons, here season 2,
  // episode 3.
  const StremioStreamResponse episode =
      test::await(client.fetchStreams(transport("streams"), "series", "tt1234567:2:3"));
  ASSERT_EQ(episode.streams.size(), 2u);
  EXPECT_TRUE(episode.streams[0].isPlayable());
  // The call hands back the raw JSON; turning it into typed fields is a separate step. The checked
  // at(0) throws on an empty video list instead of reading past its end.
  const json meta = test::await(client.fetchMeta(transport("streams"), "series", "tt1234567"));
  EXPECT_EQ(stremioMetaFromJson(meta).videos.at(0).episode, 3);
  // None of the three hints carries a value, so the plain subtitle address without an extra
  // segment is requested.
  const auto subtitles = test::await(
      client.fetchSubtitles(transport("subs"), "movie", "tt0111161", std::nullopt, "", 0));
  EXPECT_EQ(subtitles.size(), 6u);
}

TEST_F(StremioAddonClientTest, FaultsFailTheCallAsTheyShould) {
  // Turns the outcome of a call into text, so that one comparison covers both the kind of error
  // and its message. Handlers are tried in order, so FormatException comes before the general one;
  // other errors get a prefix. The parameter is generic because the fetches return different
  // result types.
  auto formatError = [](auto task) -> std::string {
    try {
      test::await(std::move(task));
    } catch (const FormatException& e) {
      return e.what();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return "no error";
  };
  // The match is on the bare message, so an error of another type with the same words would fail
  // here through its "other: " prefix.
  EXPECT_EQ(formatError(client.fetchManifestJson(faulty("/blank/manifest.json"))),
            "Manifest is missing id or name");
  // JSON served as plain text is not JSON.
  EXPECT_NE(formatError(client.fetchManifestJson(faulty("/plain/manifest.json"))), "no error");
  EXPECT_NE(formatError(client.fetchCatalog(faulty("/plain/manifest.json"), "movie", "top")),
            "no error");
  // A failure at the HTTP level reaches the caller as HttpException and is not turned into a
  // format error.
  EXPECT_THROW(test::await(client.fetchManifestJson(faulty("/missing/manifest.json"))),
               http::HttpException);
  EXPECT_THROW(test::await(client.fetchStreams(faulty("/float/manifest.json"), "movie", "tt1")),
               TypeError);
  EXPECT_THROW(test::await(client.fetchManifestJson("ftp://127.0.0.1/manifest.json")),
               FormatException);
  // A subtitle reply that is no list is no subtitles.
  EXPECT_TRUE(test::await(client.fetchSubtitles(faulty("/odd/manifest.json"), "movie", "tt1",
                                                std::nullopt, std::nullopt, std::nullopt))
                  .empty());
}

TEST_F(StremioAddonClientTest, RedirectsStayOnTheWeb) {
  test::TestHttpServer server;
  // The first address is ordinary http and is accepted; the file scheme appears only in the reply.
  // The refusal thus happens while the redirect is handled, and shows as HttpException rather than
  // the FormatException a bad transport address gives.
  server.on("GET", "/away/manifest.json", test::Reply::redirect("file:///etc/passwd"));
  EXPECT_THROW(test::await(client.fetchManifestJson(server.url("/away/manifest.json"))),
               http::HttpException);
}

TEST_F(StremioAddonClientTest, ADrippingSubtitleReplyIsCutOffAsAWhole) {
  StremioAddonLimits limits;
  limits.subtitlesReceive = 1500ms;  // every gap stays under it
  // The total is shorter than the allowed gap, so a reply that keeps trickling can only be ended
  // by the total.
  limits.subtitlesTotal = 1000ms;
  StremioAddonClient quick(nullptr, limits);
  try {
    test::await(quick.fetchSubtitles(faulty("/drip/manifest.json"), "movie", "tt1", std::nullopt,
                                     std::nullopt, std::nullopt));
    // Without this line a call that returned normally would leave the test green, since the checks
    // sit in the handler.
    ADD_FAILURE() << "no time-out";
  } catch (const http::HttpException& e) {
    // Running out of total time is reported under the same kind as a receive time-out, so a caller
    // can handle both in one branch.
    EXPECT_EQ(e.kind(), http::HttpErrorKind::receiveTimeout);
    EXPECT_STREQ(e.what(), "Subtitle request timed out");
  }
}

// An add-on answer past its limit fails as too large: by its declared
// length before any byte, while it arrives (no length, or a small
// compressed body that inflates), or by a catalogue page's items; an answer
// at its limit passes. The screens say so in words.
TEST_F(StremioAddonClientTest, AnswersPastTheirLimitsAreRefusedAsTooLarge) {
  test::TestHttpServer server;
  const std::string transport = server.url("/a/manifest.json");
  // 300 shifted left by 20 is 314,572,800 bytes, the length this reply declares.
  server.on("GET", "/a/manifest.json",
            test::Reply::bytes(test::BodySource::pattern(uint64_t{300} << 20), "application/json"));
  server.on("GET", "/a/meta/movie/tt1.json",
            test::Reply::stream(
                [](std::string& piece) {
                  // The callback refills 64 KiB and always asks to go on, so this body has no end
                  // of its own; the call finishes only because the client stops reading.
                  piece.assign(size_t{64} * 1024, ' ');
                  return true;
                },
                "application/json"));
  // 16 MiB of spaces shrink to very little under gzip, so the limit has to count the bytes after
  // inflating.
  test::Reply inflating =
      test::Reply::text(std::string(size_t{16} << 20, ' '), 200, "application/json");
  inflating.gzip = true;
  server.on("GET", "/a/stream/movie/tt1.json", inflating);
  const auto page = [](size_t items) {
    json metas = json::array();
    for (size_t i = 0; i < items; ++i) {
      metas.push_back({{"id", "tt" + std::to_string(i)}, {"type", "movie"}, {"name", "N"}});
    }
    return json{{"metas", metas}};
  };
  // One item over the page limit and, below, exactly at it: 10,001 is refused and 10,000 is read
  // in full.
  server.json("/a/catalog/movie/many.json", page(10'001));
  server.json("/a/catalog/movie/full.json", page(10'000));
  // A metadata answer of exactly its limit, and one byte more.
  const auto padded = [](size_t bytes) {
    const std::string head = R"({"meta":{"id":"tt2"},"pad":")";
    // The 2 stands for the closing quote and brace. The head has 28 characters, so a size of 1000
    // gets 970 letters of padding; a size under 30 would wrap around, as size_t has no negative
    // values.
    return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
  };
  server.on("GET", "/a/meta/movie/tt2.json",
            test::Reply::text(padded(1000), 200, "application/json"));
  server.on("GET", "/a/meta/movie/tt3.json",
            test::Reply::text(padded(1001), 200, "application/json"));

  // Another kind of exception is not caught here and fails the test, so false means that the call
  // succeeded.
  const auto tooLarge = [](auto task) {
    try {
      test::await(std::move(task));
    } catch (const StremioAnswerTooLarge&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(tooLarge(client.fetchManifestJson(transport)));
  EXPECT_TRUE(tooLarge(client.fetchMeta(transport, "movie", "tt1")));
  EXPECT_TRUE(tooLarge(client.fetchStreams(transport, "movie", "tt1")));
  EXPECT_TRUE(tooLarge(client.fetchCatalog(transport, "movie", "many")));
  EXPECT_EQ(test::await(client.fetchCatalog(transport, "movie", "full")).metas.size(), 10'000u);
  StremioAddonLimits limits;
  // Limits are fixed when a client is built, hence the second client. Its 1000 bytes let the tt2
  // answer through and refuse tt3 at 1001.
  limits.metaBytes = 1000;
  StremioAddonClient strict(nullptr, limits);
  EXPECT_EQ(test::await(strict.fetchMeta(transport, "movie", "tt2"))["meta"]["id"], "tt2");
  EXPECT_TRUE(tooLarge(strict.fetchMeta(transport, "movie", "tt3")));

  // The word given to the exception does not appear in the text shown to the user.
  EXPECT_EQ(humanizeError(StremioAnswerTooLarge("manifest"), AppLocalizations::instance()),
            "This add-on's answer is too large");
}

}  // namespace
}  // namespace ombrix
