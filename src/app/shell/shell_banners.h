#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "core/sync/sync_records.h"

namespace ombrix {

// The sync flags of a source record that the main shell's banners read.
struct SourceSyncFlags {
  bool contentSyncInProgress = false;
  bool liveSyncInProgress = false;
  bool tmdbSyncInProgress = false;
  bool tmdbInitialMatchDone = false;
  std::optional<DateTime> syncUpdatedAt;
};
inline SourceSyncFlags sourceSyncFlags(const Source& source) {
  return {source.contentSyncInProgress, source.liveSyncInProgress, source.tmdbSyncInProgress,
          source.tmdbInitialMatchDone, source.syncUpdatedAt};
}

// The three values of the source list that the main shell reacts to.
struct ShellSourceSummary {
  std::optional<bool> hasSources;  // none while no list is known
  bool syncing = false;            // a fresh server-side content or live sync runs
  bool tmdbRunning = false;        // a fresh TMDB matching runs before its first match
  friend bool operator==(const ShellSourceSummary&, const ShellSourceSummary&) = default;
};

// A source's sync flags are fresh while their update is less than 10 minutes old.
bool hasFreshSyncProgress(const SourceSyncFlags& source, const DateTime& now);

// The summary of a source list (the previous list while one loads or after
// a failure; none when there is none). While the list loads, `tmdbRunning`
// keeps `lastTmdbRunning`.
ShellSourceSummary summarizeSources(const std::optional<std::vector<SourceSyncFlags>>& sources,
                                    bool loading, bool lastTmdbRunning, const DateTime& now);

// "Downloading 120/500": the phase of the newest progress event (none: the
// downloading label) and, when it has both counts and a total of at least
// 1, " processed/total".
QString syncBannerText(const std::optional<SyncProgressEvent>& latest);
// "Enriching artwork… 43%": the percentage while the progress is known and
// below 1 (rounded, halves away from zero).
QString tmdbBannerText(std::optional<double> progress);

}  // namespace ombrix
