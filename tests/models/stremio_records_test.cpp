/*
 * Turns JSON texts into the manifest, catalogue, meta, stream and request records and checks the
 * values, the write-back and the failures. Three outcomes are kept apart: odd elements that are
 * skipped or defaulted, values of a wrong type that throw TypeError, and text that is not JSON,
 * which throws FormatException. Which outcome applies depends on the member, so the tests pin it
 * case by case. Most tables run one parse per row and trace the row's name or text on failure.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "models/stremio_catalog.h"
#include "models/stremio_manifest.h"
#include "models/stremio_requests.h"
#include "models/stremio_stream.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Parses with the JSON library before the record sees anything, so malformed text would fail in
// json::parse. Tests of malformed text therefore call fromJsonString instead.
StremioManifest manifestOf(const char* text) {
  return StremioManifest::fromJson(json::parse(text));
}

TEST(StremioManifest, ResourcesMixNamesAndObjectsAndWriteBackInOrder) {
  const StremioManifest m = manifestOf(R"({"id":"a","version":"1","name":"A",
      "resources":["catalog",{"name":"stream","types":["movie"]},3],"types":["movie"]})");
  // The object contributes its name to this list, while the bare 3 is skipped.
  EXPECT_EQ(m.resources, (std::vector<std::string>{"catalog", "stream"}));
  // The object itself is kept too, which lets toJson write it back whole in its old place after
  // "catalog".
  ASSERT_EQ(m.resourceObjects.size(), 1u);
  // ordered_json keeps insertion order, so the dump below also fixes the order of the members:
  // types comes before resources although the input had them the other way round. Absent lists are
  // written as empty ones.
  const nlohmann::ordered_json written = m.toJson();
  EXPECT_EQ(written.dump(), R"({"id":"a","version":"1","name":"A","types":["movie"],)"
                            R"("resources":["catalog",{"name":"stream","types":["movie"]}],)"
                            R"("idPrefixes":[],"catalogs":[]})");
}

TEST(StremioManifest, TestsOfWhatItProvides) {
  struct Case {
    const char* name;
    const char* manifest;
    bool catalogueOnly;
    bool collectionsOnly;
    bool streamsMovies;
  };
  const Case cases[] = {
      {"no resources", R"({"id":"a","types":["movie"]})", false, false, false},
      {"stream for the manifest's types",
       R"({"id":"a","types":["movie","series"],"resources":["catalog","stream"]})", false, false,
       true},
      {"a stream object's own types are not consulted",
       R"({"id":"a","types":["movie","series"],
           "resources":[{"name":"stream","types":["series"]}]})",
       false, false, true},
      {"hinted collections-only",
       R"({"id":"a","types":["movie"],"resources":["catalog"],
           "behaviorHints":{"ombrixCollectionsOnly":true}})",
       true, true, false},
      {"the service's catalogue add-on, catalogue-only",
       R"({"id":"org.ombrix.catalogue","types":["movie"],"resources":["catalog","meta"]})", true,
       true, false},
      {"the service's add-on with streams",
       R"({"id":"org.ombrix.catalogue","types":["movie"],"resources":["catalog","meta","stream"]})",
       false, false, true},
      {"hints that are no object are ignored",
       R"({"id":"a","types":["movie"],"resources":["catalog"],"behaviorHints":"x"})", true, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StremioManifest m = manifestOf(c.manifest);
    // Lacking a stream resource is not enough: a manifest with no resources at all answers false,
    // while "catalog" with or without "meta" answers true.
    EXPECT_EQ(m.isCatalogueOnly(), c.catalogueOnly);
    // Either the hint or the service's id gives true, but the id stops counting once "stream" is
    // listed. Hints given as the text "x" are passed over without failing.
    EXPECT_EQ(m.collectionsOnly(), c.collectionsOnly);
    EXPECT_EQ(m.providesStream("movie"), c.streamsMovies);
  }
}

TEST(StremioManifest, PrefixesAndSubtitles) {
  const StremioManifest prefixed = manifestOf(R"({"idPrefixes":["tt","kitsu"]})");
  EXPECT_TRUE(prefixed.handlesPrefix("tt1"));
  // Prefixes are plain starts of the id, so "kitsu" matches "kitsu:1" without naming the colon.
  EXPECT_TRUE(prefixed.handlesPrefix("kitsu:1"));
  EXPECT_FALSE(prefixed.handlesPrefix("tmdb:1"));
  // A manifest without prefixes puts no limit on ids.
  EXPECT_TRUE(manifestOf("{}").handlesPrefix("anything"));

  const StremioManifest seriesSubs = manifestOf(
      R"({"types":["movie","series"],"resources":[{"name":"subtitles","types":["series"]}]})");
  // The types inside the subtitles object narrow the manifest's: "movie" is in the outer list, yet
  // it is refused because the object names just "series".
  EXPECT_FALSE(seriesSubs.providesSubtitles("movie", "tt1"));
  EXPECT_TRUE(seriesSubs.providesSubtitles("series", "tt1:1:2"));
  // A subtitles resource given as a bare name has no types of its own, so the manifest's types and
  // prefixes decide: "tt1" passes and "kitsu:1" does not.
  const StremioManifest plainSubs =
      manifestOf(R"({"types":["movie"],"idPrefixes":["tt"],"resources":["subtitles"]})");
  EXPECT_TRUE(plainSubs.providesSubtitles("movie", "tt1"));
  EXPECT_FALSE(plainSubs.providesSubtitles("movie", "kitsu:1"));
}

TEST(StremioManifest, WrongTypesFailAndOddElementsAreSkipped) {
  // One wrong element fails the whole list of types, unlike the resources list, where a stray
  // number is skipped.
  EXPECT_THROW(manifestOf(R"({"types":["movie",3]})"), TypeError);
  EXPECT_THROW(manifestOf(R"({"resources":"catalog"})"), TypeError);
  // A catalogue entry that is an object must have a text id; entries that are not objects are
  // skipped, as shown further down.
  EXPECT_THROW(manifestOf(R"({"catalogs":[{"id":5}]})"), TypeError);
  // Valid JSON that is not an object is a type failure; text that does not parse is a format
  // failure.
  EXPECT_THROW(StremioManifest::fromJsonString("[1]"), TypeError);
  EXPECT_THROW(StremioManifest::fromJsonString("{"), FormatException);
  const StremioManifest m = manifestOf(R"({"id":"a","catalogs":["skip me",
      {"id":"top","type":"movie","extra":["skip"]},
      {"id":"new","type":"movie","showInHome":null,"extra":[{"name":"skip"},{"name":3}]}]})");
  // The text entry is gone, so index 0 is "top" and index 1 is "new".
  ASSERT_EQ(m.catalogs.size(), 2u);
  EXPECT_TRUE(m.catalogs[0].showInHome);
  // hasShowInHome records whether the member was present. Absent and null both read as true, and
  // this flag decides whether toJson writes the member back.
  EXPECT_FALSE(m.catalogs[0].hasShowInHome);
  // Extras must be objects with a text name, so the bare "skip" yields nothing.
  EXPECT_TRUE(m.catalogs[0].extraNames.empty());
  EXPECT_TRUE(m.catalogs[1].hasShowInHome);
  EXPECT_EQ(m.catalogs[1].extraNames, (std::vector<std::string>{"skip"}));
  const nlohmann::ordered_json catalogs = m.toJson()["catalogs"];
  // A missing name is written as null, whereas an absent showInHome and an empty extra list are
  // left out.
  EXPECT_EQ(catalogs[0].dump(), R"({"id":"top","type":"movie","name":null})");
  // The null showInHome comes back as true, and the extra whose name was 3 is lost.
  EXPECT_EQ(catalogs[1].dump(), R"({"id":"new","type":"movie","name":null,"showInHome":true,)"
                                R"("extra":[{"name":"skip","isRequired":false}]})");
}

TEST(StremioCatalogRecords, TmdbAndImdbIdsOfItems) {
  struct Case {
    const char* item;
    std::optional<int64_t> tmdbId;
  };
  // An integer or a text in "_tmdbId" decides before the id does. Text that is no number still
  // decides, so "abc" gives none even beside "tmdb:550". A floating 5.0 is passed over and the id
  // gives 550. With neither usable, "tmdb:42" is found inside the slug.
  const Case cases[] = {
      {R"({"id":"tt1","_tmdbId":7})", 7},
      {R"({"id":"tmdb:550","_tmdbId":"abc"})", std::nullopt},
      {R"({"id":"x","_tmdbId":"12"})", 12},
      {R"({"id":"tmdb:550"})", 550},
      {R"({"id":"tmdb:550","_tmdbId":5.0})", 550},
      {R"({"id":"x","slug":"film-tmdb:42-x"})", 42},
      {R"({"id":"x","slug":"film"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(StremioMetaPreview::fromJson(json::parse(c.item)).tmdbId, c.tmdbId);
  }
  EXPECT_EQ(extractStremioImdbId("tt0111161"), "tt0111161");
  EXPECT_EQ(extractStremioImdbId("imdb:tt0111161"), "tt0111161");
  // An episode id with season and episode parts is not cut down to its title id; it gives none.
  EXPECT_EQ(extractStremioImdbId("tt0111161:1:2"), std::nullopt);
  const StremioMetaPreview bare = StremioMetaPreview::fromJson(json::object());
  // Absent genres stay distinguishable from an empty list.
  EXPECT_EQ(bare.genres, std::nullopt);
  // One bad item fails the whole response; items are not skipped as odd manifest catalogues are.
  EXPECT_THROW(StremioCatalogResponse::fromJson(json::parse(R"({"metas":[{"name":1}]})")),
               TypeError);
  EXPECT_THROW(StremioCatalogResponse::fromJson(json::parse(R"({"metas":[1]})")), TypeError);
}

TEST(StremioCatalogRecords, MetaVideosTruncateNumbersAndTypeTestTheRest) {
  const StremioMeta meta = stremioMetaFromJson(json::parse(
      R"({"meta":{"id":"tt1","name":"S","videos":[{"id":"e","season":2.9,"episode":3}]}})"));
  ASSERT_EQ(meta.videos.size(), 1u);
  // Fractions are cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(meta.videos[0].season, 2);
  EXPECT_EQ(meta.videos[0].episode, 3);
  EXPECT_THROW(stremioMetaFromJson(json::parse(R"({"videos":[{"runtime":45}]})")), TypeError);
  EXPECT_THROW(stremioMetaFromJson(json::parse(R"({"meta":{"poster":1}})")), TypeError);
  EXPECT_THROW(stremioMetaFromJson(json::parse(R"({"meta":[]})")), TypeError);
}

TEST(StremioStreamRecords, PlayableDebridAndExplainedStreams) {
  struct Case {
    const char* stream;
    bool playable;
    bool debrid;
    std::optional<std::string> message;
  };
  // An empty url counts as no url: with an infoHash beside it, the stream needs debrid and is not
  // playable.
  const Case cases[] = {
      {R"({"url":"http://s/1"})", true, false, std::nullopt},
      {R"({"url":"","infoHash":"abc"})", false, true, std::nullopt},
      {R"({"description":"   "})", false, false, std::nullopt},
      {R"({"description":"  Not cached  "})", false, false, "Not cached"},
      {R"({"url":"http://s/1","description":"Fine"})", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    const StremioStream s = StremioStream::fromJson(json::parse(c.stream));
    EXPECT_EQ(s.isPlayable(), c.playable);
    EXPECT_EQ(s.needsDebrid(), c.debrid);
    // The description serves as a message when there is nothing to play. It is trimmed first, so "
    // Not cached  " gives "Not cached" and three spaces give none.
    EXPECT_EQ(s.unavailableMessage(), c.message);
  }
}

TEST(StremioStreamRecords, HintsAreStrictButHeadersBecomeText) {
  // Hints that are not an object fall back to the defaults, but inside an object a wrong type
  // throws: a videoSize of 1.5 is not an integer.
  EXPECT_EQ(StremioStream::fromJson(json::parse(R"({"behaviorHints":"x"})")).behaviorHints,
            StremioBehaviorHints{});
  EXPECT_THROW(StremioStreamResponse::fromJson(
                   json::parse(R"({"streams":[{"behaviorHints":{"videoSize":1.5}}]})")),
               TypeError);
  EXPECT_THROW(StremioStreamResponse::fromJson(json::parse(R"({"streams":[{"fileIdx":"1"}]})")),
               TypeError);
  EXPECT_THROW(StremioStreamResponse::fromJson(json::parse(R"({"streams":{}})")), TypeError);
  const StremioBehaviorHints numeric =
      StremioBehaviorHints::fromJson(json::parse(R"({"proxyHeaders":{"request":{"Referer":5}}})"));
  EXPECT_EQ(numeric.requestHeaders, (std::map<std::string, std::string>{{"Referer", "5"}}));
  // Names or values that would add request lines, and names with ":", go.
  const StremioBehaviorHints injected = StremioBehaviorHints::fromJson(json::parse(
      R"({"proxyHeaders":{"request":{"A":"x\r\nB: y","C\n":"z","D:E":"w","Ok":"fine",
          "N":null}}})"));
  // Entries are dropped one by one, so "Ok" survives its neighbours, and a null value becomes the
  // text "null".
  EXPECT_EQ(injected.requestHeaders,
            (std::map<std::string, std::string>{{"Ok", "fine"}, {"N", "null"}}));
}

TEST(StremioRequests, KeysDifferByTheirInstallation) {
  const StremioStreamRequest all{"tt1", "movie", std::nullopt};
  const StremioStreamRequest one{"tt1", "movie", "inst-1"};
  EXPECT_NE(all, one);
  // Unequal keys may share a hash in general; this pair must not, which would fail if the
  // installation were left out of the hash.
  EXPECT_NE(std::hash<StremioStreamRequest>()(all), std::hash<StremioStreamRequest>()(one));
  EXPECT_EQ(one, (StremioStreamRequest{"tt1", "movie", "inst-1"}));
}

}  // namespace
}  // namespace ombrix
