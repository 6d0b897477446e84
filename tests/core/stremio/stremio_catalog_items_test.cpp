// Add-on catalogue items as cards and live channels, the cached text of a
// rail, the configure address of an add-on, and genre names and ranking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/stremio/stremio_catalog_items.h"
#include "core/stremio/stremio_genre_ranking.h"

namespace ombrix {
namespace {

// The card id is picked in steps: a positive TMDB id wins, then an IMDb id of tt and digits, with
// or without its prefix, and otherwise the add-on's name and the item id are joined. The 0 and -1
// rows fall through to the IMDb step, and a bare "tt" falls through to the last.
TEST(StremioCatalogItems, ItemsBecomeCardsByTheirBestId) {
  // Year and rating are taken only when the text reads as a whole: " 2019 " is trimmed to 2019,
  // while "2019-2021" and "2019a" give no year and "N/A" gives no rating.
  const struct {
    const char* id;
    std::optional<int64_t> tmdbId;
    std::optional<std::string> releaseInfo;
    std::optional<std::string> rating;
    const char* expectedId;
    std::optional<int64_t> year;
    std::optional<double> expectedRating;
  } cases[] = {
      {"tt0111161", 278, "1994", "9.3", "tmdb:278", 1994, 9.3},
      {"tt0111161", 0, "2019-2021", "N/A", "imdb:tt0111161", std::nullopt, std::nullopt},
      {"imdb:tt42", -1, " 2019 ", "7.5", "imdb:tt42", 2019, 7.5},
      {"kitsu:42", std::nullopt, "", std::nullopt, "stremio:org.addon:kitsu:42", std::nullopt,
       std::nullopt},
      {"tt", std::nullopt, "2019a", "", "stremio:org.addon:tt", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    StremioMetaPreview item{.id = c.id,
                            .name = "Title",
                            .poster = "https://img.example/p.jpg",
                            .releaseInfo = c.releaseInfo,
                            .imdbRating = c.rating,
                            .tmdbId = c.tmdbId};
    // The item leaves its own type unset, so the "series" checked below comes from the argument.
    const Channel card = stremioPreviewToChannel(item, "org.addon", "series");
    SCOPED_TRACE(c.id);
    EXPECT_EQ(card.id, c.expectedId);
    EXPECT_EQ(card.tmdbYear, c.year);
    EXPECT_EQ(card.tmdbRating, c.expectedRating);
    // The value is kept even when it was unfit for the id: the rows with 0 and -1 still carry
    // those numbers here.
    EXPECT_EQ(card.tmdbId, c.tmdbId) << "the TMDB id as read";
    EXPECT_EQ(card.type, "series");
    EXPECT_EQ(card.sourceId, "");
    EXPECT_EQ(card.tmdbTitle.base, "Title");
    EXPECT_EQ(card.tmdbPosterUrl.base, "https://img.example/p.jpg");
    EXPECT_TRUE(card.isFromServerJson);
    EXPECT_EQ(card.qualityVariantCount, 1);
  }
}

TEST(StremioCatalogItems, CachedRailTextReadsBackToTheSameItems) {
  // The first item has many optional fields set and the second almost none, so both present and
  // absent values make the round trip.
  const std::vector<StremioMetaPreview> items{
      {.id = "tt1",
       .type = "movie",
       .name = "One",
       .poster = "p",
       .releaseInfo = "2020",
       .genres = std::vector<std::string>{"Drama"},
       .tmdbId = 5},
      {.id = "x", .type = "movie", .name = "Two"},
  };
  const nlohmann::json text = nlohmann::json::parse(stremioCatalogCacheText(items));
  EXPECT_EQ(text.size(), 1u);
  // The second item has few fields set and still yields 12 keys: an absent value is written as
  // null instead of being left out, as _tmdbId shows on the next line.
  EXPECT_EQ(text["metas"][1].size(), 12u);
  EXPECT_TRUE(text["metas"][1]["_tmdbId"].is_null());
  // The cached text goes through the reader for catalogue answers, so it has to keep that shape, a
  // single object with "metas". A null poster comes back as no value, not as an empty string.
  const auto back = StremioCatalogResponse::fromJson(text).metas;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].id, items[0].id);
  EXPECT_EQ(back[0].tmdbId, 5);
  EXPECT_EQ(back[0].genres, items[0].genres);
  EXPECT_EQ(back[0].releaseInfo, items[0].releaseInfo);
  EXPECT_EQ(back[1].poster, std::nullopt);
}

TEST(StremioCatalogItems, LiveRailsNumberOnlyTheCategoriesTheyMake) {
  StremioCatalogRail tv{.title = "TV", .addonId = "a", .type = "tv", .catalogId = "c1"};
  // One channel has only a logo and the other only a poster, to show that either picture stands in
  // for the other: the logo becomes the cover of the first, the poster the logo of the second.
  tv.previews = {{.id = "ch1", .name = "One", .logo = "logo"},
                 {.id = "ch2", .name = "Two", .poster = "poster"}};
  // The only item here has an empty id and is skipped, which leaves the rail without channels and
  // so without a category.
  StremioCatalogRail empty{.title = "Empty", .addonId = "a", .type = "tv", .catalogId = "c0"};
  empty.previews = {{.id = "", .name = "No id"}};
  StremioCatalogRail live{.title = "Live", .addonId = "b", .type = "live", .catalogId = "c2"};
  live.previews = {{.id = "ch1", .name = "Other add-on"}};
  const auto categories = stremioLiveCategoriesFromRails({tv, empty, live});
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].id, "stremio-live:a:tv:c1");
  EXPECT_EQ(categories[0].displayOrder, 1'000'000);
  EXPECT_EQ(categories[1].id, "stremio-live:b:live:c2");
  // Numbers are given out as categories are made, not by rail position. The live rail is third in
  // the list, yet it gets 1,000,001 because the empty rail used none.
  EXPECT_EQ(categories[1].displayOrder, 1'000'001);
  EXPECT_EQ(categories[0].channels[0]->coverUrl, "logo");
  EXPECT_EQ(categories[0].channels[1]->logoUrl, "poster");
  // The source id names the add-on, which keeps this "ch1" apart from the "ch1" of the other
  // add-on.
  EXPECT_EQ(categories[1].channels[0]->sourceId, "stremio-live:b");

  // Rebuilt from the same rails: the same value; any change of content, or
  // of the order of the channels, gives another.
  const uint64_t signature = stremioLiveCatalogueSignature(categories);
  // The empty rail is left out this time. It made no category before, so the result and its
  // signature stay the same.
  EXPECT_EQ(signature, stremioLiveCatalogueSignature(stremioLiveCategoriesFromRails({tv, live})));
  // Changes are made on a copy, so each comparison differs from the first build in one respect.
  StremioCatalogRail swapped = tv;
  std::swap(swapped.previews[0], swapped.previews[1]);
  EXPECT_NE(signature,
            stremioLiveCatalogueSignature(stremioLiveCategoriesFromRails({swapped, live})));
  StremioCatalogRail relogoed = tv;
  relogoed.previews[1].poster = "poster2";
  EXPECT_NE(signature,
            stremioLiveCatalogueSignature(stremioLiveCategoriesFromRails({relogoed, live})));
  // The last comparison may alter the rail itself, since nothing after it needs the first content.
  tv.previews[0].name = "Renamed";
  EXPECT_NE(signature, stremioLiveCatalogueSignature(stremioLiveCategoriesFromRails({tv, live})));
}

