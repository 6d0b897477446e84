#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "core/recordings/recording_records.h"
#include "models/epg_program.h"

namespace ombrix {

// The pure rules of scheduled recording: title keys, title matching, pairing
// of jobs with guide airings, the single capture slot and the merged gaps of
// a capture. No state, no I/O; thread-safe.

// The comparison key of a programme title: folded, season and episode marks
// removed, every run of characters that are neither letters nor digits made
// one space, ends trimmed. "" for a title without letters or digits.
std::string recordingTitleKey(std::string_view title);

// Whether `title` is the rule's title or one of its aliases, by key.
bool recordingTitleMatches(const RecordingRule& rule, std::string_view title);
// The same against keys computed once (the rule's title first, then aliases).
bool recordingTitleKeyMatches(const std::vector<std::string>& ruleKeys, std::string_view titleKey);

// Whether `title` nearly matches the rule's own title without matching it:
// one is the other with extra words, or they differ by at most two edits.
bool recordingTitleNeedsReview(const RecordingRule& rule, std::string_view title);
// The same on keys: `ruleKey` of the rule's title, `titleKey` of the title,
// `matches` whether the title matches the rule.
bool recordingTitleKeysNeedReview(std::string_view ruleKey, std::string_view titleKey,
                                  bool matches);

// Jobs paired with programmes, in the order the pairs were made.
class RecordingOccurrences {
 public:
  void add(std::string programmeId, RecordingJob job) {
    pairs_.emplace_back(std::move(programmeId), std::move(job));
  }
  const RecordingJob* find(std::string_view programmeId) const;
  const std::vector<std::pair<std::string, RecordingJob>>& pairs() const { return pairs_; }
  bool containsJob(std::string_view jobId) const;
  size_t size() const { return pairs_.size(); }

 private:
  std::vector<std::pair<std::string, RecordingJob>> pairs_;
};

using RecordingTitleTest = std::function<bool(const RecordingJob&, const EpgProgram&)>;

// Pairs each job with at most one programme and each programme with at most
// one job, first by guide id or unchanged start, then by the nearest start
// within 6 hours (a job exactly between two airings pairs with neither).
// Without `titleMatches`, a job and a programme match when the job's title
// key is not empty and equals the programme's.
RecordingOccurrences matchRecordingOccurrences(const std::vector<RecordingJob>& jobs,
                                               const std::vector<EpgProgram>& programmes,
                                               const RecordingTitleTest& titleMatches = {});

// The job holding the capture slot over [start, end) created first, across
// all profiles; none when the slot is free. Throws ArgumentError
// "invalid_recording_interval" unless `end` lies after `start`.
std::optional<RecordingJob> recordingConflict(const std::vector<RecordingJob>& jobs, DateTime start,
                                              DateTime end);

// The gaps of a job's raw "interruptions" list, valid entries only, sorted and
// merged where they overlap ("late_start" first among merged reasons).
std::vector<RecordingInterruption> recordingInterruptions(const nlohmann::ordered_json& entries);

}  // namespace ombrix
