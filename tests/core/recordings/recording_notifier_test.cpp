/*
 * Tests the way from RecordingNotifier through RecordingBridge to a recorder, where each request
 * becomes an operation name with Json arguments. The bridge is first tried against scripted
 * answers, then the notifier runs with no recorder at all, and the remaining tests use a
 * RecordingWorld with an in-memory recorder. They check both the calls that reached the recorder
 * and the jobs, rules and state left behind.
 */
#include <gtest/gtest.h>

#include "base/errors/argument_error.h"
#include "base/errors/errors.h"
#include "core/recordings/recorder_operations.h"
#include "support/recording_world.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;
using test::await;
using test::RecordingWorld;
using namespace std::chrono_literals;

// A recorder that answers one scripted value, or fails, for every operation.
class ScriptedRecorder final : public RecorderChannel {
 public:
  QCoro::Task<std::optional<Json>> invoke(std::string operation, Json arguments) override {
    // Noted before the error is thrown, so failed calls are on record too.
    sent.push_back({operation, arguments});
    if (error) throw *error;
    std::optional<Json> copy = answer;
    co_return copy;
  }
  bool canCapture() const override { return true; }
  std::optional<Json> answer;
  // Stays set until a test replaces it, so every later call fails, and it wins over the answer.
  std::optional<RecorderError> error;
  std::vector<std::pair<std::string, Json>> sent;
};

TEST(RecordingBridgeCalls, TypesAnswersAndConflicts) {
  auto recorder = std::make_shared<ScriptedRecorder>();
  RecordingBridge bridge(recorder);
  // Only the object can be a job; the string and the number are dropped instead of failing the
  // whole list.
  recorder->answer = Json::array({{{"id", "a"}}, "text", 3});
  EXPECT_EQ(await(bridge.jobs()).size(), 1u);
  // No answer at all reads as an empty list.
  recorder->answer.reset();
  EXPECT_TRUE(await(bridge.rules()).empty());

  // "a" is named twice but sent once. In the next case replaceId is not in the list and is added
  // at its end.
  RecordingSaveOptions options{.replaceId = "a", .replaceIds = {"a", "b"}};
  await(bridge.save(RecordingJob(Json{{"id", "n"}}), options));
  EXPECT_EQ(recorder->sent.back().second["replaceIds"], Json({"a", "b"}));
  options = {.replaceId = "", .replaceIds = {"a", "b"}};
  EXPECT_EQ(RecordingBridge::replaceIdsOf(options), (std::vector<std::string>{"a", "b", ""}));

  // The details hold the job that has the slot, and the bridge turns such an error into a
  // RecordingConflict carrying that job.
  recorder->error = RecorderError("conflict", "taken", Json::array({{{"id", "holder"}}}));
  try {
    await(bridge.save(RecordingJob(Json{{"id", "n"}})));
    // Without this the test would pass when nothing is thrown.
    ADD_FAILURE() << "no conflict";
  } catch (const RecordingConflict& conflict) {
    EXPECT_EQ(conflict.job().id(), "holder");
  }
  // Same code, but the details hold no job map, so the caller gets the RecorderError.
  recorder->error = RecorderError("conflict", "taken", "holder");
  EXPECT_THROW(await(bridge.save(RecordingJob(Json{{"id", "n"}}))), RecorderError);
}

// The null bridge lets every operation finish quietly, even for ids that don't exist. With a
// recorder, moving the offsets of an unknown job throws a StateError.
TEST(RecordingWithoutRecorder, EveryOperationCompletesAndTheStateStaysInitial) {
  RecordingWorld world;
  auto deps = world.dependencies();
  deps.bridge = RecordingBridge::none();
  auto notifier = RecordingNotifier::create(deps);
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  const RecordingJob job = await(notifier->schedule(world.request(p, true)));
  EXPECT_EQ(job.status(), "scheduled");
  // The rule takes the first generated id; the job gets the next one, "id-2", as the failed rule
  // save below shows.
  EXPECT_EQ(job.ruleId(), std::optional<std::string>("id-1"));
  await(notifier->refresh());
  await(notifier->reconcile());
  await(notifier->cancel("x"));
  await(notifier->updateJobOffsets("x", -5, 5));
  await(notifier->resolveConflict("x", {"y"}));
  await(notifier->setRulePaused("r", true));
  await(notifier->deleteRule("r"));
  await(notifier->addAlias("r", "Alias"));
  await(notifier->updateRuleOffsets("r", -1, 1));
  await(notifier->updateSettings(true, 5, -5));
  await(notifier->requestPermissions());
  const RecordingState& state = notifier->state();
  // Nothing was ever loaded, so the state keeps its first values: still loading, and the default
  // margins of -2 and 2 in spite of the updateSettings call.
  EXPECT_TRUE(state.loading);
  EXPECT_FALSE(state.available);
  EXPECT_FALSE(state.error);
  EXPECT_TRUE(state.jobs.empty());
  EXPECT_EQ(state.defaultBeforeMinutes, -2);
  EXPECT_EQ(state.defaultAfterMinutes, 2);
  notifier->dispose();
}

