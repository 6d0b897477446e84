#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/sync/source_sync_work.h"

namespace ombrix {

// How one source's sync in a start-up gate ended.
enum class BootSyncOutcome { success, error, timeout };
// "BootSyncOutcome." followed by the value's name.
std::string toString(BootSyncOutcome outcome);

// One source's result in a gate or a first import.
struct BootSyncResult {
  std::string sourceId;  // empty when a first import failed before any source was known
  std::string sourceName;
  BootSyncOutcome outcome = BootSyncOutcome::success;
  std::optional<std::string> message;  // the failure text; none on success
  // The failed source was received through a share: the recap hides the
  // technical error text.
  bool fromReceivedShare = false;
  std::exception_ptr error;  // the failure of an `error` outcome, for the recap

  friend bool operator==(const BootSyncResult&, const BootSyncResult&) = default;
};

// Nothing decided yet.
struct BootSyncIdle {
  friend bool operator==(const BootSyncIdle&, const BootSyncIdle&) = default;
};

// A gate is syncing sources, blocking (foreground) or as a toast (background).
struct BootSyncRunning {
  bool background = false;
  bool visible = false;  // the blocking view may show (400 ms after a foreground start)
  int currentIndex = 1;  // 1-based
  int totalSources = 0;
  std::string currentSourceName;
  std::string phase = "connecting";
  std::optional<int64_t> processed;
  std::optional<int64_t> totalUnits;
  std::optional<int64_t> knownTotal;
  bool canCancel = true;
  std::optional<std::string> subLabel;
  std::optional<std::string> byteMessage;
  std::optional<double> downloadFraction;

  // The fields given replace, the others stay; `background`, `totalSources`
  // and `canCancel` always stay. `clearProcessed` drops the three counts and
  // each other flag its own field, even when a value is given for it.
  struct Changes {
    std::optional<bool> visible;
    std::optional<int> currentIndex;
    std::optional<std::string> currentSourceName;
    std::optional<std::string> phase;
    std::optional<int64_t> processed;
    std::optional<int64_t> totalUnits;
    std::optional<int64_t> knownTotal;
    std::optional<std::string> subLabel;
    std::optional<std::string> byteMessage;
    std::optional<double> downloadFraction;
    bool clearProcessed = false;
    bool clearSubLabel = false;
    bool clearByteMessage = false;
    bool clearDownloadFraction = false;
  };
  BootSyncRunning copyWith(const Changes& changes) const;

  friend bool operator==(const BootSyncRunning&, const BootSyncRunning&) = default;
};

// The decision or the gate has ended; nothing shows.
struct BootSyncDone {
  friend bool operator==(const BootSyncDone&, const BootSyncDone&) = default;
};

// A background gate has just ended; becomes BootSyncDone 3 s later. Counts
// as done wherever done is asked.
struct BootSyncBackgroundDone {
  std::vector<BootSyncResult> results;
  friend bool operator==(const BootSyncBackgroundDone&, const BootSyncBackgroundDone&) = default;
};

// A foreground gate or a first import ended with a source that did not
// succeed; shown until dismissed.
struct BootSyncRecap {
  std::vector<BootSyncResult> results;
  // The results that did not succeed, in order.
  std::vector<BootSyncResult> failures() const;
  friend bool operator==(const BootSyncRecap&, const BootSyncRecap&) = default;
};

using BootSyncState = std::variant<BootSyncIdle, BootSyncRunning, BootSyncDone,
                                   BootSyncBackgroundDone, BootSyncRecap>;

inline bool isBootSyncRunning(const BootSyncState& s) {
  return std::holds_alternative<BootSyncRunning>(s);
}
// BootSyncDone or BootSyncBackgroundDone.
inline bool isBootSyncDone(const BootSyncState& s) {
  return std::holds_alternative<BootSyncDone>(s) ||
         std::holds_alternative<BootSyncBackgroundDone>(s);
}
inline bool isBootSyncRecap(const BootSyncState& s) {
  return std::holds_alternative<BootSyncRecap>(s);
}

// What the derived cells answer for a state.
// While a gate runs: its background flag; otherwise true.
bool catalogueReadyForUse(const BootSyncState& s);
// Every kind but BootSyncRunning.
bool bootSyncCompleted(const BootSyncState& s);
// A background gate running, or just ended.
bool automaticSyncNoticeVisible(const BootSyncState& s);

// A source's time budget in a capped gate: 180 s per content type, the
// count clamped to 1..3.
std::chrono::seconds bootSyncPerSourceCap(int contentTypeCount = 1);
// A capped gate's total: 180 s per unit (180 s for none), at most 900 s.
std::chrono::seconds bootSyncTotalCap(int units);
// An item's units: its content types for an Xtream source, 1 otherwise.
int bootSyncUnits(const SourceSyncWorkItem& item);

}  // namespace ombrix
