/*
 * Checks the client that talks to TMDB with a user's own credential, against a local server that
 * records what it is sent. A call goes out in the wanted language; when the reply lacks text, a
 * second request in English fills the gaps, and a detail reply is mapped to one JSON object with
 * full links. Tests therefore look at both sides: the number and parameters of the recorded
 * requests, and the keys and values returned. Failures surface as PersonalTmdbException with the
 * HTTP status, if there was one.
 */
#include "core/tmdb/personal_tmdb_client.h"

#include <gtest/gtest.h>

#include "fixtures/tmdb_stand_in.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::await;
using test::TmdbStandIn;

class PersonalTmdb : public ::testing::Test {
 protected:
  PersonalTmdbHosts hosts() const {
    PersonalTmdbHosts h;
    // Requests go to the local server; the other hosts turn up in the links that are built, under
    // distinct names so that a mix-up shows.
    h.api = tmdb.origin();
    h.images = "http://img.test";
    h.website = "http://tmdb.test";
    h.youtube = "http://yt.test";
    h.youtubeImages = "http://ytimg.test";
    return h;
  }
  PersonalTmdbClient client(const std::string& credential = TmdbStandIn::kApiKey) {
    return PersonalTmdbClient(credential, hosts());
  }
  std::vector<test::RecordedRequest> sent(const std::string& path) const {
    // In order of arrival, so index 0 is the first attempt and index 1 the English fallback. gtest
    // builds a new fixture per test, so the record starts empty.
    return tmdb.server.requests(path);
  }
  TmdbStandIn tmdb;
};

TEST_F(PersonalTmdb, TheCredentialsFormDecidesHowItIsSent) {
  struct Case {
    std::string credential;
    bool apiKey;
    std::string authorization;
  };
  // Exactly 32 hex digits in either case, after trimming, count as an API key; 31 or 33 digits, or
  // a g among them, make it a token. A bearer prefix is recognised whatever its casing and sent as
  // a single, normalised Bearer.
  const std::string hex32 = "0123456789abcdef0123456789ABCDEF";
  const std::vector<Case> cases = {
      {hex32, true, ""},
      {"  " + hex32 + "\n", true, ""},
      {hex32.substr(1), false, "Bearer " + hex32.substr(1)},
      {hex32 + "0", false, "Bearer " + hex32 + "0"},
      {"0123456789abcdef0123456789abcdeg", false, "Bearer 0123456789abcdef0123456789abcdeg"},
      {"token-1", false, "Bearer token-1"},
      {"bEaReR  token-2 ", false, "Bearer token-2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PersonalTmdbClient::isApiKey(c.credential), c.apiKey) << c.credential;
    PersonalTmdbClient tmdbClient(c.credential, hosts());
    try {
      // The outcome does not matter here: a refused request is recorded as well, and how it was
      // sent is what gets checked.
      await(tmdbClient.fetchSeason(TmdbStandIn::kSeries, 1, "en-US"));
    } catch (const PersonalTmdbException&) {
      // Only the stand-in's own key and token are accepted.
    }
    const test::RecordedRequest last = tmdb.server.requests().back();
    EXPECT_EQ(last.header("Authorization"), c.authorization) << c.credential;
    // A key travels in the query with an empty Authorization header, a token the other way round.
    // hex32 has to stay equal to kApiKey for this to hold.
    EXPECT_EQ(last.param("api_key"), c.apiKey ? std::string(TmdbStandIn::kApiKey) : "")
        << c.credential;
    EXPECT_EQ(last.header("Accept"), "application/json");
  }
  // The stand-in's read token is accepted in its bearer form.
  PersonalTmdbClient token(std::string("Bearer ") + TmdbStandIn::kReadToken, hosts());
  EXPECT_EQ(await(token.fetchSeason(TmdbStandIn::kSeries, 1, "en-US"))["season_number"], 1);
}

TEST_F(PersonalTmdb, AFilmsDetailInEnglishNeedsOneRequestAndMapsEveryPart) {
  PersonalTmdbClient c = client();
  const ordered_json d = await(c.fetchDetail(TmdbStandIn::kFilm, "movie", "en-US"));
  const auto requests = sent("/3/movie/603");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].param("append_to_response"), "credits,videos,images,release_dates");
  EXPECT_EQ(requests[0].param("include_image_language"), "en,null");
  // ordered_json keeps insertion order, so the positions of keys are part of what callers get;
  // plain json would sort them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : d.items()) keys.push_back(key);
  EXPECT_EQ(keys.front(), "tmdb_id");
  EXPECT_EQ(keys[2], "title");
  EXPECT_EQ(keys[8], "title_fr");
  EXPECT_EQ(keys.back(), "ratings");
  EXPECT_EQ(d["type"], "movie");
  EXPECT_EQ(d["title"], "The Matrix");
  EXPECT_EQ(d["poster_url"], "http://img.test/t/p/w500/f89U3ADr1oiB1s9GkdPOEpXUk5H.jpg");
  EXPECT_EQ(d["backdrop_url_tr"], "http://img.test/t/p/original/fNG7i7RqMErkcqhohV2a6cV1Ehy.jpg");
  EXPECT_EQ(d["logo_url"], "http://img.test/t/p/w500/logo-en.png");
  EXPECT_EQ(d["genres"], ordered_json::array({"Action", "Science Fiction"}));
  EXPECT_EQ(d["year"], 1999);
  EXPECT_EQ(d["runtime"], 136);
  // US release dates carry only blank certifications: GB's is taken.
  EXPECT_EQ(d["certification"], "15");
  ASSERT_EQ(d["cast"].size(), 2u);
  EXPECT_EQ(d["cast"][0]["character"], "Neo");
  EXPECT_EQ(d["cast"][0]["profile_url"],
            "http://img.test/t/p/w185/4D0PpNI0kmP58hgrwGC3wCjxhnm.jpg");
  EXPECT_TRUE(d["cast"][1]["profile_url"].is_null());
  ASSERT_EQ(d["directors"].size(), 1u);
  EXPECT_EQ(d["directors"][0]["name"], "Lana Wachowski");
  EXPECT_EQ(d["crew"][1]["role"], "");
  ASSERT_EQ(d["videos"].size(), 1u);
  EXPECT_EQ(d["videos"][0]["url"], "http://yt.test/watch?v=vKQi3bBA1y8");
  EXPECT_EQ(d["videos"][0]["thumbnail_url"], "http://ytimg.test/vi/vKQi3bBA1y8/hqdefault.jpg");
  EXPECT_EQ(d["videos"][0]["official"], true);
  ASSERT_EQ(d["ratings"].size(), 1u);
  EXPECT_EQ(d["ratings"][0]["vote_count"], 24000);
  EXPECT_EQ(d["ratings"][0]["link"], "http://tmdb.test/movie/603");
  EXPECT_FALSE(d.contains("seasons"));
}