TEST(StremioCatalogItems, ConfigureAddressReplacesTheManifestTail) {
  // A final manifest.json or a trailing slash gives way to "configure". Unlike the base address
  // used for resources, this one keeps query and fragment, so "?x" and "#frag" end up after the
  // new tail. Text that is no address gives an empty string.
  const struct {
    const char* transport;
    const char* configure;
  } cases[] = {
      {"https://addon.example/abc/manifest.json?x", "https://addon.example/abc/configure?x"},
      {"https://addon.example/abc/manifest.json/", "https://addon.example/abc/configure"},
      {"http://h:8080/abc/", "http://h:8080/abc/configure"},
      {"https://h/abc#frag", "https://h/abc/configure#frag"},
      {"https://h/manifest.json", "https://h/configure"},
      {"not a url", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stremioConfigureUrl(c.transport), c.configure) << c.transport;
}

TEST(StremioGenreRanking, GenreNamesAndReleaseDates) {
  // The name is trimmed first and then looked up with its exact case. A name without an entry
  // comes back trimmed, so " Drama " becomes "Drama".
  EXPECT_EQ(normalizeStremioGenre("Science Fiction"), "Sci-Fi");
  EXPECT_EQ(normalizeStremioGenre(" Kids "), "Family");
  EXPECT_EQ(normalizeStremioGenre("Children"), "Family");
  EXPECT_EQ(normalizeStremioGenre("science fiction"), "science fiction") << "exact lookup";
  EXPECT_EQ(normalizeStremioGenre(" Drama "), "Drama");
  EXPECT_EQ(normalizeStremioGenre("Anime"), "Animation");

  EXPECT_EQ(parseStremioFullReleaseDate("2024-05-06"), DateTime::local(2024, 5, 6));
  // Only the written day counts: 10:00 UTC becomes local midnight of the same date, with no shift
  // between zones.
  EXPECT_EQ(parseStremioFullReleaseDate(" 2024-05-06T10:00:00Z"), DateTime::local(2024, 5, 6));
  // A year or a range is not a full date, 30 February does not exist, and a stray letter after the
  // day spoils the whole text.
  for (const char* text : {"2019", "2019-2021", "2024-02-30", "2024-05-06x", ""})
    EXPECT_EQ(parseStremioFullReleaseDate(text), std::nullopt) << text;
  EXPECT_EQ(parseStremioFullReleaseDate(std::nullopt), std::nullopt);
}

TEST(StremioGenreRanking, NewestFirstThenPopularityThenIdDescending) {
  const auto title = [](const std::string& id, std::optional<int64_t> tmdbId,
                        std::optional<int64_t> year) {
    Channel c{.id = id,
              .sourceId = "",
              .name = id,
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
    c.tmdbId = tmdbId;
    c.tmdbYear = year;
    return c;
  };
  std::vector<Channel> channels{
      title("imdb:tt1", std::nullopt, std::nullopt),
      title("tmdb:10", 10, std::nullopt),
      title("tmdb:9", 9, std::nullopt),
      title("tmdb:7", 7, 2031),
      title("tmdb:6", 6, 2025),
      title("tmdb:5", 5, 2025),
      title("tmdb:4", 4, 2025),
      title("tmdb:3", 3, std::nullopt),
  };
  // The first entry gives tmdb:3 a full date. The second is only a year, so tmdb:7 is still dated
  // by its own year, 2031, which lies ahead of the day passed in.
  const StremioReleaseInfoById infos{{"tmdb:3", "2025-03-01"}, {"tmdb:7", "2031"}};
  const StremioRelevanceByTmdbId relevance{
      {4, {.releaseDate = DateTime::local(2025, 6, 11)}},  // tomorrow: dropped
      {5, {.popularity = 9.0}},
      {10, {.popularity = 100.0}},  // undated: after every dated title
  };
  // Today is passed in, so the result does not depend on the clock. The list is ranked in place
  // and shrinks from eight titles to six, as tmdb:4 and tmdb:7 are not out yet.
  rankStremioGenreChannels(channels, infos, relevance, DateTime::local(2025, 6, 10));
  std::vector<std::string> ids;
  for (const auto& c : channels) ids.push_back(c.id);
  // The date 2025-03-01 puts tmdb:3 ahead of the titles that have just the year 2025. Among those,
  // popularity 9 lifts tmdb:5 over tmdb:6 despite its lower id. The undated titles follow, with
  // tmdb:10 first by popularity.
  EXPECT_EQ(ids, (std::vector<std::string>{"tmdb:3", "tmdb:5", "tmdb:6", "tmdb:10", "tmdb:9",
                                           "imdb:tt1"}));
}

TEST(StremioGenreRanking, RelevanceRepliesAreReadStrictly) {
  // An element that is no object, or whose id is not a number, is skipped and the rest is still
  // read.
  const auto read = stremioRelevanceFromJson(nlohmann::json::parse(
      R"({"items":[1,{"tmdb_id":"2"},{"tmdb_id":3,"release_date":"2020-01-02","popularity":4},
                   {"tmdb_id":3,"popularity":5.5}]})"));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(3).popularity, 5.5) << "a later element replaces an earlier one";
  // The later element replaces the earlier one as a whole, so the date 2020-01-02 is not carried
  // over.
  EXPECT_EQ(read.at(3).releaseDate, std::nullopt);
  EXPECT_TRUE(stremioRelevanceFromJson(nlohmann::json::object()).empty());
  // Leaving "items" out means no data, but an "items" of the wrong kind throws, and so does a
  // popularity that is text, unlike the skipped elements above.
  EXPECT_THROW(stremioRelevanceFromJson(nlohmann::json::parse(R"({"items":{}})")), std::exception);
  EXPECT_THROW(stremioRelevanceFromJson(
                   nlohmann::json::parse(R"({"items":[{"tmdb_id":1,"popularity":"x"}]})")),
               std::exception);
}

}  // namespace
}  // namespace ombrix
