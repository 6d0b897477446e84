/*
 * Checks how Channel::fromJson reads a backend object. The tests begin with a small valid object
 * and change one member at a time, so a failure points at that member. Most members are strict
 * about their JSON kind and one wrong kind rejects the whole object, while a few accept other
 * kinds. The rejected cases run as a parameterized suite in which the key and value name the case.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/channel.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Holds just the members the tests use as a valid base. stream_url is missing on purpose, since
// its absence reads as an empty text.
json minimalObject() {
  return json{{"id", "42"},
              {"source_id", "src-1"},
              {"name", "Film"},
              {"type", "movie"},
              {"created_at", "2024-03-01T10:20:30.000Z"}};
}

// Replaces a member that is already there. A null value is stored as null, which is not the same
// as removing the key.
json withMember(const char* key, json value) {
  json object = minimalObject();
  object[key] = std::move(value);
  return object;
}

// The numbers are chosen to cross kinds: an integer rating, a fractional vote count and a numeric
// release date must all be accepted.
TEST(ChannelFromJson, ReadsEveryMemberOfAFullObject) {
  const json object = json::parse(R"({
    "id": "tmdb:550", "source_id": "src-1", "source_local_ref": "ref-9", "name": "Fight Club",
    "stream_url": "http://h/s.mkv", "logo_url": "http://h/l.png", "group_title": "Films",
    "type": "movie", "tvg_id": "fc.tv", "tmdb_id": 550,
    "tmdb_title": "Fight Club", "tmdb_title_fr": "Fight Club FR", "tmdb_title_es": "El club",
    "tmdb_title_tr": "Dovus Kulubu", "tmdb_poster_url": "p", "tmdb_poster_url_fr": "pf",
    "tmdb_poster_url_es": "pe", "tmdb_poster_url_tr": "pt", "tmdb_backdrop_url": "b",
    "tmdb_backdrop_url_fr": "bf", "tmdb_backdrop_url_es": "be", "tmdb_backdrop_url_tr": "bt",
    "tmdb_logo_url": "l", "tmdb_logo_url_fr": "lf", "tmdb_logo_url_es": "le",
    "tmdb_logo_url_tr": "lt", "tmdb_overview": "o", "tmdb_overview_fr": "of",
    "tmdb_overview_es": "oe", "tmdb_overview_tr": "ot", "tmdb_rating": 7,
    "tmdb_popularity": 61.5, "tmdb_vote_count": 1234.9, "tmdb_release_date": "1999-10-15",
    "tmdb_genres": [18, 53], "tmdb_year": 1999, "tmdb_certification": "R",
    "tmdb_certification_age": 18, "tmdb_is_kids_safe": false, "tmdb_matched_at": "2024-01-01",
    "series_name": "S", "season_number": 1, "episode_number": 2, "release_date": 2020,
    "runtime": "139", "created_at": "2024-03-01T10:20:30.123456Z", "xtream_id": 77,
    "container_extension": "mkv", "cover_url": "c", "plot": "pl", "rating_value": "8.4",
    "quality": "FHD", "tmdb_runtime": 139, "tv_archive": true, "tv_archive_duration": 7,
    "catchup_url_template": "t", "catchup_correction_seconds": -30,
    "stream_headers": {"User-Agent": "UA", "Referer": "R"},
    "epg": {"current_program": {"title": "Now", "start_time": "2024-03-01T10:00:00Z",
            "end_time": "2024-03-01T11:00:00Z", "created_at": "2024-03-01T09:00:00Z"}},
    "favorite_position": 3
  })");
  const Channel c = Channel::fromJson(object);
  EXPECT_EQ(c.id, "tmdb:550");
  EXPECT_EQ(c.sourceLocalRef, "ref-9");
  EXPECT_EQ(c.streamUrl, "http://h/s.mkv");
  EXPECT_EQ(c.tmdbId, 550);
  EXPECT_EQ(c.tmdbTitle.tr, "Dovus Kulubu");
  EXPECT_EQ(c.tmdbLogoUrl.es, "le");
  EXPECT_EQ(c.tmdbOverview.fr, "of");
  // The integer 7 is accepted for a fractional field, and the sort rating is filled from it.
  EXPECT_EQ(c.tmdbRating, 7.0);
  EXPECT_EQ(c.tmdbSortRating, 7.0);
  EXPECT_EQ(c.tmdbSortTitle, "Fight Club");
  EXPECT_EQ(c.tmdbPopularity, 61.5);
  EXPECT_EQ(c.tmdbVoteCount, 1234);  // truncated
  EXPECT_EQ(c.tmdbGenres, (std::vector<int64_t>{18, 53}));
  EXPECT_EQ(c.tmdbIsKidsSafe, false);
  // A number is turned into text, so 2020 becomes "2020".
  EXPECT_EQ(c.releaseDate, "2020");
  EXPECT_EQ(c.runtime, "139");
  // The digits .123456 split into 123 milliseconds and 456 microseconds; none may be lost.
  EXPECT_EQ(c.createdAt, DateTime::utc(2024, 3, 1, 10, 20, 30, 123, 456));
  EXPECT_EQ(c.xtreamId, 77);
  EXPECT_TRUE(c.tvArchive);
  EXPECT_EQ(c.tvArchiveDuration, 7);
  EXPECT_EQ(c.catchupCorrectionSeconds, -30);
  EXPECT_EQ(c.streamHeaders,
            (std::map<std::string, std::string>{{"User-Agent", "UA"}, {"Referer", "R"}}));
  // Stops the test before the next line would dereference a missing program.
  ASSERT_TRUE(c.epg && c.epg->currentProgram);
  EXPECT_EQ(c.epg->currentProgram->title, "Now");
  EXPECT_EQ(c.favoritePosition, 3);
  // Fixed by this builder.
  EXPECT_TRUE(c.isFromServerJson);
  EXPECT_EQ(c.qualityVariantCount, 1);
  EXPECT_FALSE(c.useRawLiveName);
  EXPECT_FALSE(c.liveGroupKey || c.userRename || c.virtualFavoriteId);
}

TEST(ChannelFromJson, AbsentMembersTakeTheirDefaults) {
  // Absence is no error for these members: they become empty, zero, false or unset.
  const Channel c = Channel::fromJson(minimalObject());
  EXPECT_EQ(c.streamUrl, "");
  EXPECT_FALSE(c.tvArchive);
  EXPECT_EQ(c.tvArchiveDuration, 0);
  EXPECT_EQ(c.catchupCorrectionSeconds, 0);
  EXPECT_TRUE(c.streamHeaders.empty());
  EXPECT_FALSE(c.epg);
  EXPECT_FALSE(c.tmdbId || c.tmdbRating || c.tmdbGenres || c.releaseDate);
  EXPECT_TRUE(c.createdAt.isUtc()) << "a zone suffix reads as UTC";
  // A date-time without a zone reads as local time.
  EXPECT_EQ(Channel::fromJson(withMember("created_at", "2024-03-01T10:20:30")).createdAt,
            DateTime::local(2024, 3, 1, 10, 20, 30));
}

TEST(ChannelFromJson, LenientMembers) {
  // An "epg" that is not an object is no guide; release date and runtime take any value as text.
  EXPECT_FALSE(Channel::fromJson(withMember("epg", "soon")).epg);
  // An array is not an object either, so it gives no guide and does not throw.
  EXPECT_FALSE(Channel::fromJson(withMember("epg", json::array({1}))).epg);
  // The fraction survives the change to text, so 95.0 does not become "95".
  EXPECT_EQ(Channel::fromJson(withMember("runtime", 95.0)).runtime, "95.0");
  EXPECT_EQ(Channel::fromJson(withMember("release_date", true)).releaseDate, "true");
  // Null is the exception to taking any value as text: it stays unset and does not become the word
  // "null".
  EXPECT_EQ(Channel::fromJson(withMember("release_date", nullptr)).releaseDate, std::nullopt);
  EXPECT_EQ(Channel::fromJson(withMember("tmdb_rating", 6.25)).tmdbSortRating, 6.25);
}

// One way to spoil the minimal object. When removesKey is set, value is ignored.
struct BadMember {
  const char* key;
  json value;
  bool removesKey = false;
};
// Named by the key and the value (ctest lists each case by it).
void PrintTo(const BadMember& c, std::ostream* out) {
  // A removed key is named by a word, because its unused value would print as null and look like a
  // case that sets null.
  std::string value = c.removesKey ? std::string("removed") : c.value.dump();
  // Double quotes from the dump become single ones, so the printed name contains none.
  for (char& ch : value)
    if (ch == '"') ch = '\'';
  *out << c.key << "=" << value;
}

class ChannelFromJsonRejects : public ::testing::TestWithParam<BadMember> {};

// Starts from an object that parses, so the one changed member is what causes the error.
TEST_P(ChannelFromJsonRejects, TheWholeObject) {
  const BadMember& bad = GetParam();
  json object = minimalObject();
  if (bad.removesKey) {
    // Removal is its own case, since assigning null would leave the key present.
    object.erase(bad.key);
  } else {
    object[bad.key] = bad.value;
  }
  EXPECT_THROW(Channel::fromJson(object), TypeError) << bad.key;
}

// Integer fields refuse any fractional number, so even 550.0 fails for tmdb_id. The xtream_id
// value is the largest unsigned 64-bit number and does not fit a signed one. A list or map fails
// as a whole for one bad element.
INSTANTIATE_TEST_SUITE_P(
    WrongKinds, ChannelFromJsonRejects,
    ::testing::Values(BadMember{"id", nullptr, true}, BadMember{"source_id", nullptr, true},
                      BadMember{"name", 5}, BadMember{"type", nullptr},
                      BadMember{"created_at", nullptr, true}, BadMember{"created_at", 1700000000},
                      BadMember{"tmdb_id", "550"}, BadMember{"tmdb_id", 550.0},
                      BadMember{"tmdb_year", 1999.5}, BadMember{"tmdb_rating", "7.5"},
                      BadMember{"tmdb_vote_count", "12"}, BadMember{"tmdb_genres", json{18, "x"}},
                      BadMember{"tmdb_genres", json{18, 53.0}}, BadMember{"tmdb_genres", "18"},
                      BadMember{"tmdb_is_kids_safe", 1}, BadMember{"tv_archive", "true"},
                      BadMember{"tv_archive_duration", 1.5},
                      BadMember{"stream_headers", json{{"User-Agent", 1}}},
                      BadMember{"stream_headers", json::array()}, BadMember{"logo_url", 3},
                      BadMember{"xtream_id", 18446744073709551615ULL},
                      BadMember{"favorite_position", "1"}));

TEST(ChannelFromJson, MalformedDateIsAFormatError) {
  // The value has the right kind, a string, but its text is no date, so the error type differs
  // from that of a number in the same place.
  EXPECT_THROW(Channel::fromJson(withMember("created_at", "yesterday")), FormatException);
}

TEST(ChannelFromJson, ErrorsNameTheKeyButNeverTheValue) {
  try {
    Channel::fromJson(withMember("logo_url", 12345));
    // Without this the test would pass when nothing is thrown.
    FAIL();
  } catch (const TypeError& e) {
    EXPECT_NE(std::string(e.what()).find("logo_url"), std::string::npos);
    // The value is distinctive enough that finding it in the message would mean the value was
    // quoted.
    EXPECT_EQ(std::string(e.what()).find("12345"), std::string::npos);
  }
}

TEST(ChannelFromJson, NonObjectIsATypeError) {
  EXPECT_THROW(Channel::fromJson(json::array()), TypeError);
}

}  // namespace
}  // namespace ombrix
