#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/recordings/recording_notifier.h"
#include "core/recordings/recording_strings.h"

namespace ombrix {

namespace recording_card {
// Running: the capture slot is in use ("recording", "waiting").
bool isRunning(std::string_view status);
// Pending: planned and not started ("scheduled", "blocked", "conflict",
// "paused", "waitingEpg").
bool isPending(std::string_view status);
// Playable: finished with a file ("completed", "incomplete", "stopped",
// a non-empty "path" and "bytes" above 0).
bool isPlayable(const RecordingJob& job);
// Whether the card shows a size: "bytes" above 0 held in a file (a
// non-empty "path") or being captured (running). A finished job without a
// file shows none: there is nothing on the device that size.
bool showsSize(const RecordingJob& job);
// A recording's size: one decimal in MB below 1 GiB, in GB from 1 GiB on.
std::string sizeText(int64_t bytes);
}  // namespace recording_card

// The actions a job card offers, in the order the card shows them.
struct RecordingJobActions {
  bool play = false;
  bool stop = false;
  bool finishSetup = false;
  bool replace = false;
  bool edit = false;
  bool cancel = false;
  bool remove = false;
  friend bool operator==(const RecordingJobActions&, const RecordingJobActions&) = default;
};
RecordingJobActions recordingJobActions(const RecordingJob& job);

// Which of the three job-state icons a card shows.
enum class RecordingJobIcon { running, playable, other };

// One gap of a capture; its time range is made when it is shown.
struct RecordingInterruptionLine {
  std::string reasons;  // the reason texts, duplicates removed, " · " between
  int64_t startMs = 0;
  int64_t endMs = 0;
};

// One job card, its texts ready to show.
struct RecordingJobCard {
  RecordingJob job;
  int64_t startMs = 0;
  std::string statusLabel;
  std::string size;  // empty when "bytes" is not above 0
  std::string reasonLine;
  std::vector<RecordingInterruptionLine> interruptions;
  RecordingJobIcon icon = RecordingJobIcon::other;
  RecordingJobActions actions;
};

// One rule card.
struct RecordingRuleCard {
  RecordingRule rule;
  std::string statusLine;
  std::string marginsLine;
};

// What the recordings screen shows for one profile: its videos (newest
// start first), its planned jobs (oldest first) and its rules (in the
// state's order). Jobs of other profiles and deleted jobs are left out.
struct RecordingsScreenLists {
  std::vector<RecordingJobCard> videos;
  std::vector<RecordingJobCard> planned;
  std::vector<RecordingRuleCard> rules;
  bool showOccurrencesHeading() const { return !rules.empty() && !planned.empty(); }
  bool showPlannedEmpty() const { return rules.empty() && planned.empty(); }
};

// The time line of a card is made when a row is shown (`recordingTimeRange`
// per visible row); everything else is built here. No profile: no items.
RecordingsScreenLists buildRecordingsScreenLists(const RecordingState& state,
                                                 const std::optional<std::string>& profileId,
                                                 const RecordingStrings& strings);

// Whether a job counts as a video (it lands in the "Videos" tab).
bool isRecordingVideo(std::string_view status);

}  // namespace ombrix
