/*
 * Checks how programme guide JSON becomes EpgProgram and ChannelEpg values, and when two
 * programmes count as the same schedule entry. The cases start from an object holding just the
 * three required times, then add, replace or erase members. Reading is strict for times and texts,
 * which throw when malformed, and lenient for the rating and the premiere flag, which are left
 * unset. An object in a list that does not parse fails the whole read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/epg_program.h"

namespace ombrix {
namespace {

using nlohmann::json;

json programObject() {
  return json{{"start_time", "2024-03-01T20:00:00Z"},
              {"end_time", "2024-03-01T21:00:00Z"},
              {"created_at", "2024-03-01T08:00:00Z"}};
}

// operator[] overwrites a key or inserts it, so this serves both to add an optional member and to
// spoil a required one.
json withMember(const char* key, json value) {
  json object = programObject();
  object[key] = std::move(value);
  return object;
}

TEST(EpgProgramFromJson, ReadsMembersAndDefaults) {
  const EpgProgram bare = EpgProgram::fromJson(programObject());
  EXPECT_EQ(bare.id, "");
  EXPECT_EQ(bare.tvgId, "");
  EXPECT_EQ(bare.title, "");
  EXPECT_EQ(bare.sourceId, "");
  // These four stay unset when absent, while the strings above fall back to empty text.
  EXPECT_FALSE(bare.description || bare.category || bare.iconUrl || bare.catchupId);
  EXPECT_EQ(bare.startTime, DateTime::utc(2024, 3, 1, 20));
  EXPECT_TRUE(bare.startTime.isUtc());

  json full = programObject();
  // update() overwrites start_time too, this time without the Z suffix.
  full.update(json{{"id", "p1"},
                   {"tvg_id", "tf1.fr"},
                   {"title", "News"},
                   {"description", "Daily"},
                   {"category", "Info"},
                   {"icon_url", "i"},
                   {"catchup_id", "c"},
                   {"star_rating", 0.8},
                   {"is_premiere", true},
                   {"source_id", "s"},
                   {"start_time", "2024-03-01T20:00:00"}});
  const EpgProgram p = EpgProgram::fromJson(full);
  EXPECT_EQ(p.id, "p1");
  EXPECT_EQ(p.tvgId, "tf1.fr");
  EXPECT_EQ(p.description, "Daily");
  EXPECT_EQ(p.catchupId, "c");
  EXPECT_EQ(p.starRating, 0.8);
  EXPECT_EQ(p.isPremiere, true);
  EXPECT_FALSE(p.startTime.isUtc()) << "no zone suffix reads as local time";
}

TEST(EpgProgramFromJson, RatingAndPremiereOfOtherKindsAreDropped) {
  // Both ends of the range from 0 to 1 are kept, and integers count as numbers, so 1 reads as 1.0.
  // Values outside it are dropped, not clamped: 1.5 gives no rating instead of 1.0. Numeric
  // strings are not converted.
  const struct {
    json value;
    std::optional<double> expected;
  } ratings[] = {{0.8, 0.8},
                 {1, 1.0},
                 {0, 0.0},
                 {1.5, std::nullopt},
                 {-0.1, std::nullopt},
                 {"0.8", std::nullopt},
                 {nullptr, std::nullopt}};
  for (const auto& r : ratings) {
    EXPECT_EQ(EpgProgram::fromJson(withMember("star_rating", r.value)).starRating, r.expected)
        << r.value.dump();
  }
  EXPECT_EQ(EpgProgram::fromJson(withMember("is_premiere", false)).isPremiere, false);
  // Only a JSON boolean sets the flag; 1 and "true" leave it unset, which is distinct from false.
  EXPECT_EQ(EpgProgram::fromJson(withMember("is_premiere", 1)).isPremiere, std::nullopt);
  EXPECT_EQ(EpgProgram::fromJson(withMember("is_premiere", "true")).isPremiere, std::nullopt);
}

TEST(EpgProgramFromJson, Failures) {
  for (const char* key : {"start_time", "end_time", "created_at"}) {
    json missing = programObject();
    missing.erase(key);
    // A missing time and one of the wrong JSON type both give TypeError; a string that is no date
    // gives FormatException.
    EXPECT_THROW(EpgProgram::fromJson(missing), TypeError) << key;
    EXPECT_THROW(EpgProgram::fromJson(withMember(key, 1700000000)), TypeError) << key;
    EXPECT_THROW(EpgProgram::fromJson(withMember(key, "tonight")), FormatException) << key;
  }
  // Texts may be absent, but one that is present with the wrong type throws, unlike a bad rating.
  for (const char* key : {"id", "tvg_id", "title", "description", "category", "icon_url",
                          "catchup_id", "source_id"}) {
    EXPECT_THROW(EpgProgram::fromJson(withMember(key, 5)), TypeError) << key;
  }
}

TEST(ChannelEpgFromJson, ListsSkipNonObjectsAndFailOnBadShapes) {
  const ChannelEpg empty = ChannelEpg::fromJson(json::object());
  EXPECT_FALSE(empty.currentProgram);
  EXPECT_TRUE(empty.pastPrograms.empty());
  EXPECT_TRUE(empty.futurePrograms.empty());

  // A current programme that is not an object reads as none, a null list reads as empty, and of
  // the three past entries only the object survives.
  json mixed = {{"current_program", "none"},
                {"past_programs", json::array({1, programObject(), "x"})},
                {"future_programs", nullptr}};
  const ChannelEpg epg = ChannelEpg::fromJson(mixed);
  EXPECT_FALSE(epg.currentProgram);
  EXPECT_EQ(epg.pastPrograms.size(), 1u);
  EXPECT_TRUE(epg.futurePrograms.empty());

  // Leniency ends here: a list must be an array or null, and an object without its times throws
  // instead of being skipped.
  EXPECT_THROW(ChannelEpg::fromJson(json{{"future_programs", json::object()}}), TypeError);
  EXPECT_THROW(ChannelEpg::fromJson(json{{"past_programs", json::array({json{{"id", "x"}}})}}),
               TypeError);
  EXPECT_THROW(ChannelEpg::fromJson(json{{"current_program", json{{"title", "t"}}}}), TypeError);
}

TEST(EpgProgramSchedule, ComparesScheduleButNotCreationTime) {
  const EpgProgram a = EpgProgram::fromJson(withMember("star_rating", 0.5));
  EpgProgram b = a;
  b.createdAt = DateTime::utc(2030);
  EXPECT_TRUE(a.hasSameScheduleData(b));
  // A rating set on one side only counts as a difference.
  b.starRating.reset();
  EXPECT_FALSE(a.hasSameScheduleData(b));

  EpgProgram local = a;
  local.startTime = a.startTime.toLocal();  // the same instant written as local time
  EXPECT_TRUE(a.hasSameScheduleData(local));
  local.endTime = local.endTime.add(std::chrono::seconds(1));
  EXPECT_FALSE(a.hasSameScheduleData(local));

  EpgProgram premiere = a;
  // The flag is unset in a, so this shows that unset and false differ. The description below does
  // the same for unset and empty.
  premiere.isPremiere = false;
  EXPECT_FALSE(a.hasSameScheduleData(premiere));
  EpgProgram described = a;
  described.description = "";
  EXPECT_FALSE(a.hasSameScheduleData(described));
}

}  // namespace
}  // namespace ombrix
