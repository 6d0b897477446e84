/*
 * Answers recorder operations from jobs, rules, settings and tokens held in memory. invoke logs
 * the call, throws the failure planted for that operation if there is one, and otherwise passes it
 * to handle, which picks the branch by the operation's name. Jobs and rules are JSON objects found
 * by their "id" with a linear scan. putJob, putRule and setJobStatus change the same lists
 * directly, without the slot check of saveJob, and callsOf, job and rule return copies, so
 * changing a result leaves the recorder as it was.
 */
#include "core/recordings/in_memory_recorder.h"

#include <algorithm>

#include "core/recordings/recorder_operations.h"
#include "core/recordings/recording_records.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a value of another type both read as empty, so callers need no type checks.
// Two entries without an "id" therefore count as having the same one.
std::string textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t numberOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<int64_t>() : 0;
}

bool isFinished(std::string_view status) {
  return status == "completed" || status == "incomplete" || status == "stopped" ||
         status == "missed";
}

}  // namespace

// The call is logged before a planted failure is thrown, so failed calls show up in callsOf too.
// The failure stays planted and is thrown again at the next call of that operation.
QCoro::Task<std::optional<Json>> InMemoryRecorder::invoke(std::string operation, Json arguments) {
  calls_.push_back({operation, arguments});
  if (const auto it = failures_.find(operation); it != failures_.end()) throw it->second;
  co_return handle(operation, arguments);
}

std::optional<Json> InMemoryRecorder::handle(const std::string& operation, const Json& arguments) {
  namespace op = recorder;
  // Anything but an object becomes an empty one, because value(), used by the branches below,
  // throws on other JSON types.
  const Json args = arguments.is_object() ? arguments : Json::object();
  if (operation == op::kJobs) return Json(jobs_);
  if (operation == op::kRules) return Json(rules_);
  if (operation == op::kState) {
    Json state = settings_;
    // Worked out anew for each reply and written to the copy, so settings_ itself is not given
    // this key.
    state["setupComplete"] = setupComplete();
    return state;
  }
  if (operation == op::kSaveJob) {
    saveJob(args);
  } else if (operation == op::kSaveRule) {
    saveRule(args);
  } else if (operation == op::kEndJob) {
    endJob(textOf(args, "id"));
  } else if (operation == op::kWithdrawJob) {
    const std::string id = textOf(args, "id");
    std::erase_if(jobs_, [&](const Json& job) { return textOf(job, "id") == id; });
  } else if (operation == op::kDeleteRule) {
    const std::string id = textOf(args, "id");
    std::erase_if(rules_, [&](const Json& rule) { return textOf(rule, "id") == id; });
  } else if (operation == op::kSuspend) {
    suspend(args);
  } else if (operation == op::kSetTokens) {
    setTokens(args);
  } else if (operation == op::kTokens) {
    Json tokens = Json::object();
    for (const auto& [key, value] : tokens_) tokens[key] = value;
    return tokens;
  } else if (operation == op::kUpdateSettings) {
    for (const char* key : {"allowMobile", "defaultBeforeMinutes", "defaultAfterMinutes"}) {
      // Only these three keys are taken over, and a key left out of the arguments keeps its
      // earlier value.
      if (args.contains(key)) settings_[key] = args[key];
    }
  } else if (operation == op::kRequestPermissions) {
    // A grant once given stays: a later setGrants(false, …) changes what the next request can
    // gain, not what is already held.
    permissions_ = permissions_ || grantPermissions_;
  } else if (operation == op::kRequestExactAlarms) {
    exactAlarms_ = exactAlarms_ || grantExactAlarms_;
  } else if (operation == op::kRetryBlocked) {
    if (setupComplete()) {
      for (auto& job : jobs_) {
        if (textOf(job, "status") == "blocked") job["status"] = "scheduled";
      }
    }
  } else if (operation == op::kBackgroundRunFinished) {
    const auto it = args.find("success");
    // A missing or non-boolean "success" is reported as false.
    reports_.push_back(it != args.end() && it->is_boolean() && it->get<bool>());
  } else {
    throw RecorderError("unknown_operation", operation);
  }
  return std::nullopt;
}

