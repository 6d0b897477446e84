// The pure parts of search: the state record and its request versions, how
// each source's answer becomes an item, the grouping of local rows, the
// availability filter and the two merges.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/search/search_results.h"
#include "core/search/search_state.h"
#include "data/local/catalogue_group_key.h"
#include "models/rules/browse_quality_rank.h"

namespace ombrix {
namespace {

using Ids = std::vector<std::string>;

// Fills only the fields that the filter and the merges are tested on. The id is plain text here:
// "tmdb:1" does not set tmdbId, which has to be passed or assigned separately.
Channel item(std::string id, std::string type, std::string name,
             std::optional<int64_t> tmdbId = std::nullopt,
             std::optional<int64_t> year = std::nullopt, bool rawLive = false) {
  Channel c{.id = std::move(id),
            .sourceId = "s1",
            .name = std::move(name),
            .streamUrl = "",
            .type = std::move(type),
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  c.tmdbId = tmdbId;
  c.tmdbYear = year;
  c.useRawLiveName = rawLive;
  return c;
}

Ids idsOf(const std::vector<Channel>& list) {
  Ids out;
  for (const Channel& c : list) out.push_back(c.id);
  return out;
}

TEST(SearchState, CopyRuleVersionsAndDerivedLists) {
  // Each begin() makes the earlier numbers stale, so an answer that arrives late can be recognised
  // by the number it was started with.
  SearchRequestVersion version;
  EXPECT_EQ(version.begin(), 1);
  EXPECT_FALSE(version.isCurrent(0));
  EXPECT_TRUE(version.isCurrent(1));
  version.begin();
  EXPECT_FALSE(version.isCurrent(1));  // stale although nothing ran between

  SearchState state{.query = "mar", .typeFilter = "movie", .total = 3, .hasError = true};
  // "b" has a type that belongs to none of the three derived lists, so it stays in results but
  // must not appear in movies, series or live.
  state.results = {item("a", "movie", "A"), item("b", "episode", "B"), item("c", "live", "C")};
  const SearchState same = state.copyWith({});
  EXPECT_EQ(same.query, "mar");
  EXPECT_EQ(same.typeFilter, "movie");
  EXPECT_EQ(idsOf(same.results), (Ids{"a", "b", "c"}));
  EXPECT_EQ(same.total, 3);
  EXPECT_TRUE(same.hasError);
  // The new filter is given as a function, so that clearing it to null can be told apart from
  // leaving it out, which keeps "movie".
  EXPECT_EQ(state.copyWith({.typeFilter = [] { return std::optional<std::string>(); }}).typeFilter,
            std::nullopt);
  // Zero is a value like any other here and must replace the 3, not be taken for "not given".
  EXPECT_EQ(state.copyWith({.total = 0}).total, 0);
  // Another type is a result of no derived list.
  EXPECT_EQ(idsOf(state.movies()), Ids{"a"});
  EXPECT_TRUE(state.series().empty());
  EXPECT_EQ(idsOf(state.live()), Ids{"c"});
  EXPECT_TRUE(SearchState{}.movies().empty());
}

TEST(SearchResults, AddOnTypesAndQualityRanks) {
  // No filter and an unknown one both ask for all five types. "live" widens to three, since live
  // entries can come under any of those names.
  EXPECT_EQ(stremioSearchTypes(std::nullopt), (Ids{"movie", "series", "tv", "live", "direct"}));
  EXPECT_EQ(stremioSearchTypes("actors"), (Ids{"movie", "series", "tv", "live", "direct"}));
  EXPECT_EQ(stremioSearchTypes("movie"), Ids{"movie"});
  EXPECT_EQ(stremioSearchTypes("series"), Ids{"series"});
  EXPECT_EQ(stremioSearchTypes("live"), (Ids{"tv", "live", "direct"}));

  // Case is ignored and the start of the label decides: "uhd hdr" ranks as UHD and "HDR" as HD.
  // "Full HD" contains HD but does not begin with a known label, so it ranks 0.
  const std::pair<const char*, int> ranks[] = {{"", 0},        {"720p", 2},  {"Full HD", 0},
                                               {"uhd hdr", 4}, {"4K DV", 4}, {"HDR", 2},
                                               {"fhd", 3},     {"1080i", 3}, {"SD", 1}};
  for (const auto& [label, rank] : ranks) EXPECT_EQ(searchQualityRank(label), rank) << label;
  // The browse table is exact: a prefix does not count there.
  EXPECT_EQ(browseQualityRank("4K DV"), 0);
}

TEST(SearchResults, BackendItemsAreReadStrictly) {
  // A TMDB id gives the item its id, "tmdb:603", and the plain title is the name while the French
  // one is kept beside it.
  const Channel full = searchItemToChannel({{"tmdb_id", 603},
                                            {"type", "movie"},
                                            {"title", "The Matrix"},
                                            {"title_fr", "Matrix"},
                                            {"poster_url", "https://p/1.jpg"},
                                            {"year", 1999},
                                            {"rating", 8.2},
                                            {"source_id", 7}});
  EXPECT_EQ(full.id, "tmdb:603");
  EXPECT_EQ(full.name, "The Matrix");
  EXPECT_EQ(full.sourceId, "7");  // identity keys are read as text
  EXPECT_EQ(full.tmdbTitle.fr, "Matrix");
  EXPECT_EQ(full.tmdbYear, 1999);
  EXPECT_EQ(full.tmdbRating, 8.2);
  EXPECT_TRUE(full.isFromServerJson);
  EXPECT_TRUE(full.isTmdbOnly());

  // Without a TMDB id the item falls back to its channel id, without a title to its name, and
  // without a type to "movie".
  const Channel bare = searchItemToChannel({{"channel_id", "c9"}, {"name", "Mars TV"}});
  EXPECT_EQ(bare.id, "c9");
  EXPECT_EQ(bare.type, "movie");
  EXPECT_EQ(bare.name, "Mars TV");
  // A TMDB id of 0 counts as none, so the next id is used and the number 12 becomes text. An empty
  // object still gives an item, with an empty id.
  EXPECT_EQ(searchItemToChannel({{"tmdb_id", 0}, {"id", 12}}).id, "12");
  EXPECT_EQ(searchItemToChannel(nlohmann::json::object()).id, "");

  // Values of the wrong type are not converted: a number sent as text fails, as does a title sent
  // as a number.
  for (const char* bad : {R"({"tmdb_id": "603"})", R"({"year": "1999"})", R"({"rating": "8"})",
                          R"({"title": 5})", R"({"poster_url_fr": []})"}) {
    EXPECT_THROW(searchItemToChannel(nlohmann::json::parse(bad)), TypeError) << bad;
  }
}

TEST(SearchResults, AddOnItemsBecomeTitlesOrLiveChannels) {
  // The add-on sends year and rating as text, and both must come out as numbers. An id beginning
  // with "tt" gets the "imdb:" prefix.
  StremioMetaPreview matrix{.id = "tt0133093", .name = "The Matrix"};
  matrix.poster = "https://p/m.jpg";
  matrix.releaseInfo = "1999";
  matrix.imdbRating = "8.7";
  const Channel film = stremioSearchChannel(matrix, "org.x", "movie");
  EXPECT_EQ(film.id, "imdb:tt0133093");
  EXPECT_EQ(film.type, "movie");
  EXPECT_EQ(film.sourceId, "");
  EXPECT_EQ(film.logoUrl, "https://p/m.jpg");
  EXPECT_EQ(film.tmdbYear, 1999);
  EXPECT_EQ(film.tmdbRating, 8.7);

  // The same preview asked for as "tv" becomes a live channel: its id stays bare and the add-on is
  // named in sourceId, whereas the film has an empty sourceId.
  const Channel live = stremioSearchChannel(matrix, "org.x", "tv");
  EXPECT_EQ(live.id, "tt0133093");
  EXPECT_EQ(live.type, "live");
  EXPECT_EQ(live.sourceId, "stremio-live:org.x");

  // A span such as "2019–2022" is not cut down to its first year, and "n/a" is no rating, so both
  // stay null. An id that is not IMDb's is prefixed with the add-on's id.
  StremioMetaPreview show{.id = "kitsu:1", .name = "Show"};
  show.releaseInfo = "2019–2022";
  show.imdbRating = "n/a";
  const Channel series = stremioSearchChannel(show, "org.x", "series");
  EXPECT_EQ(series.id, "stremio:org.x:kitsu:1");
  EXPECT_EQ(series.tmdbYear, std::nullopt);
  EXPECT_EQ(series.tmdbRating, std::nullopt);
  // A known TMDB id takes precedence over the add-on's own id.
  show.tmdbId = 1399;
  EXPECT_EQ(stremioSearchChannel(show, "org.x", "series").id, "tmdb:1399");
}

LocalChannel row(std::string id, std::optional<int64_t> tmdbId, std::string quality, int64_t order,
                 std::string name = "Dune", std::optional<int64_t> year = 2021) {
  LocalChannel r;
  r.id = std::move(id);
  r.type = "movie";
  r.tmdbId = tmdbId;
  r.quality = std::move(quality);
  r.sourceOrder = order;
  r.cleanedName = std::move(name);
  r.year = year;
  return r;
}

TEST(SearchResults, LocalRowsGroupByTitleUnderTheBrowseKey) {
  // Rows a, b and e share one TMDB id and form a group of 3. Between the two FHD rows, source
  // order 4 beats 5, so "e" stands for the group. Groups keep the order in which their first row
  // came: "d" is last although its 4K is the best quality.
  const auto groups = groupVodSearchRows(
      {row("a", 438631, "720p", 1), row("x", std::nullopt, "", 0), row("b", 438631, "FHD", 5),
       row("c", 0, "SD", 2), row("d", std::nullopt, "4K", 3, "Dune", std::nullopt),
       row("e", 438631, "FHD", 4)});
  ASSERT_EQ(groups.size(), 4U);
  EXPECT_EQ(groups[0].first.id, "e");  // FHD beats 720p; then the lower source order
  EXPECT_EQ(groups[0].second, 3);
  EXPECT_EQ(groups[1].first.id, "x");  // "n:Dune|2021"
  EXPECT_EQ(groups[2].first.id, "c");  // a TMDB id of 0 still groups by id
  EXPECT_EQ(groups[3].first.id, "d");  // no year: a title of its own
  EXPECT_EQ(catalogueGroupKey(row("c", 0, "", 0)), "t:0");
  EXPECT_EQ(catalogueGroupKey(row("d", std::nullopt, "", 0, "Dune", std::nullopt)), "n:Dune|");
  EXPECT_TRUE(groupVodSearchRows({}).empty());
}

TEST(SearchResults, BackendResultsNeedALocalCopyUnlessAnAddOnStreamsTheType) {
  const std::vector<Channel> server = {
      item("tmdb:1", "movie", "Held"), item("tmdb:2", "movie", "Local"),
      item("tmdb:3", "movie", "Missing"), item("x", "movie", "No id"),
      item("tmdb:5", "series", "Series")};
  // The ids are set by hand and "x" is left without one, so the filter can be checked on an entry
  // that no TMDB id could ever match.
  std::vector<Channel> withIds = server;
  withIds[0].tmdbId = 1;
  withIds[1].tmdbId = 2;
  withIds[2].tmdbId = 3;
  withIds[4].tmdbId = 5;
  const std::vector<Channel> local = {item("l2", "movie", "Local", 2)};
  // The first film is held under the key "movie:1" and the second through the local row with TMDB
  // id 2. The third has neither.
  EXPECT_EQ(
      idsOf(filterServerSearchResultsByAvailability({"movie:1", "series:3"}, {}, local, withIds)),
      (Ids{"tmdb:1", "tmdb:2"}));  // "series:3" is not the film 3
  // When an add-on streams films, every film passes, even the one without an id, but the series is
  // still dropped.
  EXPECT_EQ(idsOf(filterServerSearchResultsByAvailability({}, {"movie"}, {}, withIds)),
            (Ids{"tmdb:1", "tmdb:2", "tmdb:3", "x"}));
  EXPECT_TRUE(filterServerSearchResultsByAvailability({}, {}, {}, withIds).empty());
}

TEST(SearchResults, MergeDropsWhatTheBaseShows) {
  // Base entries differ in what they can be recognised by: name and year, TMDB id, name alone, or
  // the id of a live channel.
  const std::vector<Channel> base = {
      item("b1", "movie", "Dune", std::nullopt, 2021), item("b2", "movie", "Matrix", 603),
      item("b3", "movie", "Alien"), item("live1", "live", "Mars TV")};
  const std::vector<Channel> additions = {
      item("a1", "movie", "Dune"),                       // same name, no year: the base's
      item("a2", "movie", "Dune", std::nullopt, 2021),   // same name and year
      item("a3", "movie", "Dune", std::nullopt, 1984),   // another film
      item("a4", "series", "Matrix", 603),               // the TMDB id, whatever the type
      item("a5", "movie", "Alien", std::nullopt, 1979),  // the base has no year: kept
      item("a6", "movie", "Alien", std::nullopt, 1979),  // ...once
      item("a7", "movie", "Heat", 949),
      item("a8", "movie", "Heat", 949),
      item("live1", "live", "Mars TV", std::nullopt, std::nullopt, true),
      item("live2", "live", "Mars TV", std::nullopt, std::nullopt, true),
      item("live3", "live", "Mars TV")};  // not raw; the base's has no year either
  // The additions come first in the call, but the base leads the result and stays whole. "live1"
  // goes because its id is already shown, while "live2" has the same name and stays, since entries
  // with a raw live name are not merged by name.
  EXPECT_EQ(idsOf(mergeSearchResults(additions, base)),
            (Ids{"b1", "b2", "b3", "live1", "a3", "a5", "a7", "live2", "live3"}));
  EXPECT_EQ(idsOf(mergeSearchResults({}, base)), idsOf(base));
  // An empty base keeps the additions without their duplicates.
  EXPECT_EQ(idsOf(mergeSearchResults({item("x", "live", "Sky", std::nullopt, std::nullopt, true),
                                      item("y", "live", "Sky", std::nullopt, std::nullopt, true),
                                      item("z1", "live", "Sky"), item("z2", "live", "Sky")},
                                     {})),
            (Ids{"x", "y", "z1"}));
}

TEST(SearchResults, PagingKeepsTheShownOrderAndAppends) {
  // Only the first shown entry has a TMDB id; the other two can be recognised by name and year,
  // which the incoming rows below play on.
  const std::vector<Channel> shown = {item("s1", "movie", "Dune", 438631),
                                      item("s2", "movie", "Alien", std::nullopt, 1979),
                                      item("s3", "movie", "Heat", std::nullopt, 1995)};
  const std::vector<Channel> incoming = {
      item("tmdb:603", "movie", "Matrix", 603),  // a backend entry: still appended at the end
      item("s1", "movie", "Dune", 438631),       // shown id
      item("n1", "movie", "Dune2", 438631),      // shown TMDB id
      item("n2", "movie", "Alien", 11, 1979),    // the name of a shown entry without TMDB id
      item("n3", "movie", "Heat", std::nullopt, 1995),
      item("n4", "movie", "Heat", std::nullopt, 2021),
      item("raw", "live", "Alien", std::nullopt, 1979, true)};
  // Four of the seven incoming rows repeat something shown. "n4" stays because 2021 is not 1995,
  // and "raw" stays although its name and year equal those of "s2". The shown entries keep their
  // places, so a list already on screen does not move when a page arrives.
  EXPECT_EQ(idsOf(appendSearchResults(incoming, shown)),
            (Ids{"s1", "s2", "s3", "tmdb:603", "n4", "raw"}));
}

}  // namespace
}  // namespace ombrix
