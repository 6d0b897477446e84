/*
 * Runs recordingBackgroundMain with fake dependencies and checks the order of its steps. After the
 * account check it sets up DNS, and for each profile with open work it refreshes the guides of
 * that profile's sources, reconciles and disposes. The fakes write every step to one shared
 * RunLog, which also names the calls that should fail, and the in-memory recorder keeps the final
 * success reports.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/recordings/in_memory_recorder.h"
#include "core/recordings/recorder_operations.h"
#include "core/recordings/recording_background.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;
using test::await;

// Notes what each profile's share of the run did.
struct RunLog {
  std::vector<std::string> steps;
  // Keyed by source id, so one entry fails that source's guide for every profile that uses it; the
  // reconcile failures are keyed by profile id.
  std::set<std::string> failingGuides;
  std::set<std::string> failingReconciles;
};

class LoggedProfileRun final : public RecordingProfileRun {
 public:
  LoggedProfileRun(std::string profileId, RunLog& log)
      : profileId_(std::move(profileId)), log_(log) {}
  QCoro::Task<void> refreshGuide(std::string sourceId) override {
    // Logged before the possible throw, so a failed step still appears in the log.
    log_.steps.push_back(profileId_ + " guide " + sourceId);
    if (log_.failingGuides.count(sourceId)) throw std::runtime_error("guide down");
    co_return;
  }
  QCoro::Task<void> reconcile() override {
    log_.steps.push_back(profileId_ + " reconcile");
    if (log_.failingReconciles.count(profileId_)) throw std::runtime_error("bridge down");
    co_return;
  }
  QCoro::Task<void> dispose() override {
    log_.steps.push_back(profileId_ + " dispose");
    co_return;
  }

 private:
  std::string profileId_;
  // Refers to the fixture's log, which therefore has to outlive the run.
  RunLog& log_;
};

class RecordingBackgroundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    deps.bridge = std::make_shared<RecordingBridge>(side);
    // Reads the flag when called, so a test can still clear it after SetUp.
    deps.signedIn = [this]() -> QCoro::Task<bool> { co_return account; };
    deps.initializeDns = [this] { log.steps.push_back("dns"); };
    deps.openProfile =
        [this](std::string profileId) -> QCoro::Task<std::shared_ptr<RecordingProfileRun>> {
      co_return std::make_shared<LoggedProfileRun>(std::move(profileId), log);
    };
  }
  void job(const char* id, const char* profile, const char* source, const char* status) {
    side->putJob({{"id", id}, {"profileId", profile}, {"sourceId", source}, {"status", status}});
  }
  void rule(const char* id, const char* profile, const char* source, bool paused) {
    side->putRule({{"id", id}, {"profileId", profile}, {"sourceId", source}, {"paused", paused}});
  }
  // Returns every report made so far; comparing it with a one-element vector also proves that the
  // run reported exactly once.
  std::vector<bool> run() {
    await(recordingBackgroundMain(deps));
    return side->backgroundReports();
  }

  std::shared_ptr<InMemoryRecorder> side = std::make_shared<InMemoryRecorder>();
  RecordingBackgroundDependencies deps;
  RunLog log;
  bool account = true;
};

TEST_F(RecordingBackgroundRun, WithoutAnAccountNothingIsRead) {
  account = false;
  job("j", "p1", "s1", "scheduled");
  // Having nothing to do without an account counts as success.
  EXPECT_EQ(run(), std::vector<bool>{true});
  EXPECT_TRUE(log.steps.empty());
  EXPECT_TRUE(side->callsOf(recorder::kJobs).empty());
}

TEST_F(RecordingBackgroundRun, OnlyFinishedOrPausedWorkServesNoProfile) {
  job("a", "p1", "s1", "completed");
  job("b", "p1", "s1", "cancelled");
  job("c", "p2", "s1", "paused");
  // Neither the finished jobs, the paused job nor the paused rule opens a profile, so DNS setup is
  // the only step.
  rule("r", "p2", "s1", true);
  EXPECT_EQ(run(), std::vector<bool>{true});
  EXPECT_EQ(log.steps, std::vector<std::string>{"dns"});
}

TEST_F(RecordingBackgroundRun, ServesProfilesInOrderAndIgnoresFailedGuides) {
  job("a", "p2", "s1", "waitingEpg");
  job("b", "p1", "s1", "recording");
  job("c", "p2", "s2", "scheduled");
  rule("r", "p1", "s3", false);
  log.failingGuides = {"s1"};
  EXPECT_EQ(run(), std::vector<bool>{true});
  // The order follows the jobs: p2 comes first because job "a" names it. p1 gets s1 from its job
  // and s3 from its rule. The s1 guide fails for both profiles, yet their other guides and
  // reconciliations still run and the report is a success.
  EXPECT_EQ(log.steps, (std::vector<std::string>{"dns", "p2 guide s1", "p2 guide s2",
                                                 "p2 reconcile", "p2 dispose", "p1 guide s1",
                                                 "p1 guide s3", "p1 reconcile", "p1 dispose"}));
}

TEST_F(RecordingBackgroundRun, AFailedReconciliationStopsTheRunAndReportsFailure) {
  job("a", "p1", "s1", "scheduled");
  job("b", "p2", "s1", "scheduled");
  log.failingReconciles = {"p1"};
  EXPECT_EQ(run(), std::vector<bool>{false});
  // Unlike a failed guide, a failed reconciliation ends the run: p1 is still disposed, but p2
  // leaves no step at all.
  EXPECT_EQ(log.steps,
            (std::vector<std::string>{"dns", "p1 guide s1", "p1 reconcile", "p1 dispose"}));
}

}  // namespace
}  // namespace ombrix