// Both checks that can refuse the job come before the first change to the list, so a refused save
// leaves the stored jobs as they were. Only then are the replaced jobs cancelled and the new one
// stored, over an entry with the same id or at the end.
void InMemoryRecorder::saveJob(const Json& arguments) {
  const auto jobIt = arguments.find("job");
  if (jobIt == arguments.end() || !jobIt->is_object()) throw RecorderError("invalid_job");
  Json job = *jobIt;
  const std::string id = textOf(job, "id");
  std::vector<std::string> replaced;
  if (const auto it = arguments.find("replaceIds"); it != arguments.end() && it->is_array()) {
    for (const auto& item : *it) {
      if (item.is_string()) replaced.push_back(item.get<std::string>());
    }
  }
  const bool reconcile = arguments.value("reconcile", false);
  auto isReplaced = [&](const std::string& other) {
    return std::find(replaced.begin(), replaced.end(), other) != replaced.end();
  };
  for (const auto& other : jobs_) {
    if (isReplaced(textOf(other, "id")) && textOf(other, "status") == "recording") {
      throw RecorderError("recording_active", "A replaced job is recording");
    }
  }
  if (recording::reservesSlot(textOf(job, "status"))) {
    const int64_t start = numberOf(job, "startMs");
    const int64_t end = numberOf(job, "endMs");
    const Json* holder = nullptr;
    for (const auto& other : jobs_) {
      const std::string otherId = textOf(other, "id");
      // The job's own earlier entry and the jobs it replaces do not compete with it, so a job can
      // be saved again with shifted times.
      if (otherId == id || isReplaced(otherId)) continue;
      if (!recording::reservesSlot(textOf(other, "status"))) continue;
      // Times are half-open: a job from 100 to 200 leaves the slot free for one from 200 to 300,
      // but clashes with one from 199 to 300.
      if (numberOf(other, "startMs") >= end || numberOf(other, "endMs") <= start) continue;
      // Among several overlapping jobs the one created first is named as the holder; with equal
      // times the earlier list entry stays.
      if (!holder || numberOf(other, "createdMs") < numberOf(*holder, "createdMs")) {
        holder = &other;
      }
    }
    if (holder) {
      // Without "reconcile" a clash is an error that carries the holder; with it the job is still
      // stored, marked as a conflict.
      if (!reconcile)
        throw RecorderError("conflict", "The capture slot is taken", Json::array({*holder}));
      job["status"] = "conflict";
      job["reason"] = "overlap";
    }
  }
  for (auto& other : jobs_) {
    // A job that lists its own id among the replaced ones is not cancelled; it is overwritten
    // below.
    if (textOf(other, "id") != id && isReplaced(textOf(other, "id"))) {
      other["status"] = "cancelled";
      other["reason"] = "replaced";
    }
  }
  if (Json* stored = findJob(id)) {
    *stored = std::move(job);
  } else {
    jobs_.push_back(std::move(job));
  }
}

void InMemoryRecorder::saveRule(const Json& arguments) {
  const auto ruleIt = arguments.find("rule");
  if (ruleIt == arguments.end() || !ruleIt->is_object()) throw RecorderError("invalid_rule");
  const std::string id = textOf(*ruleIt, "id");
  auto stored = std::find_if(rules_.begin(), rules_.end(),
                             [&](const Json& rule) { return textOf(rule, "id") == id; });
  // A metadata update touches only these two keys of a stored rule and never adds a rule, so an
  // update for a deleted rule does not bring it back.
  if (arguments.value("metadataOnly", false)) {
    if (stored == rules_.end()) return;
    for (const char* key : {"status", "candidates"}) {
      if (ruleIt->contains(key)) (*stored)[key] = (*ruleIt)[key];
    }
    return;
  }
  if (stored != rules_.end()) {
    *stored = *ruleIt;
  } else {
    rules_.push_back(*ruleIt);
  }
}

