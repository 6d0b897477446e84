/*
 * Wraps the recorder's untyped channel in typed calls. Each operation builds a JSON payload and
 * passes through call, the one place that reaches the channel; lists come back through recordsOf,
 * which turns JSON maps into records. The bridge keeps no copy of jobs or rules, so every read
 * asks the recorder again.
 */
#include "core/recordings/recording_bridge.h"

#include <algorithm>

#include "core/recordings/recorder_operations.h"

namespace ombrix {

namespace {

template <typename Record>
std::vector<Record> recordsOf(const std::optional<nlohmann::ordered_json>& answer) {
  std::vector<Record> out;
  // No answer and an answer that is not an array both give an empty list, so callers of jobs or
  // rules cannot tell a missing recorder from an empty one.
  if (!answer || !answer->is_array()) return out;
  out.reserve(answer->size());
  for (const auto& item : *answer) {
    if (item.is_object()) out.emplace_back(item);
  }
  return out;
}

}  // namespace

RecordingBridge::RecordingBridge(std::shared_ptr<RecorderChannel> recorder)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<NullRecorder>()) {}

std::shared_ptr<RecordingBridge> RecordingBridge::none() {
  return std::make_shared<RecordingBridge>();
}

QCoro::Task<std::optional<nlohmann::ordered_json>> RecordingBridge::call(
    std::string operation, nlohmann::ordered_json arguments) {
  // The local copy keeps the channel alive while the coroutine is suspended, even if the bridge is
  // destroyed meanwhile.
  auto recorder = recorder_;
  auto invokeTask = recorder->invoke(std::move(operation), std::move(arguments));
  co_return co_await std::move(invokeTask);
}

QCoro::Task<std::vector<RecordingJob>> RecordingBridge::jobs() {
  auto jobsTask = call(recorder::kJobs);
  auto answer = co_await std::move(jobsTask);
  co_return recordsOf<RecordingJob>(answer);
}

QCoro::Task<std::vector<RecordingRule>> RecordingBridge::rules() {
  auto rulesTask = call(recorder::kRules);
  auto answer = co_await std::move(rulesTask);
  co_return recordsOf<RecordingRule>(answer);
}

std::vector<std::string> RecordingBridge::replaceIdsOf(const RecordingSaveOptions& options) {
  std::vector<std::string> ids;
  auto add = [&ids](const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  // With replaceIds a, b and replaceId a the result is a, b; with replaceId c it is a, b, c.
  for (const auto& id : options.replaceIds) add(id);
  if (options.replaceId) add(*options.replaceId);
  return ids;
}

QCoro::Task<void> RecordingBridge::save(RecordingJob job, RecordingSaveOptions options) {
  nlohmann::ordered_json arguments = {
      {"job", job.map()}, {"replaceIds", replaceIdsOf(options)}, {"reconcile", options.reconcile}};
  std::optional<RecordingJob> conflicting;
  try {
    auto saveJobTask = call(recorder::kSaveJob, std::move(arguments));
    co_await std::move(saveJobTask);
  } catch (const RecorderError& e) {
    // Other error codes pass on unchanged, as does a conflict whose details hold no job map.
    if (e.code() != "conflict") throw;
    const auto& details = e.details();
    if (details.is_object()) {
      // The details belong to the caught error, so the job is built from them before the handler
      // ends. An array contributes just its first element.
      conflicting.emplace(details);
    } else if (details.is_array() && !details.empty() && details.front().is_object()) {
      conflicting.emplace(details.front());
    } else {
      throw;
    }
  }
  if (conflicting) throw RecordingConflict(std::move(*conflicting));
}

QCoro::Task<void> RecordingBridge::saveRule(RecordingRule rule, bool metadataOnly) {
  nlohmann::ordered_json arguments = {{"rule", rule.map()}, {"metadataOnly", metadataOnly}};
  auto saveRuleTask = call(recorder::kSaveRule, std::move(arguments));
  co_await std::move(saveRuleTask);
}

QCoro::Task<void> RecordingBridge::suspend(std::optional<std::string> sourceId,
                                           std::optional<std::string> profileId) {
  // Starts as an empty object so that a call without filters sends {} and not null.
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  if (sourceId) arguments["sourceId"] = *sourceId;
  if (profileId) arguments["profileId"] = *profileId;
  auto suspendTask = call(recorder::kSuspend, std::move(arguments));
  co_await std::move(suspendTask);
}

}  // namespace ombrix
