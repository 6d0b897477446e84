/*
 * Checks the snapshot that carries a Channel through a route and back. Writing is pinned by key
 * order, null handling and number format, and a second writer that appends text directly must give
 * the same bytes as dumping the snapshot. Reading is checked by round trips from memory and from
 * text, by defaults for some missing keys, and by a parameterized suite of damaged snapshots. Two
 * fixtures, one filled and one sparse, supply the items for these tests.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/channel.h"
#include "models/channel_route_snapshot_text.h"

namespace ombrix {
namespace {

using nlohmann::ordered_json;

// The rating and premiere flag are parameters because their keys are left out when unset. The
// category, icon and catch-up id stay unset, which gives the null case.
EpgProgram program(std::string id, std::optional<double> stars, std::optional<bool> premiere) {
  EpgProgram p;
  p.id = std::move(id);
  p.tvgId = "tf1.fr";
  p.title = "News";
  p.description = "Daily";
  p.startTime = DateTime::utc(2024, 3, 1, 20, 0);
  // The half second makes the written time show its fraction.
  p.endTime = DateTime::utc(2024, 3, 1, 20, 45, 0, 500);
  p.starRating = stars;
  p.isPremiere = premiere;
  p.sourceId = "src-1";
  // A local time with 7 microseconds, unlike the UTC times above, so both forms of date text occur
  // in one program.
  p.createdAt = DateTime::local(2024, 3, 1, 8, 0, 0, 0, 7);
  return p;
}

// An item with every field set to a value other than its default.
Channel fullChannel() {
  // Related fields get different values, such as the title "T" and the sort title "sort", so a
  // writer or reader that mixed them up would be caught. The guide has one program in each of its
  // three places, with the optional program values set, unset and false.
  Channel c{
      .id = "c1",
      .sourceId = "src-1",
      .sourceLocalRef = "ref",
      .name = "TF1 HD",
      .streamUrl = "http://h/live/1.ts",
      .logoUrl = "logo",
      .groupTitle = "FR",
      .type = "live",
      .tvgId = "tf1.fr",
      .tmdbId = 12,
      .tmdbTitle = {.base = "T", .fr = "Tfr", .es = "Tes", .tr = "Ttr"},
      .tmdbPosterUrl = {.base = "P", .fr = "Pfr", .es = "Pes", .tr = "Ptr"},
      .tmdbBackdropUrl = {.base = "B", .fr = "Bfr", .es = "Bes", .tr = "Btr"},
      .tmdbLogoUrl = {.base = "L", .fr = "Lfr", .es = "Les", .tr = "Ltr"},
      .tmdbOverview = {.base = "O", .fr = "Ofr", .es = "Oes", .tr = "Otr"},
      .tmdbRating = 7.0,
      .tmdbSortTitle = "sort",
      .tmdbSortRating = 0.1,
      .tmdbPopularity = 1234.5678,
      .tmdbVoteCount = 99,
      .tmdbReleaseDate = "2001-02-03",
      .tmdbGenres = std::vector<int64_t>{28, 12},
      .tmdbYear = 2001,
      .tmdbCertification = "PG",
      .tmdbCertificationAge = 12,
      .tmdbIsKidsSafe = false,
      .tmdbMatchedAt = "2024-01-01T00:00:00Z",
      .seriesName = "S",
      .seasonNumber = 2,
      .episodeNumber = 3,
      .releaseDate = "2001",
      .runtime = "90",
      .createdAt = DateTime::utc(2024, 5, 6, 7, 8, 9, 123, 456),
      .xtreamId = 5,
      .containerExtension = "ts",
      .coverUrl = "cover",
      .plot = "plot",
      .ratingValue = "7.0",
      .quality = "FHD",
      .tmdbRuntime = 95,
      .tvArchive = true,
      .tvArchiveDuration = 3,
      .catchupUrlTemplate = "tpl",
      .catchupCorrectionSeconds = -60,
      .streamHeaders = {{"User-Agent", "UA"}, {"Referer", "R"}},
      .epg = ChannelEpg{program("now", 0.8, true),
                        {program("past", std::nullopt, std::nullopt)},
                        {program("next", 1.0, false)}},
      .liveGroupKey = "g",
      .userRename = "Mine",
      .qualityVariantCount = 3,
      .useRawLiveName = true,
      .isFromServerJson = true,
      .favoritePosition = 4,
      .virtualFavoriteId = "vf",
  };
  return c;
}

// Leaves the optional fields unset and uses a local creation time, the counterpart to the UTC time
// of the full item.
Channel minimalChannel() {
  return Channel{.id = "m1",
                 .sourceId = "",
                 .name = "Film",
                 .streamUrl = "",
                 .type = "movie",
                 .createdAt = DateTime::local(2023, 1, 2, 3, 4, 5)};
}

TEST(ChannelRouteSnapshot, WritesAllKeysInFieldOrder) {
  // ordered_json keeps keys in the order they were written; the plain json type sorts them, which
  // would hide a change of order.
  const ordered_json s = fullChannel().toRouteSnapshot();
  std::vector<std::string> keys;
  for (const auto& item : s.items()) keys.push_back(item.key());
  // The full item is needed for this list, because "useRawLiveName" is written only when set. A
  // field added to the snapshot must be added here at its place.
  const std::vector<std::string> expected = {"id",
                                             "sourceId",
                                             "sourceLocalRef",
                                             "name",
                                             "streamUrl",
                                             "logoUrl",
                                             "groupTitle",
                                             "type",
                                             "tvgId",
                                             "tmdbId",
                                             "tmdbTitle",
                                             "tmdbTitleFr",
                                             "tmdbTitleEs",
                                             "tmdbTitleTr",
                                             "tmdbPosterUrl",
                                             "tmdbPosterUrlFr",
                                             "tmdbPosterUrlEs",
                                             "tmdbPosterUrlTr",
                                             "tmdbBackdropUrl",
                                             "tmdbBackdropUrlFr",
                                             "tmdbBackdropUrlEs",
                                             "tmdbBackdropUrlTr",
                                             "tmdbLogoUrl",
                                             "tmdbLogoUrlFr",
                                             "tmdbLogoUrlEs",
                                             "tmdbLogoUrlTr",
                                             "tmdbOverview",
                                             "tmdbOverviewFr",
                                             "tmdbOverviewEs",
                                             "tmdbOverviewTr",
                                             "tmdbRating",
                                             "tmdbSortTitle",
                                             "tmdbSortRating",
                                             "tmdbPopularity",
                                             "tmdbVoteCount",
                                             "tmdbReleaseDate",
                                             "tmdbGenres",
                                             "tmdbYear",
                                             "tmdbCertification",
                                             "tmdbCertificationAge",
                                             "tmdbIsKidsSafe",
                                             "tmdbMatchedAt",
                                             "seriesName",
                                             "seasonNumber",
                                             "episodeNumber",
                                             "releaseDate",
                                             "runtime",
                                             "createdAt",
                                             "xtreamId",
                                             "containerExtension",
                                             "coverUrl",
                                             "plot",
                                             "ratingValue",
                                             "quality",
                                             "tmdbRuntime",
                                             "tvArchive",
                                             "tvArchiveDuration",
                                             "catchupUrlTemplate",
                                             "catchupCorrectionSeconds",
                                             "streamHeaders",
                                             "epg",
                                             "liveGroupKey",
                                             "userRename",
                                             "qualityVariantCount",
                                             "useRawLiveName",
                                             "_isFromServerJson",
                                             "favoritePosition",
                                             "virtualFavoriteId"};
  EXPECT_EQ(keys, expected);
  // UTC times end in Z, and a time with microseconds is written with six digits.
  EXPECT_EQ(s["createdAt"], "2024-05-06T07:08:09.123456Z");

  std::vector<std::string> programKeys;
  // The snapshot is const, so indexing does not create a missing key; the full item guarantees
  // that this program exists.
  for (const auto& item : s["epg"]["current_program"].items()) programKeys.push_back(item.key());
  // Guide keys use underscores, unlike the channel's own keys, and the three unset texts are still
  // listed.
  EXPECT_EQ(programKeys,
            (std::vector<std::string>{"id", "tvg_id", "title", "description", "start_time",
                                      "end_time", "category", "icon_url", "catchup_id",
                                      "star_rating", "is_premiere", "source_id", "created_at"}));
  // With no microseconds, three digits are written.
  EXPECT_EQ(s["epg"]["current_program"]["end_time"], "2024-03-01T20:45:00.500Z");
  // A local time has no Z; that missing suffix is how the reader tells it from a UTC one.
  EXPECT_EQ(s["epg"]["current_program"]["created_at"], "2024-03-01T08:00:00.000007");
}

TEST(ChannelRouteSnapshot, OptionalKeysAndNulls) {
  const ordered_json s = minimalChannel().toRouteSnapshot();
  // One fewer than the full list of 68 keys, the missing one being "useRawLiveName".
  EXPECT_EQ(s.size(), 67u);
  EXPECT_FALSE(s.contains("useRawLiveName"));
  // Other unset values are written as null, so their keys stay present.
  EXPECT_TRUE(s["epg"].is_null());
  EXPECT_TRUE(s["tmdbGenres"].is_null());
  EXPECT_TRUE(s["sourceLocalRef"].is_null());
  // An empty header map is written as an empty object, not as null.
  EXPECT_EQ(s["streamHeaders"], ordered_json::object());
  EXPECT_EQ(s["tvArchiveDuration"], 0);
  EXPECT_EQ(s["qualityVariantCount"], 1);

  Channel withGuide = minimalChannel();
  withGuide.epg = ChannelEpg{std::nullopt, {}, {program("a", std::nullopt, std::nullopt)}};
  const ordered_json guide = withGuide.toRouteSnapshot()["epg"];
  EXPECT_TRUE(guide["current_program"].is_null());
  // An empty program list is an empty array, while the missing current program above is null.
  EXPECT_EQ(guide["past_programs"], ordered_json::array());
  // The lines below index the first program, so the test must stop if there is none.
  ASSERT_EQ(guide["future_programs"].size(), 1u);
  // Within a program the two conventions meet: an unset rating or premiere flag drops its key, an
  // unset category stays as null.
  EXPECT_FALSE(guide["future_programs"][0].contains("star_rating"));
  EXPECT_FALSE(guide["future_programs"][0].contains("is_premiere"));
  EXPECT_TRUE(guide["future_programs"][0]["category"].is_null());
}

// If 7.0 were written as 7, it would parse back as an integer and change its JSON kind.
TEST(ChannelRouteSnapshot, WholeNumberDoublesKeepTheirFraction) {
  const std::string text = fullChannel().toRouteSnapshot().dump();
  EXPECT_NE(text.find(R"("tmdbRating":7.0,)"), std::string::npos);
  EXPECT_NE(text.find(R"("star_rating":1.0,)"), std::string::npos);
  // The comma is part of the searched text, so a count written as 99.0 would not match.
  EXPECT_NE(text.find(R"("tmdbVoteCount":99,)"), std::string::npos);
}

// The text writer builds the JSON without the snapshot object, so the two can drift apart when a
// field is added or a format changes. Comparing against the dump catches that.
TEST(ChannelRouteSnapshot, TextWriterMatchesTheDumpedSnapshot) {
  Channel escaped = minimalChannel();
  // Covers the characters JSON must escape, among them the control character 0x01, next to 0x7f,
  // which the dump writes as it is.
  escaped.name = "Quote \" back\\slash\ttab\x01 ctl \x7f del";
  escaped.groupTitle = "Télé 1 – ☃";
  // Header keys need the same escaping as values, so one key contains quotes.
  escaped.streamHeaders = {{"X-\"Key\"", "v\n"}, {"A", ""}};
  // A very large and a very small number check that both writers choose the same digits and
  // exponent form.
  escaped.tmdbRating = 1e21;
  escaped.tmdbPopularity = -0.000123;
  // A set but empty list must give an empty array, where an unset one gives null.
  escaped.tmdbGenres = std::vector<int64_t>{};
  // A guide without programs is still an object, in contrast to the item below that has no guide.
  escaped.epg = ChannelEpg{std::nullopt, {}, {}};
  Channel noGuide = fullChannel();
  noGuide.epg.reset();
  // Drops the optional key from an otherwise full item, which tests the commas around the gap.
  noGuide.useRawLiveName = false;
  for (const Channel& c : {fullChannel(), minimalChannel(), escaped, noGuide}) {
    // Starting with some text shows that the writer appends and leaves what was there.
    std::string text = "prefix";
    appendChannelRouteSnapshotText(text, c);
    EXPECT_EQ(text, "prefix" + c.toRouteSnapshot().dump());
  }
  Channel invalid = minimalChannel();
  // The byte 0xff cannot occur in UTF-8. The dump throws type_error for such text, and the text
  // writer must fail in the same way.
  invalid.name = "bad \xff text";
  std::string text;
  EXPECT_THROW(appendChannelRouteSnapshotText(text, invalid), nlohmann::json::type_error);
}

// The ASSERT lines leave this helper, not the calling test, so the caller goes on to its next
// comparison after a failure.
void expectSameItem(const Channel& a, const Channel& b) {
  // The snapshot holds every field losslessly, so equal snapshots mean equal items.
  EXPECT_EQ(a.toRouteSnapshot().dump(), b.toRouteSnapshot().dump());
  // These repeat part of the snapshot comparison on the fields themselves, which also catches a
  // value lost before both items are written.
  EXPECT_EQ(a.createdAt, b.createdAt);
  EXPECT_EQ(a.createdAt.isUtc(), b.createdAt.isUtc());
  EXPECT_EQ(a.tmdbRating, b.tmdbRating);
  EXPECT_EQ(a.tmdbPopularity, b.tmdbPopularity);
  EXPECT_EQ(a.tmdbGenres, b.tmdbGenres);
  EXPECT_EQ(a.streamHeaders, b.streamHeaders);
  EXPECT_EQ(a.useRawLiveName, b.useRawLiveName);
  EXPECT_EQ(a.isFromServerJson, b.isFromServerJson);
  // Both items must agree on having a guide before it is dereferenced; the same holds for the
  // current program below.
  ASSERT_EQ(a.epg.has_value(), b.epg.has_value());
  if (a.epg) {
    ASSERT_EQ(a.epg->currentProgram.has_value(), b.epg->currentProgram.has_value());
    if (a.epg->currentProgram) {
      EXPECT_TRUE(a.epg->currentProgram->hasSameScheduleData(*b.epg->currentProgram));
      // Compared on its own, beside the schedule data.
      EXPECT_EQ(a.epg->currentProgram->createdAt, b.epg->currentProgram->createdAt);
    }
    // The sizes are enough here, since the dumps above already compare the programs' contents.
    EXPECT_EQ(a.epg->pastPrograms.size(), b.epg->pastPrograms.size());
    EXPECT_EQ(a.epg->futurePrograms.size(), b.epg->futurePrograms.size());
  }
}

TEST(ChannelRouteSnapshot, RoundTripsInMemoryAndThroughJsonText) {
  for (const Channel& original : {fullChannel(), minimalChannel()}) {
    const ordered_json snapshot = original.toRouteSnapshot();
    // Read straight from memory, the values keep the kinds the writer gave them.
    expectSameItem(original, Channel::fromRouteSnapshot(snapshot));
    // Read from text, the number kinds depend on how the digits were written.
    expectSameItem(original, Channel::fromRouteSnapshot(ordered_json::parse(snapshot.dump())));
    // The plain json type sorts its keys, so this passes only if the reader finds members by name
    // and not by position.
    expectSameItem(original, Channel::fromRouteSnapshot(nlohmann::json::parse(snapshot.dump())));
  }
}

TEST(ChannelRouteSnapshot, UtcCreationTimeWithMicrosecondsComesBackUtc) {
  Channel c = minimalChannel();
  // The last six digits, 123'456, are the part below a second; a reader working in milliseconds
  // would keep just 123'000.
  c.createdAt = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456, /*isUtc=*/true);
  const Channel back = Channel::fromRouteSnapshot(ordered_json::parse(c.toRouteSnapshot().dump()));
  EXPECT_EQ(back.createdAt, c.createdAt);
  // Checked apart from the time, because the flag decides whether the next snapshot is written
  // with a Z.
  EXPECT_TRUE(back.createdAt.isUtc());
  EXPECT_EQ(back.createdAt.microsecondsSinceEpoch() % 1'000'000, 123'456);

  // A leap day one second before midnight, with 999 milliseconds and 1 microsecond, so rounding at
  // any step would move it to another date or value.
  c.createdAt = DateTime::local(2020, 2, 29, 23, 59, 59, 999, 1);
  const Channel local = Channel::fromRouteSnapshot(c.toRouteSnapshot());
  EXPECT_EQ(local.createdAt, c.createdAt);
  EXPECT_FALSE(local.createdAt.isUtc());
}