// What ending does depends on how far the job has come. A finished job with a path is first only
// marked as deleted; a second call finds the mark and removes the entry. A job in none of the
// earlier cases is removed at once.
void InMemoryRecorder::endJob(const std::string& id) {
  Json* job = findJob(id);
  if (!job) throw RecorderError("not_found", "No such job");
  const std::string status = textOf(*job, "status");
  if (status == "recording" || status == "waiting") {
    (*job)["status"] = "stopped";
    (*job)["reason"] = "stopped_by_user";
  } else if (recording::isPlanned(status)) {
    (*job)["status"] = "cancelled";
    (*job)["reason"] = "cancelled_by_user";
  } else if (isFinished(status) && !textOf(*job, "path").empty() && !job->value("deleted", false)) {
    (*job)["deleted"] = true;
  } else {
    std::erase_if(jobs_, [&](const Json& other) { return textOf(other, "id") == id; });
  }
}

void InMemoryRecorder::suspend(const Json& arguments) {
  const std::string source = textOf(arguments, "sourceId");
  const std::string profile = textOf(arguments, "profileId");
  // An empty filter matches everything: with only a source given, that source's jobs and rules of
  // all profiles are suspended, and with neither given, all of them.
  auto matches = [&](const Json& map) {
    return (source.empty() || textOf(map, "sourceId") == source) &&
           (profile.empty() || textOf(map, "profileId") == profile);
  };
  for (auto& job : jobs_) {
    if (!matches(job)) continue;
    const std::string status = textOf(job, "status");
    if (status == "recording" || status == "waiting") {
      job["status"] = "stopped";
      job["reason"] = "suspended";
    } else if (recording::isPlanned(status)) {
      job["status"] = "cancelled";
      job["reason"] = "suspended";
    }
  }
  for (auto& rule : rules_) {
    if (matches(rule)) rule["paused"] = true;
  }
}

void InMemoryRecorder::setTokens(const Json& arguments) {
  const bool seedOnly = arguments.value("seedOnly", false);
  for (const char* key : {"recordingAccessToken", "recordingRefreshToken"}) {
    const std::string value = textOf(arguments, key);
    if (value.empty()) continue;
    // Seeding fills only an empty place, so a token already held is not overwritten. An empty
    // value is skipped in either mode and cannot clear a token.
    if (seedOnly && !tokens_[key].empty()) continue;
    tokens_[key] = value;
  }
}

// The pointer goes into jobs_, so it must not be used after an entry is added or removed.
Json* InMemoryRecorder::findJob(const std::string& id) {
  auto it = std::find_if(jobs_.begin(), jobs_.end(),
                         [&](const Json& job) { return textOf(job, "id") == id; });
  return it == jobs_.end() ? nullptr : &*it;
}

void InMemoryRecorder::failWith(const std::string& operation, RecorderError error) {
  failures_.insert_or_assign(operation, std::move(error));
}

std::vector<InMemoryRecorder::Call> InMemoryRecorder::callsOf(const std::string& operation) const {
  std::vector<Call> out;
  for (const auto& call : calls_) {
    if (call.operation == operation) out.push_back(call);
  }
  return out;
}

std::optional<Json> InMemoryRecorder::job(const std::string& id) const {
  for (const auto& job : jobs_) {
    if (textOf(job, "id") == id) return job;
  }
  return std::nullopt;
}

std::optional<Json> InMemoryRecorder::rule(const std::string& id) const {
  for (const auto& rule : rules_) {
    if (textOf(rule, "id") == id) return rule;
  }
  return std::nullopt;
}

void InMemoryRecorder::putJob(Json job) {
  if (Json* stored = findJob(textOf(job, "id"))) {
    *stored = std::move(job);
  } else {
    jobs_.push_back(std::move(job));
  }
}

void InMemoryRecorder::putRule(Json rule) {
  const std::string id = textOf(rule, "id");
  for (auto& stored : rules_) {
    if (textOf(stored, "id") == id) {
      stored = std::move(rule);
      return;
    }
  }
  rules_.push_back(std::move(rule));
}

// An unknown id is ignored, and a "reason" already on the job stays.
void InMemoryRecorder::setJobStatus(const std::string& id, const std::string& status) {
  if (Json* job = findJob(id)) (*job)["status"] = status;
}

void InMemoryRecorder::setGrants(bool permissions, bool exactAlarms) {
  grantPermissions_ = permissions;
  grantExactAlarms_ = exactAlarms;
}

}  // namespace ombrix
