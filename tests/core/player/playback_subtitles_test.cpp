/*
 * Checks how add-on subtitles are found for the item being played. The item is first resolved to a
 * type and id that add-ons understand, then the add-ons are asked, and their answers are filtered
 * and merged. The resolver takes its identity and IMDb lookups as functions, so the tests can pass
 * fixed answers, or a lookup that records a failure when called. The collecting tests talk to
 * add-ons on local HTTP servers and check which requests arrived there.
 */
#include <gtest/gtest.h>

#include "core/player/playback_subtitles.h"
#include "core/stremio/stremio_addon_client.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Lookups that must not be reached, and ones that answer fixed values.
IdentityLookup noIdentity() {
  return [](const std::string&, const std::optional<std::string>&) -> QCoro::Task<json> {
    // ADD_FAILURE and not FAIL, because FAIL contains a plain return statement, which a coroutine
    // may not have.
    ADD_FAILURE() << "identity lookup called";
    co_return json::object();
  };
}
IdentityLookup identity(const json& value) {
  // The captured value lives in the lambda object, not in the coroutine's frame, so the lookup has
  // to outlive the task it returns.
  return [value](const std::string&, const std::optional<std::string>&) -> QCoro::Task<json> {
    co_return value;
  };
}
ImdbLookup imdb(const std::string& id) {
  return [id](int64_t, const std::string&) -> QCoro::Task<std::string> { co_return id; };
}

std::optional<StremioSubtitleRequest> resolve(const PlaybackSubtitleRequest& request,
                                              const IdentityLookup& identityLookup,
                                              const ImdbLookup& imdbLookup) {
  // Waiting here for the result also keeps the temporary lookups, passed by reference, alive while
  // the coroutine runs.
  return test::await(resolvePlaybackSubtitleRequest(request, identityLookup, imdbLookup));
}

