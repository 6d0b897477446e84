#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/recordings/recorder_channel.h"

namespace ombrix {

// The recorder's side held in memory: its store of jobs and rules, its
// settings, permission flags, tokens and background-run reports. It plans
// and refuses as a platform recorder does, and captures nothing; tests move
// jobs on with `setJobStatus` and script any operation to fail.
//
// - A save refuses with "recording_active" while a job it replaces records,
//   and with "conflict" (details [job map]) while a job it does not replace
//   holds the slot over an overlapping interval; a reconciliation save is
//   stored as "conflict" instead. Replaced jobs become "cancelled" with the
//   reason "replaced".
// - Ending a job stops a running capture ("stopped", the part kept), cancels
//   a planned one ("cancelled"), deletes a finished video ("deleted" true)
//   and, on a job already ended so, deletes the record.
//
// Thread affinity: the UI thread.
class InMemoryRecorder final : public RecorderChannel {
 public:
  struct Call {
    std::string operation;
    nlohmann::ordered_json arguments;
  };

  explicit InMemoryRecorder(bool canCapture = true) : canCapture_(canCapture) {}

  QCoro::Task<std::optional<nlohmann::ordered_json>> invoke(
      std::string operation, nlohmann::ordered_json arguments) override;
  bool canCapture() const override { return canCapture_; }

  // ---- for tests and the local recorder
  // Every later call of `operation` fails with `error` (until `clearFailure`).
  void failWith(const std::string& operation, RecorderError error);
  void clearFailure(const std::string& operation) { failures_.erase(operation); }
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsOf(const std::string& operation) const;
  void clearCalls() { calls_.clear(); }

  const std::vector<nlohmann::ordered_json>& jobMaps() const { return jobs_; }
  const std::vector<nlohmann::ordered_json>& ruleMaps() const { return rules_; }
  std::optional<nlohmann::ordered_json> job(const std::string& id) const;
  std::optional<nlohmann::ordered_json> rule(const std::string& id) const;
  void putJob(nlohmann::ordered_json job);
  void putRule(nlohmann::ordered_json rule);
  void setJobStatus(const std::string& id, const std::string& status);

  // Permissions: what the user grants when asked.
  void setGrants(bool permissions, bool exactAlarms);
  bool setupComplete() const { return permissions_ && exactAlarms_; }
  const std::map<std::string, std::string>& tokens() const { return tokens_; }
  const std::vector<bool>& backgroundReports() const { return reports_; }
  const nlohmann::ordered_json& settings() const { return settings_; }

 private:
  std::optional<nlohmann::ordered_json> handle(const std::string& operation,
                                               const nlohmann::ordered_json& arguments);
  void saveJob(const nlohmann::ordered_json& arguments);
  void saveRule(const nlohmann::ordered_json& arguments);
  void endJob(const std::string& id);
  void suspend(const nlohmann::ordered_json& arguments);
  void setTokens(const nlohmann::ordered_json& arguments);
  nlohmann::ordered_json* findJob(const std::string& id);

  bool canCapture_;
  std::vector<nlohmann::ordered_json> jobs_;
  std::vector<nlohmann::ordered_json> rules_;
  nlohmann::ordered_json settings_ = {
      {"allowMobile", false}, {"defaultBeforeMinutes", -2}, {"defaultAfterMinutes", 2}};
  bool permissions_ = false;
  bool exactAlarms_ = false;
  bool grantPermissions_ = true;
  bool grantExactAlarms_ = true;
  std::map<std::string, std::string> tokens_;
  std::vector<bool> reports_;
  std::map<std::string, RecorderError> failures_;
  std::vector<Call> calls_;
};

}  // namespace ombrix
