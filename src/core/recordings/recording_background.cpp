/*
 * Turns the recorder's stored jobs and rules into one run of guide refreshes and reconciliations.
 * The run reads both lists once, derives the profiles from them, then opens a run object per
 * profile, serves its sources and disposes it before opening the next. Failures end up in one
 * success flag, which goes back over the same bridge as the last step.
 */
#include "core/recordings/recording_background.h"

#include <QDebug>
#include <algorithm>
#include <exception>

#include "base/logging/log_categories.h"
#include "core/recordings/recorder_operations.h"

namespace ombrix {

namespace {

// Admits "waitingEpg" besides the slot-holding statuses; without it a profile whose one job still
// waits for the guide would be skipped.
bool holdsWork(const RecordingJob& job) {
  const std::string status = job.status();
  return recording::reservesSlot(status) || status == "waitingEpg";
}

void addOnce(std::vector<std::string>& list, std::string value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

QCoro::Task<void> serve(std::shared_ptr<RecordingProfileRun> run,
                        std::vector<std::string> sources) {
  // A source that fails is logged and the next is still tried. Reconciling waits for the whole
  // loop, so it sees every guide that did arrive.
  for (const auto& source : sources) {
    try {
      auto refreshGuideTask = run->refreshGuide(source);
      co_await std::move(refreshGuideTask);
    } catch (const std::exception& e) {
      // Reconciliation works with the guide the database holds.
      qCWarning(lcRecordings).noquote() << "[recordings] guide refresh skipped:" << e.what();
    }
  }
  auto reconcileTask = run->reconcile();
  co_await std::move(reconcileTask);
}

}  // namespace

std::vector<std::string> recordingBackgroundProfiles(const std::vector<RecordingJob>& jobs,
                                                     const std::vector<RecordingRule>& rules) {
  std::vector<std::string> profiles;
  // Jobs owned by p2, p1, p2 and an unpaused rule of p3 give p2, p1, p3.
  for (const auto& job : jobs) {
    if (holdsWork(job)) addOnce(profiles, job.profileId());
  }
  for (const auto& rule : rules) {
    if (!rule.paused()) addOnce(profiles, rule.profileId());
  }
  return profiles;
}

std::vector<std::string> recordingBackgroundSources(const std::vector<RecordingJob>& jobs,
                                                    const std::vector<RecordingRule>& rules,
                                                    const std::string& profileId) {
  std::vector<std::string> sources;
  // Uses the same filters as recordingBackgroundProfiles, so a profile listed there has at least
  // one source here.
  for (const auto& job : jobs) {
    if (job.profileId() == profileId && holdsWork(job)) addOnce(sources, job.sourceId());
  }
  for (const auto& rule : rules) {
    if (rule.profileId() == profileId && !rule.paused()) addOnce(sources, rule.sourceId());
  }
  return sources;
}

QCoro::Task<void> recordingBackgroundMain(RecordingBackgroundDependencies deps) {
  auto bridge = deps.bridge ? deps.bridge : RecordingBridge::none();
  bool success = true;
  try {
    // Stays false when no signedIn callback is set; the run then serves nothing and still reports
    // success.
    bool account = false;
    if (deps.signedIn) {
      auto signedInTask = deps.signedIn();
      account = co_await std::move(signedInTask);
    }
    if (account) {
      if (deps.initializeDns) deps.initializeDns();
      auto jobsTask = bridge->jobs();
      const std::vector<RecordingJob> jobs = co_await std::move(jobsTask);
      auto rulesTask = bridge->rules();
      const std::vector<RecordingRule> rules = co_await std::move(rulesTask);
      const std::vector<std::string> profiles = recordingBackgroundProfiles(jobs, rules);
      for (const auto& profileId : profiles) {
        auto openProfileTask = deps.openProfile(profileId);
        std::shared_ptr<RecordingProfileRun> run = co_await std::move(openProfileTask);
        // C++ forbids co_await inside a catch handler, so the failure is kept here until dispose
        // has been awaited.
        std::exception_ptr failure;
        try {
          auto serveTask = serve(run, recordingBackgroundSources(jobs, rules, profileId));
          co_await std::move(serveTask);
        } catch (...) {
          failure = std::current_exception();
        }
        auto disposeTask = run->dispose();
        co_await std::move(disposeTask);
        // Leaves the loop through the outer handler, so the remaining profiles are not served.
        if (failure) std::rethrow_exception(failure);
      }
    }
  } catch (const std::exception& e) {
    success = false;
    qCWarning(lcRecordings).noquote() << "[recordings] background run failed:" << e.what();
  }
  // Has its own try block so that a failed run still reports, and a failed report does not escape.
  try {
    nlohmann::ordered_json report = {{"success", success}};
    auto backgroundRunFinishedTask =
        bridge->call(recorder::kBackgroundRunFinished, std::move(report));
    co_await std::move(backgroundRunFinishedTask);
  } catch (const std::exception& e) {
    qCWarning(lcRecordings).noquote() << "[recordings] background report failed:" << e.what();
  }
}

}  // namespace ombrix
