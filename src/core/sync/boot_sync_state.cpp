/*
 * Answers questions about a start-up sync state and works out the time limits of a capped gate.
 * States are plain values: copyWith returns a changed copy, and the predicates read the variant
 * without altering it. The total limit takes a number of units, which bootSyncUnits gives for one
 * work item.
 */
#include "core/sync/boot_sync_state.h"

#include <algorithm>

namespace ombrix {

std::string toString(BootSyncOutcome outcome) {
  switch (outcome) {
    case BootSyncOutcome::success:
      return "BootSyncOutcome.success";
    case BootSyncOutcome::error:
      return "BootSyncOutcome.error";
    case BootSyncOutcome::timeout:
      return "BootSyncOutcome.timeout";
  }
  return "BootSyncOutcome.error";
}

BootSyncRunning BootSyncRunning::copyWith(const Changes& c) const {
  BootSyncRunning next = *this;
  if (c.visible) next.visible = *c.visible;
  if (c.currentIndex) next.currentIndex = *c.currentIndex;
  if (c.currentSourceName) next.currentSourceName = *c.currentSourceName;
  if (c.phase) next.phase = *c.phase;
  if (c.processed) next.processed = c.processed;
  if (c.totalUnits) next.totalUnits = c.totalUnits;
  if (c.knownTotal) next.knownTotal = c.knownTotal;
  if (c.subLabel) next.subLabel = c.subLabel;
  if (c.byteMessage) next.byteMessage = c.byteMessage;
  if (c.downloadFraction) next.downloadFraction = c.downloadFraction;
  // An empty field in Changes means keep, so emptying one takes a flag; the flags come last to win
  // over a value given in the same call.
  if (c.clearProcessed) {
    next.processed.reset();
    next.totalUnits.reset();
    next.knownTotal.reset();
  }
  if (c.clearSubLabel) next.subLabel.reset();
  if (c.clearByteMessage) next.byteMessage.reset();
  if (c.clearDownloadFraction) next.downloadFraction.reset();
  return next;
}

std::vector<BootSyncResult> BootSyncRecap::failures() const {
  std::vector<BootSyncResult> out;
  std::copy_if(results.begin(), results.end(), std::back_inserter(out),
               [](const BootSyncResult& r) { return r.outcome != BootSyncOutcome::success; });
  return out;
}

bool catalogueReadyForUse(const BootSyncState& s) {
  if (const auto* running = std::get_if<BootSyncRunning>(&s)) return running->background;
  return true;
}

bool bootSyncCompleted(const BootSyncState& s) { return !isBootSyncRunning(s); }

bool automaticSyncNoticeVisible(const BootSyncState& s) {
  if (const auto* running = std::get_if<BootSyncRunning>(&s)) return running->background;
  return std::holds_alternative<BootSyncBackgroundDone>(s);
}

namespace {
constexpr std::chrono::seconds kUnit{180};
constexpr std::chrono::seconds kMaximum{900};
}  // namespace

std::chrono::seconds bootSyncPerSourceCap(int contentTypeCount) {
  // The clamp comes first: 0 types give 180 s, 2 give 360 s and 5 count as 3, giving 540 s, so the
  // 900 s limit is not reached here.
  return std::min(kUnit * std::clamp(contentTypeCount, 1, 3), kMaximum);
}

std::chrono::seconds bootSyncTotalCap(int units) {
  if (units <= 0) return bootSyncPerSourceCap();
  // 4 units give 720 s; 6 would give 1080 s and are held to 900 s.
  return std::min(kUnit * units, kMaximum);
}

int bootSyncUnits(const SourceSyncWorkItem& item) {
  // An Xtream item without content types counts 0 units; a total of 0 still gets 180 s from
  // bootSyncTotalCap.
  return item.source.isXtream() ? static_cast<int>(item.contentTypes.size()) : 1;
}

}  // namespace ombrix
