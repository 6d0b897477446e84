#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/sources/source.h"
#include "core/sync/source_actions.h"

namespace ombrix {

class AppLocalizations;

// What one frequency row of a source's refresh schedule edits: the whole
// playlist of an M3U source, or one content type of an Xtream source.
enum class RefreshKind { catalogue, live, movie, series };

// The days between two refreshes of `kind` (0: at every app start).
int64_t refreshDaysFor(const Source& source, RefreshKind kind);

// "At every app start" for 0, else "Every day" / "Every n days".
QString refreshFrequencyLabel(const AppLocalizations& l10n, int64_t days);

// A copy of `source` with its seven schedule fields replaced (none: null).
Source withRefreshSchedule(const Source& source, std::optional<int64_t> every,
                           std::optional<int64_t> live, bool liveOnStartup,
                           std::optional<int64_t> movie, bool movieOnStartup,
                           std::optional<int64_t> series, bool seriesOnStartup);

// `source` with one kind set to `days` (0: at every app start, keeping its
// interval); the general interval is always written (7 when absent), so the
// schedule stays on.
Source withChangedRefreshKind(const Source& source, RefreshKind kind, int64_t days);

// Whether the source refreshes on its own (one of the four intervals is set).
bool hasRefreshSchedule(const Source& source);

// The working copy of a schedule switched on or off, and the request that
// stores it.
struct RefreshScheduleSwitch {
  Source copy;
  SourceAutoSyncEdit edit;
};
RefreshScheduleSwitch switchRefreshSchedule(const Source& source, bool enabled);
// The request that stores a copy made by `withChangedRefreshKind`.
SourceAutoSyncEdit refreshScheduleEditOf(const Source& copy);

// The one-line summary of a source's schedule on its card.
QString sourceRefreshScheduleSummary(const AppLocalizations& l10n, const Source& source);

// A custom frequency as typed: a whole number from 1 to 365, else none.
std::optional<int64_t> parseCustomRefreshDays(const QString& text);

// The choices of the frequency dialog in order: 0, 1, 2, 3, 7, 14, 30 and
// the marker -1 ("Other…").
inline constexpr int64_t kOtherRefreshFrequency = -1;
const std::vector<int64_t>& refreshFrequencyChoices();

}  // namespace ombrix
