/*
 * Checks how a single provider row, or a whole catalogue payload in JSON, turns into row patches,
 * category rows and links. The row tests build an XtreamItem from a literal, call one row
 * converter directly and compare its columns. The catalogue tests run parseCatalogue, where the
 * lists of several categories are merged, ordered and counted. Category ids tie the parts
 * together: canonicalCategoryId gives both the id a caller hides a category by and the id a link
 * carries.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/sources/xtream/xtream_payload_parser.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/category_id.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The fixed texts pin the exact id, so a change to what goes into it shows up even while equal
// names still agree with each other. Source and type are part of the input: "Sports" gets one id
// as live and another as movie.
TEST(CanonicalCategoryId, IsANameBasedIdOfTheTrimmedLowerCasedName) {
  EXPECT_EQ(canonicalCategoryId(" Sports ", "src1", "live"),
            "dc2cbb54-c026-5829-b119-0a13ab7aea32");
  EXPECT_EQ(canonicalCategoryId("sports", "src1", "live"), "dc2cbb54-c026-5829-b119-0a13ab7aea32");
  EXPECT_EQ(canonicalCategoryId("Sports", "src1", "movie"), "db6bf5cf-f539-5d26-8d81-1a98cc199f22");
  EXPECT_NE(canonicalCategoryId("Sports", "src2", "live"),
            canonicalCategoryId("Sports", "src1", "live"));
  // Lower casing has to reach accented letters too; a plain ASCII conversion would leave É as it
  // is and give two ids.
  EXPECT_EQ(canonicalCategoryId("Séries ÉTÉ", "s", "series"),
            canonicalCategoryId("séries été", "s", "series"));
}

XtreamItem item(const char* text) { return XtreamItem::fromJson(json::parse(text)); }

// A row without a usable id is refused as a whole instead of getting a default. Whole-number
// floats pass and lose their fraction, so 123.0 gives the reference "123".
TEST(XtreamPayloadParser, StreamIdsNeedANonZeroInteger) {
  const struct {
    const char* item;
    const char* ref;  // nullptr: no row
  } cases[] = {
      {R"({"stream_id":123.0,"name":"A"})", "123"},
      {R"({"stream_id":"77","name":"A"})", "77"},
      {R"({"stream_id":"0","name":"A"})", nullptr},
      {R"({"stream_id":"","name":"A"})", nullptr},
      {R"({"stream_id":null,"name":"A"})", nullptr},
      {R"({"stream_id":"abc","name":"A"})", nullptr},
      {R"({"name":"A"})", nullptr},
  };
  for (const auto& c : cases) {
    const auto row = XtreamPayloadParser::liveRowToRowPatch(item(c.item), "News", "src", 0);
    // The null case has to leave the loop here, because the checks below read c.ref as text and
    // convert it to a number.
    if (!c.ref) {
      EXPECT_FALSE(row) << c.item;
      continue;
    }
    ASSERT_TRUE(row) << c.item;
    EXPECT_EQ(row->sourceLocalRef.value(), c.ref);
    EXPECT_EQ(row->xtreamId.value(), std::stoll(c.ref));
  }
}

// The name "|FR| TF1 FHD" is split up: the country prefix goes, FHD moves to the quality column,
// and "TF1" remains as the cleaned name, with "tf1" for search and grouping.
TEST(XtreamPayloadParser, LiveRowColumns) {
  const auto row = XtreamPayloadParser::liveRowToRowPatch(
      item(R"({"stream_id":5,"name":"|FR| TF1 FHD","stream_icon":"http://i/x.png","rating":"7.5",
               "tmdb_id":"0","epg_channel_id":"tf1.fr","tv_archive":"1","tv_archive_duration":"3",
               "added":"1700000000"})"),
      "France", "src", 9);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type.value(), "live");
  EXPECT_EQ(row->cleanedName.value(), "TF1");
  EXPECT_EQ(row->searchName.value(), "tf1");
  EXPECT_EQ(row->liveGroupKey.value(), "tf1");
  // A patch column can be null or absent, and the two differ: the year of a live row is set to
  // null, while a tmdb_id of "0" further down leaves its column absent.
  EXPECT_TRUE(row->year.isNull());
  EXPECT_EQ(row->quality.value(), "FHD");
  EXPECT_EQ(row->sourcePosterUrl.value(), "http://i/x.png");
  EXPECT_EQ(row->sourceRating.value(), 7.5);
  EXPECT_TRUE(row->tmdbId.isAbsent());
  EXPECT_EQ(row->tvgId.value(), "tf1.fr");
  EXPECT_TRUE(row->tvArchive.value());
  EXPECT_EQ(row->tvArchiveDuration.value(), 3);
  EXPECT_EQ(row->addedAt.value().secondsSinceEpoch(), 1700000000);
  EXPECT_EQ(row->sourceOrder.value(), 9);
  EXPECT_TRUE(row->containerExtension.isAbsent());
  EXPECT_TRUE(row->streamUrl.isAbsent());
  // The hash is recomputed here over a row that already carries one, so the two agree as long as
  // the hash function leaves that column out.
  EXPECT_EQ(row->contentHash.value(), catalogueContentHash(*row));
  EXPECT_EQ(row->id.value().size(), 36u);

  // With the last argument false the row comes without a content hash. Missing archive fields
  // still give false and 0 rather than absent columns.
  const auto plain = XtreamPayloadParser::liveRowToRowPatch(item(R"({"stream_id":6,"name":"X"})"),
                                                            "", "src", 0, false);
  EXPECT_FALSE(plain->tvArchive.value());
  EXPECT_EQ(plain->tvArchiveDuration.value(), 0);
  EXPECT_TRUE(plain->contentHash.isAbsent());
}

TEST(XtreamPayloadParser, ValueRules) {
  using P = XtreamPayloadParser;
  auto v = [](const char* text) { return xtreamValueFromJson(json::parse(text)); };
  EXPECT_EQ(P::valueText(v("12.0")), "12");
  EXPECT_EQ(P::valueText(v("12.5")), "12.5");
  EXPECT_EQ(P::valueText(v("null")), "");
  // Text and numbers follow different integer rules: the text "12.5" is no integer and gives 0,
  // while the number 12.9 is cut to 12.
  EXPECT_EQ(P::_int(v("\"12.5\"")), 0);
  EXPECT_EQ(P::_int(v("12.9")), 12);
  // A rating has to be above zero, so "0" and "-1" count as no rating, just like text that is no
  // number.
  for (const char* rating : {"\"0\"", "\"-1\"", "\"\"", "\"x\"", "null", "[]"}) {
    EXPECT_FALSE(P::optionalDouble(v(rating))) << rating;
  }
  EXPECT_EQ(P::optionalDouble(v("\"7.5\"")), 7.5);
  EXPECT_FALSE(P::parseUnixTimestamp(v("\"0\"")));
  EXPECT_FALSE(P::parseUnixTimestamp(v("\"abc\"")));
  // This is the largest 64-bit signed integer. It parses as a number but is still refused as a
  // time, both as text and as a JSON number.
  EXPECT_FALSE(P::parseUnixTimestamp(v("\"9223372036854775807\"")));
  EXPECT_FALSE(P::parseUnixTimestamp(v("9223372036854775807")));
}

// A null last_modified hands over to added, giving 100. An empty text counts as present, so the
// second row gets no time at all although added is there.
TEST(XtreamPayloadParser, SeriesAddedFallsBackOnlyForMissingOrNullLastModified) {
  const auto fallback = XtreamPayloadParser::seriesRowToRowPatch(
      item(R"({"series_id":1,"name":"S","last_modified":null,"added":"100","cover":"c"})"), "", "s",
      0);
  EXPECT_EQ(fallback->addedAt.value().secondsSinceEpoch(), 100);
  EXPECT_EQ(fallback->sourcePosterUrl.value(), "c");
  EXPECT_TRUE(fallback->liveGroupKey.isAbsent());
  const auto emptyText = XtreamPayloadParser::seriesRowToRowPatch(
      item(R"({"series_id":1,"name":"S","last_modified":"","added":"100"})"), "", "s", 0);
  EXPECT_TRUE(emptyText->addedAt.isAbsent());
}

// The rows come out as movies, then series, then live. The parsed JSON object keeps its keys
// sorted by name, so this order has to come from the parser and not from the payload.
TEST(XtreamPayloadParser, ParseCatalogueOrdersTypesAndHonoursHiddenCategories) {
  const json payload = json::parse(R"({
    "vod_categories": [{"category_id": "1", "category_name": "Films"},
                       {"category_id": "2", "category_name": ""},
                       {"category_id": "3", "category_name": "Empty"}],
    "vod_streams": {"1": [{"stream_id": 10, "name": "Movie 2019 FHD", "container_extension": "mkv"},
                          {"stream_id": 11, "name": "Other"}],
                    "2": [{"stream_id": 12, "name": "Nameless category"}],
                    "3": []},
    "series_categories": [{"category_id": 4, "category_name": "Shows"}],
    "series_list": {"4": [{"series_id": "20", "name": "Show"}, "junk"]},
    "live_categories": [{"category_id": "7", "category_name": "Hidden"},
                        {"category_id": "8", "category_name": "Visible"}],
    "live_streams": {"7": [{"stream_id": 30, "name": "Shared"}],
                     "8": [{"stream_id": 30, "name": "Shared"}, {"stream_id": 31, "name": "Own"},
                           {"stream_id": "0", "name": "Zero"}]}
  })");
  const std::string hidden = canonicalCategoryId("Hidden", "src", "live");
  const auto result = XtreamPayloadParser::parseCatalogue(payload, "src", {hidden});

  ASSERT_EQ(result.channels.size(), 5u);
  std::vector<std::string> refs;
  // Source order is one sequence over all types: the movies take 0 and 1, the series 2 and the
  // live rows 3 and 4.
  for (size_t i = 0; i < result.channels.size(); ++i) {
    refs.push_back(result.channels[i].sourceLocalRef.value());
    EXPECT_EQ(result.channels[i].sourceOrder.value(), static_cast<int64_t>(i));
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"10", "11", "20", "30", "31"}));
  EXPECT_EQ(result.channels[0].cleanedName.value(), "Movie (2019)");
  EXPECT_EQ(result.channels[0].year.value(), 2019);
  // Movies name the quality by resolution, so FHD becomes "1080p" here, where a live row keeps
  // "FHD".
  EXPECT_EQ(result.channels[0].quality.value(), "1080p");
  EXPECT_EQ(result.channels[0].containerExtension.value(), "mkv");

  // Categories: empty name and empty stream list give no row; the hidden one keeps its row.
  ASSERT_EQ(result.categories.size(), 4u);
  EXPECT_EQ(result.categories[0].name.value(), "Films");
  EXPECT_EQ(result.categories[0].displayOrder.value(), 0);
  EXPECT_EQ(result.categories[2].id.value(), hidden);
  // Display order starts again for each type: Visible is the fourth category row but the second
  // live one, hence 1.
  EXPECT_EQ(result.categories[3].displayOrder.value(), 1);

  // The shared stream is linked to the visible category only.
  EXPECT_EQ(result.links[3].channelId.value(), result.channels[3].id.value());
  EXPECT_EQ(result.links[3].categoryId.value(), canonicalCategoryId("Visible", "src", "live"));

  // The first three counts are of rows kept, the provider counts of elements received. Live
  // receives 1 + 3 = 4, but stream 30 is listed twice and id "0" gives no row, which leaves 2. The
  // series count of 2 includes "junk".
  EXPECT_EQ(result.moviesCount, 2);
  EXPECT_EQ(result.seriesCount, 1);
  EXPECT_EQ(result.liveCount, 2);
  EXPECT_EQ(result.providerMoviesCount, 3);
  EXPECT_EQ(result.providerSeriesCount, 2);
  EXPECT_EQ(result.providerLiveCount, 4);
}

TEST(XtreamPayloadParser, FirstCategoryListingAStreamWins) {
  const json payload = json::parse(R"({
    "live_categories": [{"category_id": "1", "category_name": "A"}, {"category_id": "2", "category_name": "B"}],
    "live_streams": {"2": [{"stream_id": 5, "name": "X"}], "1": [{"stream_id": 5, "name": "X"}]}})");
  const auto result = XtreamPayloadParser::parseCatalogue(payload, "src");
  ASSERT_EQ(result.channels.size(), 1u);
  EXPECT_EQ(result.links[0].categoryId.value(), canonicalCategoryId("A", "src", "live"));
  // B keeps its category row even though its one stream is linked to A.
  EXPECT_EQ(result.categories.size(), 2u);
}

}  // namespace
}  // namespace ombrix