// The channel id alone is enough here. Its prefix is cut off, and an id followed by season and
// episode gives a series, while a bare one gives a movie.
TEST(PlaybackSubtitleRequest, ImdbFormsResolveWithoutLookups) {
  PlaybackSubtitleRequest episode;
  episode.channelId = "stremio:ep:tt0944947:1:3";
  // The IMDb stub does not fail when called, but its answer would turn up as the id, so the id
  // check covers it.
  auto r = resolve(episode, noIdentity(), imdb("unused"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, "series");
  EXPECT_EQ(r->id, "tt0944947:1:3");

  PlaybackSubtitleRequest film;
  film.channelId = "imdb:tt0111161";
  film.filename = "film.mkv";
  r = resolve(film, noIdentity(), imdb("unused"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r,
            (StremioSubtitleRequest{"movie", "tt0111161", "film.mkv", std::nullopt, std::nullopt}));
}

// A local id takes two steps: the identity lookup supplies a tmdb_id, and the second lookup turns
// that into the IMDb id used in the request.
TEST(PlaybackSubtitleRequest, IdentityAndImdbLookups) {
  PlaybackSubtitleRequest item;
  item.channelId = "local-42";
  auto r =
      resolve(item, identity({{"tmdb_id", 603}, {"content_type", "movie"}}), imdb("tt0133093"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "tt0133093");
  EXPECT_EQ(r->type, "movie");

  PlaybackSubtitleRequest episodeNoNumber;
  episodeNoNumber.channelId = "local-7";
  episodeNoNumber.episodeId = "ep-1";
  episodeNoNumber.seasonNumber = 1;
  // An episode needs both numbers. With only the season set there is no request, although both
  // lookups answer; adding the episode number is enough to get one.
  EXPECT_FALSE(resolve(episodeNoNumber, identity({{"tmdb_id", 1399}}), imdb("tt0944947")));
  episodeNoNumber.episodeNumber = 2;
  ASSERT_TRUE(resolve(episodeNoNumber, identity({{"tmdb_id", 1399}}), imdb("tt0944947")));

  // Three answers that lead to no request: live content, an empty IMDb id, and a tmdb_id given as
  // a string.
  EXPECT_FALSE(resolve(item, identity({{"tmdb_id", 1}, {"content_type", "live"}}), imdb("tt1")));
  EXPECT_FALSE(resolve(item, identity({{"tmdb_id", 603}, {"content_type", "movie"}}), imdb("")));
  EXPECT_FALSE(resolve(item, identity({{"tmdb_id", "603"}}), imdb("tt1")));
  // Live playback is turned down before the identity lookup, which would otherwise record a
  // failure.
  item.isLive = true;
  EXPECT_FALSE(resolve(item, noIdentity(), imdb("tt1")));
}

// The scheme is matched without regard to case. Three slashes in a row leave the host empty, so
// that address is refused, as is a missing one.
TEST(PlaybackSubtitles, OnlyWebAddressesWithAHost) {
  EXPECT_TRUE(_isHttpSubtitle("https://subs.example/a.srt"));
  EXPECT_TRUE(_isHttpSubtitle("HTTP://subs.example/a.srt"));
  EXPECT_FALSE(_isHttpSubtitle("ftp://subs.example/a.srt"));
  EXPECT_FALSE(_isHttpSubtitle("http:///a.srt"));
  EXPECT_FALSE(_isHttpSubtitle("file:///tmp/a.srt"));
  EXPECT_FALSE(_isHttpSubtitle(std::nullopt));
}

// A local add-on speaking the add-on protocol: a manifest and one subtitles
// resource per title.
struct LocalAddon {
  LocalAddon(const std::string& name, json subtitles,
             std::vector<std::string> resources = {"subtitles"}) {
    server.json("/manifest.json", {{"id", "org.test." + name},
                                   {"name", name},
                                   {"version", "1.0.0"},
                                   {"resources", resources},
                                   {"types", {"movie", "series"}},
                                   {"idPrefixes", {"tt"}}});
    server.json("/subtitles/movie/tt0111161.json", {{"subtitles", subtitles}});
    // The manifest is fetched over HTTP from the server set up above, so its route has to be
    // registered before this line.
    addon = SubtitleAddon{name, server.url("/manifest.json"),
                          test::await(fetchManifest(server.url("/manifest.json")))};
  }
  // The address is taken by value, so the coroutine owns it across the await; a reference could
  // outlive the caller's temporary string.
  static QCoro::Task<json> fetchManifest(std::string url) {
    http::HttpClient client;
    const auto response = co_await client.get(url);
    co_return response.json();
  }
  test::TestHttpServer server;
  SubtitleAddon addon;
};

// Two subtitles are duplicates only if address and language both match, and the one met first
// stays. Of the six offered, 3 and 4 are not web addresses and 5 repeats 1, which leaves 1, 2 and
// 6.
TEST(PlaybackSubtitles, CollectedFromLocalAddonsDeduplicatedAndWebOnly) {
  LocalAddon first("First",
                   json::array({
                       {{"id", "1"}, {"url", "http://subs.example/en.srt"}, {"lang", "eng"}},
                       {{"id", "2"}, {"url", "http://subs.example/en.srt"}, {"lang", "fre"}},
                       {{"id", "3"}, {"url", "ftp://subs.example/x.srt"}, {"lang", "eng"}},
                       {{"id", "4"}, {"url", "nohost"}, {"lang", "eng"}},
                   }));
  LocalAddon second("Second",
                    json::array({
                        {{"id", "5"}, {"url", "http://subs.example/en.srt"}, {"lang", "eng"}},
                        {{"id", "6"}, {"url", "https://other.example/de.vtt"}, {"lang", "ger"}},
                    }));
  LocalAddon broken("Broken", json::array());
  // This add-on is asked first and answers with an error, which must not keep the later ones from
  // being used.
  broken.server.on("GET", "/subtitles/*", test::Reply::withStatus(500));
  LocalAddon catalogOnly("Catalog", json::array({{{"url", "http://c.example/x.srt"}}}),
                         {"catalog", "stream"});

  StremioAddonClient client;
  // The client is captured by reference, so it must live as long as this function is in use.
  AddonSubtitleFetch fetch = [&client](const SubtitleAddon& addon,
                                       const StremioSubtitleRequest& request) {
    return fetchAddonSubtitles(client, addon, request);
  };
  PlaybackSubtitleRequest request;
  request.channelId = "imdb:tt0111161";
  const std::vector<SubtitleAddon> addons{broken.addon, first.addon, catalogOnly.addon,
                                          second.addon};
  const auto subtitles =
      test::await(playbackSubtitles(request, addons, noIdentity(), imdb("unused"), fetch));

  ASSERT_EQ(subtitles.size(), 3u);
  EXPECT_EQ(subtitles[0].id, "1");
  EXPECT_EQ(subtitles[0].addonName, "First");
  EXPECT_EQ(subtitles[1].id, "2");  // same address, another language
  EXPECT_EQ(subtitles[2].id, "6");
  EXPECT_EQ(subtitles[2].addonName, "Second");
  // This server does have a subtitle route, so an empty request log shows that the add-on was
  // passed over because its manifest does not list subtitles.
  EXPECT_TRUE(catalogOnly.server.requests("/subtitles/movie/tt0111161.json").empty());
  EXPECT_EQ(first.server.requests("/subtitles/movie/tt0111161.json").size(), 1u);

  // Without any add-on that lists subtitles nothing is asked.
  const auto none = test::await(
      playbackSubtitles(request, {catalogOnly.addon}, noIdentity(), imdb("unused"), fetch));
  EXPECT_TRUE(none.empty());
}

// Extras form one more path segment of name=value pairs joined by an ampersand, with filename
// before videoSize. The field left empty in the request does not appear in it.
TEST(PlaybackSubtitles, ExtrasTravelInTheResourcePath) {
  LocalAddon addon("Extras", json::array());
  addon.server.json(
      "/subtitles/series/tt0944947:1:3/filename=a b.mkv&videoSize=42.json",
      {{"subtitles", json::array({{{"url", "http://s.example/1.srt"}, {"lang", "eng"}}})}});
  StremioAddonClient client;
  const StremioSubtitleRequest request{"series", "tt0944947:1:3", "a b.mkv", std::nullopt, 42};
  const auto list = test::await(fetchAddonSubtitles(client, addon.addon, request));
  ASSERT_EQ(list.size(), 1u) << addon.server.requests().back().path;
}

}  // namespace
}  // namespace ombrix
