/*
 * Tests how reconciliation brings stored rules and jobs into line with the programme guide. Each
 * test puts rules and airings into a RecordingWorld, reconciles, and reads the result back from
 * the in-memory recorder. Several then change the guide and reconcile again, to see which jobs
 * keep their identity, which wait and which are made anew. Airings are given as id, title, start
 * and length, with times in minutes from the world's clock.
 */
#include <gtest/gtest.h>

#include "core/recordings/recorder_operations.h"
#include "support/recording_world.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;
using test::await;
using test::RecordingWorld;
using namespace std::chrono_literals;

// In minutes, like the other times here.
constexpr int kDay = 24 * 60;

class RecordingReconciliation : public ::testing::Test {
 protected:
  RecordingWorld world;
  void reconcile() { await(world.notifier->reconcile()); }
  // The rule must exist, as the result is dereferenced unchecked; statusOf() below has the same
  // condition for jobs.
  Json storedRule(const std::string& id) { return *world.recorder->rule(id); }
  std::string statusOf(const std::string& jobId) {
    return world.recorder->job(jobId)->at("status").get<std::string>();
  }
};

TEST_F(RecordingReconciliation, PlansEveryAiringOfAFollowedTitle) {
  world.recorder->putRule(world.rule("r1", "Le Journal"));
  // Neither the episode mark in brackets nor the letter case keeps a title from matching. The
  // airing eight days ahead is not planned yet, while the one three days ahead is, which leaves
  // three jobs.
  world.airings({{"a1", "Le Journal", 60, 30},
                 {"x", "Météo", 90, 10},
                 {"a2", "Le Journal (S02E15)", kDay + 60, 30},
                 {"a3", "LE JOURNAL", 3 * kDay + 60, 30},
                 {"late", "Le Journal", 8 * kDay, 30}});
  reconcile();
  std::vector<RecordingJob> jobs = world.jobsOfRule("r1");
  ASSERT_EQ(jobs.size(), 3u);
  const std::vector<std::pair<std::string, int>> expected = {
      {"a1", 60}, {"a2", kDay + 60}, {"a3", 3 * kDay + 60}};
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].epgId(), expected[i].first);
    EXPECT_EQ(jobs[i].status(), "scheduled");
    // Two minutes of margin on each side: the airing from 60 to 90 is captured from 58 to 92.
    EXPECT_EQ(jobs[i].number("startMs"), world.at(expected[i].second - 2).millisecondsSinceEpoch());
    EXPECT_EQ(jobs[i].number("endMs"), world.at(expected[i].second + 32).millisecondsSinceEpoch());
    EXPECT_EQ(jobs[i].text("streamUrl"), "http://panel.test/live/1.ts");
  }
  EXPECT_EQ(storedRule("r1")["status"], "active");
  EXPECT_EQ(storedRule("r1")["candidates"], Json::array());

  // A second run keeps ids and creation times.
  world.clock.advance(5min);
  reconcile();
  const std::vector<RecordingJob> again = world.jobsOfRule("r1");
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].id(), jobs[i].id());
    // The clock has moved on five minutes, so a job created anew would carry a later time.
    EXPECT_EQ(again[i].number("createdMs"), jobs[i].number("createdMs"));
  }
}

TEST_F(RecordingReconciliation, MovedAiringsKeepOrLoseTheirJobs) {
  world.recorder->putRule(world.rule("r1", "Show"));
  world.airings({{"a1", "Show", 60, 30}, {"a2", "Show", kDay, 30}});
  reconcile();
  // Ids are taken before the guide changes, to follow the same two jobs afterwards.
  const std::string first = world.jobsOfRule("r1")[0].id();
  const std::string second = world.jobsOfRule("r1")[1].id();
  world.clearGuide();
  // 20 minutes later with a new id; 7 hours later.
  world.airings({{"b1", "Show", 80, 30}, {"b2", "Show", kDay + 420, 30}});
  reconcile();
  // Twenty minutes is near enough: the job moves to the new airing although the airing's id
  // changed.
  EXPECT_EQ(world.recorder->job(first)->at("epgId"), "b1");
  EXPECT_EQ(statusOf(first), "scheduled");
  // Seven hours is too far, so the old job waits for its programme and the airing gets a job of
  // its own. That new job and the first one make the two planned jobs counted below.
  EXPECT_EQ(statusOf(second), "waitingEpg");
  int planned = 0;
  for (const auto& job : world.jobsOfRule("r1")) planned += job.status() == "scheduled";
  EXPECT_EQ(planned, 2);
}

