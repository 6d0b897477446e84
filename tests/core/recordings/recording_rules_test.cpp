/*
 * Pins how recording rules, jobs and guide programmes are compared. Titles are first reduced to a
 * folded key, which decides whether a rule matches or a near title needs review; the same titles,
 * with guide ids and start times, then pair jobs to airings. Further tests cover slot conflicts,
 * the merging of interruption gaps and the defaults of the JSON-backed records. Three small
 * builders make the records, with times given as minutes since the epoch so that distances can be
 * read straight from the numbers.
 */
#include <gtest/gtest.h>

#include "base/errors/argument_error.h"
#include "base/errors/errors.h"
#include "core/recordings/recording_rules.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;

RecordingRule ruleTitled(const std::string& title, std::vector<std::string> aliases = {}) {
  return RecordingRule(Json{{"id", "r"}, {"title", title}, {"aliases", aliases}});
}

EpgProgram airingAt(const std::string& id, const std::string& title, int64_t startMinutes) {
  EpgProgram p;
  p.id = id;
  p.title = title;
  p.startTime = DateTime::fromMillisecondsSinceEpoch(startMinutes * 60000);
  p.endTime = p.startTime.add(std::chrono::minutes(30));
  return p;
}

// Sets only the guide start, epgStartMs, and leaves status and startMs out, so pairing is tested
// on the guide data alone. An empty epgId stands for a job with no guide id.
RecordingJob jobAt(const std::string& id, const std::string& title, int64_t startMinutes,
                   const std::string& epgId = "") {
  return RecordingJob(
      Json{{"id", id}, {"title", title}, {"epgId", epgId}, {"epgStartMs", startMinutes * 60000}});
}

TEST(RecordingTitleKey, FoldsAndDropsSeasonAndEpisodeMarks) {
  // Accents fold to plain letters and ß to "ss", while an apostrophe or underscore becomes a
  // space: "Épisode 3 : L'été" loses its mark and gives "l ete". A title made of marks or
  // punctuation alone gives an empty key.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Show 1x02", "show"},
      {"Show ep#4", "show"},
      {"Show ep. 4", "show"},
      {"Le Journal (S02E15)", "le journal"},
      {"le journal - saison 2", "le journal"},
      {"Season 3: The End", "the end"},
      {"Épisode 3 : L'été", "l ete"},
      {"S01E01", ""},
      {"s 1 e 2 Finale", "finale"},
      {"!!! ...", ""},
      {"", ""},
      {"Deep 4", "deep 4"},          // "ep" inside a word is no mark
      {"Show 1x02b", "show 1x02b"},  // no word boundary after the digits
      {"Straße_Nord", "strasse nord"},
      {"東京 ニュース 24", "東京 ニュース 24"},
  };
  for (const auto& [title, key] : cases) EXPECT_EQ(recordingTitleKey(title), key) << title;
}

TEST(RecordingTitleMatching, MatchesByKeyAndAskesForReviewOnNearTitles) {
  struct Case {
    std::string rule;
    std::vector<std::string> aliases;
    std::string title;
    bool matches;
    bool review;
  };
  // Review is asked for only when the title does not match outright. "Journalistes" merely begins
  // with the rule's letters, not with its whole word, so it gets neither answer. "S01E01" has an
  // empty key, which must not count as close to anything.
  const std::vector<Case> cases = {
      {"News", {}, "News at Ten", false, true},  // the rule's title plus words
      {"Foot", {}, "Fool", false, true},         // one substitution
      {"Journal", {}, "Journalistes", false, false},
      {"Le Journal", {}, "LE JOURNAL (S01E02)", true, false},
      {"Le Journal", {"JT 20h"}, "jt 20h", true, false},
      {"Abc", {}, "Abd", false, false},  // keys under 4 characters
      {"Match", {}, "S01E01", false, false},
  };
  for (const auto& c : cases) {
    const RecordingRule rule = ruleTitled(c.rule, c.aliases);
    EXPECT_EQ(recordingTitleMatches(rule, c.title), c.matches) << c.rule << " / " << c.title;
    EXPECT_EQ(recordingTitleNeedsReview(rule, c.title), c.review) << c.rule << " / " << c.title;
  }
}

TEST(RecordingOccurrenceMatching, PairsByIdFirstThenByNearestStart) {
  struct Case {
    const char* name;
    std::vector<RecordingJob> jobs;
    std::vector<EpgProgram> programmes;
    std::map<std::string, std::string> pairs;  // programme id → job id
  };
  // Distances are in minutes between guide starts. A tie pairs with nothing: from 100, airings at
  // 70 and 130 are both 30 away. Moving them to 71 and 131 makes it 29 against 31, so the first
  // wins. The limit of 360 is inclusive: 400 - 40 pairs, 401 - 40 does not.
  const std::vector<Case> cases = {
      {"a guide id pairs although another job is closer",
       {jobAt("near", "Show", 100), jobAt("byId", "Show", 500, "p1")},
       {airingAt("p1", "Show", 101)},
       {{"p1", "byId"}}},
      {"an unchanged start pairs in the exact pass",
       {jobAt("j", "Show", 100)},
       {airingAt("p0", "Show", 90), airingAt("p1", "Show", 100)},
       {{"p1", "j"}}},
      {"exactly between two airings pairs with neither",
       {jobAt("j", "Show", 100)},
       {airingAt("a", "Show", 70), airingAt("b", "Show", 130)},
       {}},
      {"29 and 31 minutes away pairs with the nearer",
       {jobAt("j", "Show", 100)},
       {airingAt("a", "Show", 71), airingAt("b", "Show", 131)},
       {{"a", "j"}}},
      {"360 minutes can pair",
       {jobAt("j", "Show", 400)},
       {airingAt("a", "Show", 40)},
       {{"a", "j"}}},
      {"361 minutes cannot", {jobAt("j", "Show", 401)}, {airingAt("a", "Show", 40)}, {}},
      {"another title never pairs", {jobAt("j", "Show", 100)}, {airingAt("a", "Other", 100)}, {}},
  };
  for (const auto& c : cases) {
    const RecordingOccurrences found = matchRecordingOccurrences(c.jobs, c.programmes);
    std::map<std::string, std::string> pairs;
    // Reduces the result to ids, so an unpaired programme shows up as an absent key and an
    // unexpected pair fails the comparison too.
    for (const auto& [programme, job] : found.pairs()) pairs[programme] = job.id();
    EXPECT_EQ(pairs, c.pairs) << c.name;
  }
}