TEST_F(PersonalTmdb, AFrenchReplyWithoutOverviewTakesTheEnglishOneAndKeepsItsTitle) {
  PersonalTmdbClient c = client();
  const ordered_json d = await(c.fetchDetail(TmdbStandIn::kFilm, "movie", "fr-FR"));
  const auto requests = sent("/3/movie/603");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].param("include_image_language"), "fr,null,en");
  EXPECT_EQ(requests[1].param("language"), "en-US");
  // The second request asks for no extra parts: it is there for the text, and the logo still comes
  // from the first reply.
  EXPECT_EQ(requests[1].param("append_to_response"), "");
  // The English title is not taken over, but the English overview lands in overview_fr, so that
  // key does not tell the language of its text.
  EXPECT_EQ(d["title"], "Matrix");
  EXPECT_EQ(d["overview_fr"],
            "Set in the 22nd century, The Matrix tells the story of a computer hacker.");
  EXPECT_EQ(d["logo_url"], "http://img.test/t/p/w500/logo-fr.png");
  // Region FR is asked first.
  EXPECT_EQ(d["certification"], "12");
}

TEST_F(PersonalTmdb, ASeriesKeepsItsSeasonsAndTakesTheFirstEpisodeRuntime) {
  PersonalTmdbClient c = client();
  const ordered_json d = await(c.fetchDetail(TmdbStandIn::kSeries, "series", "de"));
  // A series starts with its seasons, where a film starts with tmdb_id.
  EXPECT_EQ(d.begin().key(), "seasons");
  EXPECT_EQ(d["seasons"].size(), 3u);
  EXPECT_EQ(d["type"], "series");
  EXPECT_EQ(d["runtime"], 60);
  EXPECT_EQ(d["year"], 2011);
  // German: no German logo, the neutral one.
  EXPECT_EQ(d["logo_url"], "http://img.test/t/p/w500/logo-neutral.png");
  EXPECT_EQ(d["certification"], "TV-MA");
  EXPECT_EQ(d["ratings"][0]["link"], "http://tmdb.test/tv/1399");
  // Age ratings of a series are asked for as content_ratings, where a film uses release_dates.
  EXPECT_EQ(sent("/3/tv/1399")[0].param("append_to_response"),
            "credits,videos,images,content_ratings");
}