TEST(ChannelRouteSnapshot, RawLiveNameFlagWrittenOnlyWhenTrue) {
  Channel c = minimalChannel();
  // The missing key must read as false, or dropping it when writing would change the item.
  EXPECT_FALSE(Channel::fromRouteSnapshot(c.toRouteSnapshot()).useRawLiveName);
  c.useRawLiveName = true;
  const ordered_json s = c.toRouteSnapshot();
  EXPECT_EQ(s["useRawLiveName"], true);
  EXPECT_TRUE(Channel::fromRouteSnapshot(s).useRawLiveName);
}

TEST(ChannelRouteSnapshot, MissingDefaultsReadBack) {
  ordered_json s = minimalChannel().toRouteSnapshot();
  // These keys may be missing; each reads as the default a new item has, such as 1 for the variant
  // count.
  for (const char* key : {"qualityVariantCount", "tvArchive", "tvArchiveDuration",
                          "catchupCorrectionSeconds", "streamHeaders", "_isFromServerJson"}) {
    s.erase(key);
  }
  // Unknown keys are ignored and do not fail the read.
  s["unknownKey"] = "ignored";
  const Channel c = Channel::fromRouteSnapshot(s);
  EXPECT_EQ(c.qualityVariantCount, 1);
  EXPECT_FALSE(c.tvArchive);
  EXPECT_EQ(c.tvArchiveDuration, 0);
  EXPECT_EQ(c.catchupCorrectionSeconds, 0);
  EXPECT_TRUE(c.streamHeaders.empty());
  EXPECT_FALSE(c.isFromServerJson);
}