TEST(RecordingSlot, ConflictsOnlyWithOverlappingSlotHolders) {
  auto job = [](const char* id, const char* status, int64_t from, int64_t to, int64_t created) {
    return RecordingJob(Json{{"id", id},
                             {"status", status},
                             {"startMs", from * 60000},
                             {"endMs", to * 60000},
                             {"createdMs", created}});
  };
  auto minute = [](int64_t m) { return DateTime::fromMillisecondsSinceEpoch(m * 60000); };
  // The first two jobs span 0 to 100 but are completed or in conflict, so they hold no slot.
  // "late" comes before "early" in the list and starts sooner, yet has the higher createdMs.
  const std::vector<RecordingJob> jobs = {
      job("done", "completed", 0, 100, 0), job("clash", "conflict", 0, 100, 0),
      job("late", "scheduled", 10, 60, 9), job("early", "recording", 20, 40, 5),
      job("next", "scheduled", 100, 160, 1)};
  struct Case {
    int64_t from, to;
    std::optional<std::string> holder;
  };
  // For 30 to 50 both "late" and "early" overlap, and the one created first, 5 against 9, is
  // reported. Ends are exclusive: 60 to 100 fits exactly between the end of "late" and the start
  // of "next".
  for (const auto& c : std::vector<Case>{{30, 50, "early"},
                                         {0, 10, std::nullopt},  // touches "late" only
                                         {60, 100, std::nullopt},
                                         {90, 120, "next"}}) {
    const auto found = recordingConflict(jobs, minute(c.from), minute(c.to));
    EXPECT_EQ(found ? std::optional<std::string>(found->id()) : std::nullopt, c.holder)
        << c.from << "–" << c.to;
  }
  // An interval of zero length is refused with an error instead of being answered with "no
  // conflict".
  EXPECT_THROW(recordingConflict(jobs, minute(10), minute(10)), ArgumentError);
}

TEST(RecordingInterruptionList, MergesOverlappingGapsWithLateStartFirst) {
  const Json entries = Json::array({
      {{"startMs", 10}, {"endMs", 20}, {"reason", "network"}},
      {{"startMs", 15}, {"endMs", 30}, {"reason", "late_start"}},
      {{"startMs", 30}, {"endMs", 40}},
      {{"startMs", "5"}, {"endMs", 8}},
      {{"startMs", 50}, {"endMs", 50}},
      "junk",
  });
  // 10–20 and 15–30 overlap and become 10–30 with both reasons, late_start moved ahead of network.
  // 30–40 only touches that gap, so it stays separate. The text start, the zero-length gap and the
  // bare string are dropped without an error.
  const std::vector<RecordingInterruption> expected = {{10, 30, {"late_start", "network"}},
                                                       {30, 40, {}}};
  EXPECT_EQ(recordingInterruptions(entries), expected);
}

TEST(RecordingRecords, ReadDefaultsAndCopyOnChange) {
  const RecordingJob job(Json{{"id", "j"}, {"status", "waiting"}});
  EXPECT_EQ(job.bytes(), 0);
  EXPECT_EQ(job.ruleId(), std::nullopt);
  EXPECT_EQ(job.title(), "");
  EXPECT_EQ(job.beforeMinutes(), -2);
  EXPECT_EQ(job.afterMinutes(), 2);
  EXPECT_TRUE(job.reservesSlot());
  // The changed copy keeps "status" in its old place and appends "title", which the exact dump
  // checks; the job it came from must still read "waiting".
  const RecordingJob changed = job.withValues({{"status", "scheduled"}, {"title", "T"}});
  EXPECT_EQ(changed.map().dump(), R"({"id":"j","status":"scheduled","title":"T"})");
  EXPECT_EQ(job.status(), "waiting");
  EXPECT_THROW(RecordingJob(Json{{"title", 3}}).title(), TypeError);

  // Only a real boolean pauses a rule; the text "true" does not. A paused rule reports "paused"
  // even over a stored status, and one without any status reads as "active".
  EXPECT_FALSE(RecordingRule(Json{{"paused", "true"}}).paused());
  EXPECT_EQ(RecordingRule(Json{{"paused", true}, {"status", "review"}}).status(), "paused");
  EXPECT_EQ(RecordingRule(Json::object()).status(), "active");
  EXPECT_EQ(RecordingRule(Json{{"aliases", {"a", 1, "b"}}}).aliases(),
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ombrix