class RecordingSchedule : public ::testing::Test {
 protected:
  RecordingWorld world;
  RecordingNotifier& notifier() { return *world.notifier; }
  // Turns the outcome into a string, so that an unexpected success reads as "scheduled" in the
  // failure message.
  std::string failureOf(RecordingRequest request) {
    try {
      await(notifier().schedule(std::move(request)));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "scheduled";
  }
};

TEST_F(RecordingSchedule, RefusesBadIntervalsAndUnusableSourcesBeforeSaving) {
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  RecordingRequest past = world.request(p);
  // An interval that ended a minute ago is refused; the next request is refused because it has no
  // length.
  past.start = world.at(-60);
  past.end = world.at(-1);
  EXPECT_EQ(failureOf(past), "invalid_recording_interval");
  RecordingRequest empty = world.request(p);
  empty.end = empty.start;
  EXPECT_EQ(failureOf(empty), "invalid_recording_interval");
  // The interval is checked before the recorder is asked anything. The source checks further down
  // promise less: only that no job is saved.
  EXPECT_TRUE(world.recorder->calls().empty());

  world.sources[0].share = SourceShareLease{};
  EXPECT_EQ(failureOf(world.request(p)), "source_share_restricted");
  // Each obstacle is undone before the next is set, so every refusal has a single cause.
  world.sources[0].share.reset();
  world.sources[0].isActive = false;
  EXPECT_EQ(failureOf(world.request(p)), "source_unavailable");
  world.sources[0].isActive = true;
  world.channels[RecordingWorld::kChannel].streamUrl = "rtsp://panel.test/live/1";
  EXPECT_EQ(failureOf(world.request(p)), "stream_unavailable");
  EXPECT_TRUE(world.recorder->callsOf(recorder::kSaveJob).empty());
}

TEST_F(RecordingSchedule, StoresTheJobWithItsCaptureAccess) {
  world.sources[0].sourceType = SourceKind::xtream;
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  RecordingRequest request = world.request(p);
  request.playerReleasedSourceId = RecordingWorld::kSource;
  request.playerReleasedAtMs = 42;
  const RecordingJob job = await(notifier().schedule(request));
  const Json& map = job.map();
  // The programme runs from minute 60 to 90, and the margins of two minutes widen the capture to
  // 58 and 92. epgStartMs keeps the programme's own start.
  EXPECT_EQ(map["startMs"], world.at(58).millisecondsSinceEpoch());
  EXPECT_EQ(map["endMs"], world.at(92).millisecondsSinceEpoch());
  EXPECT_EQ(map["epgStartMs"], world.at(60).millisecondsSinceEpoch());
  EXPECT_EQ(map["streamUrl"], "http://panel.test/live/1.ts");
  // The ampersand in the password has to be encoded as %26, or it would split the query.
  EXPECT_EQ(map["accountInfoUrl"], "http://panel.test/player_api.php?username=ada&password=p%26ss");
  EXPECT_EQ(map["recordingAccessToken"], "access-1");
  EXPECT_EQ(map["deviceName"], "Ombrix");
  EXPECT_EQ(map["playerReleasedAtMs"], 42);
  // A one-off job has no such key at all, rather than an empty one.
  EXPECT_FALSE(map.contains("ruleId"));
  // The refresh token is handed to the recorder's token store.
  EXPECT_EQ(world.recorder->tokens().at("recordingRefreshToken"), "refresh-1");
  EXPECT_TRUE(notifier().state().available);
  ASSERT_EQ(notifier().state().jobs.size(), 1u);
}

TEST_F(RecordingSchedule, AnotherProfilesSlotHolderConflictsUnlessReplaced) {
  // Minutes 50 to 110 overlap the wanted 58 to 92. The job belongs to another profile, but the
  // capture slot is shared between profiles.
  world.recorder->putJob(world.job("theirs", "scheduled", 50, 60, "p2"));
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  try {
    await(notifier().schedule(world.request(p)));
    ADD_FAILURE() << "no conflict";
  } catch (const RecordingConflict& conflict) {
    EXPECT_EQ(conflict.job().id(), "theirs");
  }
  // The conflict is found before anything is saved.
  EXPECT_TRUE(world.recorder->callsOf(recorder::kSaveJob).empty());

  RecordingRequest replacing = world.request(p);
  replacing.replaceIds = {"theirs"};
  await(notifier().schedule(replacing));
  const auto saves = world.recorder->callsOf(recorder::kSaveJob);
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(saves.front().arguments["replaceIds"], Json({"theirs"}));
  // The replaced job is not erased: it stays as cancelled, with the reason.
  EXPECT_EQ(world.recorder->job("theirs")->at("status"), "cancelled");
  EXPECT_EQ(world.recorder->job("theirs")->at("reason"), "replaced");
}

TEST_F(RecordingSchedule, ARecurringScheduleSavesTheJobBeforeItsRule) {
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  // Scheduling ends with a reconciliation, which needs the airing in the guide to match it with
  // the new job.
  world.airings({{"e1", "News", 60, 30}});
  const RecordingJob job = await(notifier().schedule(world.request(p, true)));
  std::vector<std::string> order;
  for (const auto& call : world.recorder->calls()) {
    if (call.operation == recorder::kSaveJob || call.operation == recorder::kSaveRule) {
      order.push_back(call.operation);
    }
  }
  // Reconciliation may save again, so only the first two saves are checked.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], recorder::kSaveJob);
  EXPECT_EQ(order[1], recorder::kSaveRule);
  EXPECT_EQ(job.ruleId(), std::optional<std::string>("id-1"));
  ASSERT_TRUE(world.recorder->rule("id-1"));
  // Reconciliation after scheduling keeps the job on its airing.
  ASSERT_EQ(world.jobsOfRule("id-1").size(), 1u);
  EXPECT_EQ(world.jobsOfRule("id-1")[0].id(), job.id());
}

TEST_F(RecordingSchedule, AFailedRuleSaveWithdrawsTheJob) {
  // The job is saved before its rule, so a failure here would leave a job behind whose rule does
  // not exist, unless it is withdrawn.
  world.recorder->failWith(recorder::kSaveRule, RecorderError("storage_full"));
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  // EXPECT_THROW checks only the type, so the inner handler checks the code and throws the error
  // on.
  EXPECT_THROW(
      {
        try {
          await(notifier().schedule(world.request(p, true)));
        } catch (const RecorderError& e) {
          EXPECT_EQ(e.code(), "storage_full");
          throw;
        }
      },
      RecorderError);
  const auto withdrawn = world.recorder->callsOf(recorder::kWithdrawJob);
  ASSERT_EQ(withdrawn.size(), 1u);
  EXPECT_EQ(withdrawn[0].arguments, Json({{"id", "id-2"}}));
  // Withdrawing removes the job outright, where cancelling would keep an entry.
  EXPECT_TRUE(world.recorder->jobMaps().empty());
}

TEST_F(RecordingSchedule, JobOffsetsMoveOnlyPlannedJobs) {
  world.recorder->putJob(world.job("running", "recording", 60, 30));
  world.recorder->putJob(world.job("planned", "scheduled", 200, 30));
  world.recorder->clearCalls();
  await(notifier().updateJobOffsets("running", -10, 15));
  // A job that is already recording is left alone without an error.
  EXPECT_TRUE(world.recorder->callsOf(recorder::kSaveJob).empty());

  await(notifier().updateJobOffsets("planned", -10, 15));
  const Json stored = *world.recorder->job("planned");
  // The programme runs from 200 to 230, so offsets of -10 and 15 give 190 and 245.
  EXPECT_EQ(stored["startMs"], world.at(190).millisecondsSinceEpoch());
  EXPECT_EQ(stored["endMs"], world.at(245).millisecondsSinceEpoch());
  EXPECT_EQ(stored["beforeMinutes"], -10);
  EXPECT_EQ(stored["status"], "scheduled");
  // On a programme of 30 minutes an end offset of -40 puts the end ten minutes before the start.
  EXPECT_THROW(await(notifier().updateJobOffsets("planned", 0, -40)), ArgumentError);
  EXPECT_THROW(await(notifier().updateJobOffsets("missing", 0, 0)), StateError);
}

TEST_F(RecordingSchedule, ResolvingAConflictNeedsTheOwnProfile) {
  // The job is in conflict but belongs to p2, so the current profile may not resolve it.
  world.recorder->putJob(world.job("theirs", "conflict", 60, 30, "p2"));
  EXPECT_THROW(
      {
        try {
          await(notifier().resolveConflict("theirs"));
        } catch (const StateError& e) {
          EXPECT_STREQ(e.what(), "profile_mismatch");
          throw;
        }
      },
      StateError);
  world.recorder->putJob(world.job("mine", "conflict", 60, 30));
  await(notifier().resolveConflict("mine"));
  const auto saves = world.recorder->callsOf(recorder::kSaveJob);
  ASSERT_EQ(saves.size(), 1u);
  // Called without ids to replace, resolveConflict still sends a list with one element.
  EXPECT_EQ(saves[0].arguments["replaceIds"], Json({""}));
  EXPECT_EQ(world.recorder->job("mine")->at("status"), "scheduled");
  EXPECT_EQ(world.recorder->job("mine")->at("streamUrl"), "http://panel.test/live/1.ts");
}

TEST_F(RecordingSchedule, EndingAndRuleDeletionFollowTheRecordersSemantics) {
  world.recorder->putJob(world.job("live", "recording", 0, 30));
  world.recorder->putJob(world.job("done", "completed", -90, 30));
  world.recorder->putJob([&] {
    Json j = world.job("done", "completed", -90, 30);
    j["path"] = "/videos/done.ts";
    return j;
  }());
  // What cancel does depends on the status: a running job is stopped, a finished one is marked
  // deleted.
  await(notifier().cancel("live"));
  EXPECT_EQ(world.recorder->job("live")->at("status"), "stopped");
  await(notifier().cancel("done"));
  EXPECT_EQ(world.recorder->job("done")->at("deleted"), true);

  world.recorder->putRule(world.rule("r1", "Show"));
  Json planned = world.job("p", "scheduled", 300, 30);
  planned["ruleId"] = "r1";
  world.recorder->putJob(planned);
  Json kept = world.job("k", "completed", -300, 30);
  kept["ruleId"] = "r1";
  world.recorder->putJob(kept);
  // Takes the rule and its planned job away, but a finished recording outlives its rule.
  await(notifier().deleteRule("r1"));
  EXPECT_FALSE(world.recorder->rule("r1"));
  EXPECT_FALSE(world.recorder->job("p"));
  EXPECT_EQ(world.recorder->job("k")->at("status"), "completed");
}

TEST_F(RecordingSchedule, PermissionsRetryBlockedJobsAndSettingsReachTheState) {
  world.recorder->putJob(world.job("b", "blocked", 60, 30));
  await(notifier().requestPermissions());
  // Granted permissions put a blocked job back into the plan.
  EXPECT_EQ(world.recorder->job("b")->at("status"), "scheduled");
  // The margin after the programme comes first and the one before it second: 7 becomes the after
  // value and -4 the before value.
  await(notifier().updateSettings(true, 7, -4));
  const RecordingState& state = notifier().state();
  EXPECT_TRUE(state.allowMobile);
  EXPECT_TRUE(state.setupComplete);
  EXPECT_EQ(state.defaultBeforeMinutes, -4);
  EXPECT_EQ(state.defaultAfterMinutes, 7);
  EXPECT_FALSE(state.loading);
}

TEST_F(RecordingSchedule, AFailedReloadAfterSchedulingShowsTheErrorState) {
  world.recorder->failWith(recorder::kState, RecorderError("busy"));
  const EpgProgram p = world.programme("e1", "News", 60, 30);
  // The job was saved, so a failed reload must not look like a failed schedule: the call returns
  // the job, and only the state shows the error.
  EXPECT_EQ(await(notifier().schedule(world.request(p))).status(), "scheduled");
  EXPECT_TRUE(notifier().state().error);
  EXPECT_FALSE(notifier().state().loading);
}

}  // namespace
}  // namespace ombrix
