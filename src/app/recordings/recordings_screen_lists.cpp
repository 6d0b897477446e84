/*
 * Turns the recorder's state into the cards of the recordings screen for one profile.
 * buildRecordingsScreenLists() filters the jobs, sends each to the videos or the planned list by
 * its status, has its texts, icon and actions worked out, and then sorts both lists. Rules of the
 * profile become cards with a status and a margins line. The functions keep no state between
 * calls, so the caller builds the lists afresh when the state, the profile or the language
 * changes.
 */
#include "app/recordings/recordings_screen_lists.h"

#include <algorithm>
#include <cstdio>

#include "core/recordings/recording_rules.h"

namespace ombrix {

namespace recording_card {

bool isRunning(std::string_view status) { return status == "recording" || status == "waiting"; }

bool isPending(std::string_view status) {
  return status == "scheduled" || status == "blocked" || status == "conflict" ||
         status == "paused" || status == "waitingEpg";
}

bool isPlayable(const RecordingJob& job) {
  const std::string status = job.status();
  return (status == "completed" || status == "incomplete" || status == "stopped") &&
         !job.path().empty() && job.bytes() > 0;
}

bool showsSize(const RecordingJob& job) {
  return job.bytes() > 0 && (isRunning(job.status()) || !job.path().empty());
}

// Units are binary although the labels read MB and GB: 1572864 bytes give "1.5 MB" and 1610612736
// give "1.5 GB". The unit is chosen before rounding, so one byte below 1 GiB reads "1024.0 MB".
std::string sizeText(int64_t bytes) {
  constexpr int64_t kGiB = 1073741824;
  constexpr double kMiB = 1048576.0;
  char text[48];
  if (bytes < kGiB) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMiB);
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / kGiB);
  }
  return text;
}

}  // namespace recording_card

// Running jobs count as videos too, so a capture moves to that list as soon as it starts. Any
// status not named here, an unknown one included, lands in the planned list.
bool isRecordingVideo(std::string_view status) {
  return status == "recording" || status == "waiting" || status == "completed" ||
         status == "incomplete" || status == "stopped";
}

RecordingJobActions recordingJobActions(const RecordingJob& job) {
  using namespace recording_card;
  const std::string status = job.status();
  const bool running = isRunning(status);
  const bool pending = isPending(status);
  RecordingJobActions a;
  a.play = isPlayable(job);
  a.stop = running;
  a.finishSetup = status == "blocked";
  a.replace = status == "conflict";
  // This leaves "scheduled", "blocked" and "conflict" for jobs that belong to no rule. A
  // "conflict" job without a rule gets replace, edit and cancel; with a rule it gets only replace
  // and cancel.
  a.edit = pending && !job.ruleId() && status != "paused" && status != "waitingEpg";
  a.cancel = pending;
  // Also true for a status that neither helper knows, so such a job can still be removed.
  a.remove = !running && !pending;
  return a;
}

namespace {

// Only a boolean true counts. The type is checked before get<bool>() runs, so a missing entry, a
// number or a string means not deleted.
bool isDeleted(const RecordingJob& job) {
  const auto it = job.map().find("deleted");
  return it != job.map().end() && it->is_boolean() && it->get<bool>();
}

RecordingJobCard jobCard(const RecordingJob& job, const std::string& status,
                         const RecordingStrings& strings) {
  RecordingJobCard card{.job = job, .startMs = job.number("startMs")};
  card.statusLabel = strings.status(status);
  if (recording_card::showsSize(job)) card.size = recording_card::sizeText(job.bytes());
  card.icon = recording_card::isRunning(status) ? RecordingJobIcon::running
              : recording_card::isPlayable(job) ? RecordingJobIcon::playable
                                                : RecordingJobIcon::other;
  card.actions = recordingJobActions(job);
  const auto entries = job.map().find("interruptions");
  const std::vector<RecordingInterruption> gaps = entries == job.map().end()
                                                      ? std::vector<RecordingInterruption>{}
                                                      : recordingInterruptions(*entries);
  // The job's own reason is compared with the gaps by text, not by code, so the same sentence does
  // not show twice on a card even when two codes share it.
  const std::string reason = job.reason();
  const std::string reasonText = reason.empty() ? std::string() : strings.reason(reason);
  bool reasonShown = false;
  for (const RecordingInterruption& gap : gaps) {
    RecordingInterruptionLine line;
    std::vector<std::string> texts;
    for (const std::string& code : gap.reasons) {
      std::string text = strings.reason(code);
      if (!reasonText.empty() && text == reasonText) reasonShown = true;
      // Keeps the first occurrence and its place: codes with the texts A, B, A give "A · B".
      if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i) line.reasons += (i ? " · " : "") + texts[i];
    line.startMs = gap.startMs;
    line.endMs = gap.endMs;
    card.interruptions.push_back(std::move(line));
  }
  if (!reason.empty() && !reasonShown) card.reasonLine = reasonText;
  return card;
}

RecordingRuleCard ruleCard(const RecordingRule& rule, const RecordingStrings& strings) {
  RecordingRuleCard card{.rule = rule};
  // The paused flag goes first and hides whatever status the rule has.
  if (rule.paused()) {
    card.statusLine = strings.status("paused");
  } else if (rule.status() == "active") {
    card.statusLine = strings.recurringHint();
  } else {
    card.statusLine = strings.status(rule.status());
  }
  card.marginsLine = strings.start() + ": " + strings.offset(rule.startOffsetMinutes()) + " · " +
                     strings.end() + ": " + strings.offset(rule.endOffsetMinutes());
  return card;
}

}  // namespace

RecordingsScreenLists buildRecordingsScreenLists(const RecordingState& state,
                                                 const std::optional<std::string>& profileId,
                                                 const RecordingStrings& strings) {
  RecordingsScreenLists lists;
  // Without a profile nothing may show, rules included, so the empty lists go back before any
  // filtering.
  if (!profileId) return lists;
  for (const RecordingJob& job : state.jobs) {
    if (job.profileId() != *profileId || isDeleted(job)) continue;
    const std::string status = job.status();
    auto& into = isRecordingVideo(status) ? lists.videos : lists.planned;
    into.push_back(jobCard(job, status, strings));
  }
  // Stable: jobs starting together keep the recorder's order.
  std::stable_sort(
      lists.videos.begin(), lists.videos.end(),
      [](const RecordingJobCard& a, const RecordingJobCard& b) { return a.startMs > b.startMs; });
  // Opposite direction to the videos: starts 300, 100, 200 become 100, 200, 300 here and 300, 200,
  // 100 there.
  std::stable_sort(
      lists.planned.begin(), lists.planned.end(),
      [](const RecordingJobCard& a, const RecordingJobCard& b) { return a.startMs < b.startMs; });
  for (const RecordingRule& rule : state.rules) {
    if (rule.profileId() == *profileId) lists.rules.push_back(ruleCard(rule, strings));
  }
  return lists;
}

}  // namespace ombrix