// One way to damage the full snapshot. When removesKey is set, value is ignored.
struct SnapshotFault {
  const char* key;
  ordered_json value;
  bool removesKey = false;
};
// Named by the key and the value (ctest lists each case by it).
void PrintTo(const SnapshotFault& c, std::ostream* out) {
  // Tells a removed key from one set to null, which would otherwise print alike.
  std::string value = c.removesKey ? std::string("removed") : c.value.dump();
  // Keeps double quotes out of the printed case name.
  for (char& ch : value)
    if (ch == '"') ch = '\'';
  *out << c.key << "=" << value;
}

class ChannelRouteSnapshotRejects : public ::testing::TestWithParam<SnapshotFault> {};

// One fault rejects the whole snapshot, also when it sits inside the guide or a list. The full
// item is used because its values are all set and valid, so the fault is the sole cause of the
// error.
TEST_P(ChannelRouteSnapshotRejects, TheWholeSnapshot) {
  const SnapshotFault& fault = GetParam();
  ordered_json s = fullChannel().toRouteSnapshot();
  if (fault.removesKey) {
    s.erase(fault.key);
  } else {
    // Assigning to an existing key keeps its place and changes just the value.
    s[fault.key] = fault.value;
  }
  // Any exception will do, since the faults range from wrong kinds to text that is no date.
  EXPECT_ANY_THROW(Channel::fromRouteSnapshot(s)) << fault.key;
}