TEST_F(PersonalTmdb, SeasonsFillUntranslatedEpisodesInEnglish) {
  PersonalTmdbClient c = client();
  const json season = await(c.fetchSeason(TmdbStandIn::kSeries, 1, "fr-FR"));
  EXPECT_EQ(sent("/3/tv/1399/season/1").size(), 2u);
  EXPECT_EQ(season["name"], "Saison 1");
  EXPECT_EQ(season["episodes"][0]["name"], "Épisode 1");
  EXPECT_EQ(season["episodes"][1]["name"], "Episode 2");
  // Gaps are filled per episode: the first keeps its French name, the second takes name and
  // overview from the English reply.
  EXPECT_EQ(season["episodes"][1]["overview"], "Synopsis 2");
  // A translated season asks once.
  await(c.fetchSeason(TmdbStandIn::kSeries, 2, "fr-FR"));
  EXPECT_EQ(sent("/3/tv/1399/season/2").size(), 1u);
}

TEST_F(PersonalTmdb, FailuresCarryTheStatus) {
  PersonalTmdbClient c = client();
  const std::vector<std::pair<TmdbStandIn::Fault, int>> cases = {
      {TmdbStandIn::Fault::unauthorized, 401}, {TmdbStandIn::Fault::rateLimited, 429}};
  for (const auto& [fault, status] : cases) {
    // The fault stays set on the server until changed, so it is cleared before the 404 case below.
    tmdb.fault = fault;
    try {
      await(c.fetchDetail(TmdbStandIn::kFilm, "movie", "en-US"));
      // Without this line a call that does not throw would pass the test unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const PersonalTmdbException& e) {
      EXPECT_EQ(e.statusCode(), status);
      EXPECT_EQ(std::string(e.what()), "TMDB request failed (" + std::to_string(status) + ")");
    }
  }
  tmdb.fault = TmdbStandIn::Fault::none;
  try {
    await(c.fetchSeason(TmdbStandIn::kSeries, 9, "en-US"));
    ADD_FAILURE() << "no failure";
  } catch (const PersonalTmdbException& e) {
    EXPECT_EQ(e.statusCode(), 404);
  }
  // Nothing listening: no status.
  PersonalTmdbHosts gone = hosts();
  gone.api = "http://127.0.0.1:9";
  PersonalTmdbClient unreachable(TmdbStandIn::kApiKey, gone);
  try {
    await(unreachable.fetchSeason(TmdbStandIn::kSeries, 1, "en-US"));
    ADD_FAILURE() << "no failure";
  } catch (const PersonalTmdbException& e) {
    // No reply came, so the status is empty rather than 0 and the message has no number in
    // brackets.
    EXPECT_EQ(e.statusCode(), std::nullopt);
    EXPECT_STREQ(e.what(), "TMDB request failed");
  }
}

TEST(PersonalTmdbCertification, RegionThenUsGbFr) {
  const json film = {
      {"release_dates",
       {{"results",
         json::array(
             {{{"iso_3166_1", "CA"}, {"release_dates", json::array({{{"certification", "14A"}}})}},
              {{"iso_3166_1", "US"},
               {"release_dates", json::array({{{"certification", "R "}}})}}})}}}};
  // fr-CA finds its own region. zh-Hans-CN has its region in the third part, but there is no CN
  // entry, so US is next; fr names no region and goes straight to US. The value is returned as
  // found, trailing blank included.
  EXPECT_EQ(personalTmdbCertification(film, true, "fr-CA"), "14A");
  EXPECT_EQ(personalTmdbCertification(film, true, "zh-Hans-CN"), "R ");
  EXPECT_EQ(personalTmdbCertification(film, true, "fr"), "R ");
  // No data gives a JSON null, not an empty string.
  EXPECT_TRUE(personalTmdbCertification(json::object(), true, "en-US").is_null());
}

}  // namespace
}  // namespace ombrix