TEST_F(RecordingReconciliation, EndedAiringsAndNearTitles) {
  world.recorder->putRule(world.rule("r1", "News"));
  // This airing ended at minute -1, but its two-minute margin runs to minute 1.
  world.airings({{"gone", "News", -31, 30},  // ended a minute ago: still in its margin
                 {"now", "News", -60, 90},   // started an hour ago
                 {"near", "News at Ten", 120, 30},
                 {"done", "News", 300, 30}});
  Json finished = world.job("f", "completed", 300, 30);
  finished["ruleId"] = "r1";
  // Ties the finished recording to the airing "done", which is therefore not planned a second
  // time.
  finished["epgId"] = "done";
  finished["title"] = "News";
  world.recorder->putJob(finished);
  reconcile();
  std::map<std::string, std::string> byAiring;
  for (const auto& job : world.jobsOfRule("r1")) byAiring[job.epgId()] = job.status();
  // Both past starts are planned; the device has one capture slot, so the
  // later of the two overlapping airings waits in conflict.
  EXPECT_EQ(byAiring, (std::map<std::string, std::string>{
                          {"now", "scheduled"}, {"gone", "conflict"}, {"done", "completed"}}));
  // A title that only resembles the followed one is not recorded; it is offered as a candidate,
  // and the rule waits for review.
  EXPECT_EQ(storedRule("r1")["status"], "review");
  EXPECT_EQ(storedRule("r1")["candidates"], Json({"News at Ten"}));

  // addAlias reconciles by itself: no reconcile() follows, yet the airing is planned and the rule
  // is active again.
  await(world.notifier->addAlias("r1", "News at Ten"));
  // The map has to be emptied, or entries from the first run could hide a job that has gone.
  byAiring.clear();
  for (const auto& job : world.jobsOfRule("r1")) byAiring[job.epgId()] = job.status();
  EXPECT_EQ(byAiring["near"], "scheduled");
  EXPECT_EQ(storedRule("r1")["status"], "active");
}

TEST_F(RecordingReconciliation, AnEmptyGuideParksTheRuleAndItsJobs) {
  world.recorder->putRule(world.rule("r1", "Show"));
  world.airings({{"a1", "Show", 60, 30}});
  reconcile();
  const std::string id = world.jobsOfRule("r1")[0].id();
  world.clearGuide();
  // With no guide data the job is kept and parked under the same id, not cancelled or removed.
  reconcile();
  EXPECT_EQ(storedRule("r1")["status"], "waitingEpg");
  EXPECT_EQ(statusOf(id), "waitingEpg");
}

TEST_F(RecordingReconciliation, PausedRulesOtherProfilesAndMissingChannelsAreUntouched) {
  Json paused = world.rule("paused", "Show");
  paused["paused"] = true;
  world.recorder->putRule(paused);
  world.recorder->putRule(world.rule("theirs", "Show", "p2"));
  Json orphan = world.rule("orphan", "Show");
  // The rule points to a channel that is not there, and its status must stay "review" rather than
  // be rewritten.
  orphan["channelId"] = "gone";
  orphan["status"] = "review";
  world.recorder->putRule(orphan);
  Json theirJob = world.job("tj", "scheduled", 500, 30, "p2");
  theirJob["ruleId"] = "theirs";
  world.recorder->putJob(theirJob);
  // The airing matches the title of all three rules, so the title is not what keeps them from
  // being planned.
  world.airings({{"a1", "Show", 60, 30}});
  const auto rulesBefore = world.recorder->ruleMaps();
  reconcile();
  // Compares the complete maps, so a change to any field would show.
  EXPECT_EQ(world.recorder->ruleMaps(), rulesBefore);
  // Only the other profile's own job is there; no new one was made.
  EXPECT_EQ(world.recorder->jobMaps().size(), 1u);
  EXPECT_EQ(statusOf("tj"), "scheduled");
}

TEST_F(RecordingReconciliation, AOneOffJobFollowsItsProgramme) {
  world.airings({{"e1", "Film", 60, 90}});
  const RecordingJob job =
      await(world.notifier->schedule(world.request(world.programme("e1", "Film", 60, 90))));
  EXPECT_EQ(statusOf(job.id()), "scheduled");
  world.clearGuide();
  reconcile();
  EXPECT_EQ(statusOf(job.id()), "waitingEpg");

  // The id is new as well, so the job has to find its programme again by other means than the id.
  world.airings({{"e9", "Film", 240, 90}});  // back 3 hours later, under another id
  reconcile();
  const Json stored = *world.recorder->job(job.id());
  EXPECT_EQ(stored["status"], "scheduled");
  EXPECT_EQ(stored["epgId"], "e9");
  // The capture moves with the programme, which now runs from 240 to 330; with the margins that
  // gives 238 and 332.
  EXPECT_EQ(stored["startMs"], world.at(238).millisecondsSinceEpoch());
  EXPECT_EQ(stored["endMs"], world.at(332).millisecondsSinceEpoch());
}

TEST_F(RecordingReconciliation, ResumingARuleRevivesOnlyItsPausedJobs) {
  world.recorder->putRule(world.rule("r1", "Show"));
  world.airings({{"a1", "Show", 60, 30}, {"a2", "Show", 600, 30}});
  reconcile();
  const auto jobs = world.jobsOfRule("r1");
  // Finished before the pause, so that pausing and resuming have a job they must not touch.
  world.recorder->setJobStatus(jobs[0].id(), "completed");
  await(world.notifier->setRulePaused("r1", true));
  EXPECT_EQ(statusOf(jobs[1].id()), "paused");
  EXPECT_EQ(statusOf(jobs[0].id()), "completed");
  // The guide still lists the airing, so the paused job goes back to "scheduled" under its old id.
  await(world.notifier->setRulePaused("r1", false));
  EXPECT_EQ(statusOf(jobs[1].id()), "scheduled");
  EXPECT_EQ(statusOf(jobs[0].id()), "completed");
}

}  // namespace
}  // namespace ombrix