// Stricter than the backend reader: a missing stream URL, a fractional vote
// count and a numeric release date or runtime all fail.
INSTANTIATE_TEST_SUITE_P(
    WrongKinds, ChannelRouteSnapshotRejects,
    ::testing::Values(SnapshotFault{"streamUrl", nullptr, true}, SnapshotFault{"id", nullptr},
                      SnapshotFault{"createdAt", "not a date"}, SnapshotFault{"createdAt", 12},
                      SnapshotFault{"tmdbVoteCount", 12.5}, SnapshotFault{"releaseDate", 2001},
                      SnapshotFault{"runtime", 90}, SnapshotFault{"tmdbId", "12"},
                      SnapshotFault{"tmdbGenres", ordered_json{28, "x"}},
                      SnapshotFault{"tvArchive", 1}, SnapshotFault{"qualityVariantCount", 2.0},
                      SnapshotFault{"useRawLiveName", "yes"},
                      SnapshotFault{"streamHeaders", ordered_json{{"A", 1}}},
                      SnapshotFault{"epg", ordered_json{{"past_programs", "x"}}},
                      SnapshotFault{"epg", ordered_json{{"current_program", {{"title", "t"}}}}}));

// A guide that is no object is dropped and the rest of the item is kept. Once it is an object its
// contents are strict, as the rejected "past_programs" text above shows.
TEST(ChannelRouteSnapshot, GuideOfAnotherKindIsNoGuide) {
  ordered_json s = fullChannel().toRouteSnapshot();
  s["epg"] = "later";
  EXPECT_FALSE(Channel::fromRouteSnapshot(s).epg);
}

}  // namespace
}  // namespace ombrix
