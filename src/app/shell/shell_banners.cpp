/*
 * Turns the sources' sync flags and the newest progress values into what the two banners show:
 * whether each is up, and its text. No state is kept here, so the caller supplies the time and the
 * previous TMDB result with each call.
 */
#include "app/shell/shell_banners.h"

#include <chrono>
#include <cmath>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

bool hasFreshSyncProgress(const SourceSyncFlags& source, const DateTime& now) {
  return Source::isFreshSyncProgress(source.syncUpdatedAt, now);
}

ShellSourceSummary summarizeSources(const std::optional<std::vector<SourceSyncFlags>>& sources,
                                    bool loading, bool lastTmdbRunning, const DateTime& now) {
  ShellSourceSummary summary;
  const std::vector<SourceSyncFlags> none;
  const auto& list = sources ? *sources : none;
  // Stays unset without a list, which is distinct from false for a list that is empty.
  if (sources) summary.hasSources = !sources->empty();
  bool tmdb = false;
  for (const auto& source : list) {
    const bool fresh = hasFreshSyncProgress(source, now);
    // A flag left set by a sync that stopped reporting no longer counts once its update has aged.
    if (fresh && (source.contentSyncInProgress || source.liveSyncInProgress))
      summary.syncing = true;
    if (fresh && source.tmdbSyncInProgress && !source.tmdbInitialMatchDone) tmdb = true;
  }
  // Holding the last value through a load keeps a reload from looking like the end of a matching.
  summary.tmdbRunning = loading ? lastTmdbRunning : tmdb;
  return summary;
}

QString syncBannerText(const std::optional<SyncProgressEvent>& latest) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (!latest) return l10n.bootSyncPhaseDownloading();
  QString label;
  switch (latest->phase) {
    case SyncPhase::credentials:
      label = l10n.bootSyncPhaseConnecting();
      break;
    case SyncPhase::download:
      label = l10n.bootSyncPhaseDownloading();
      break;
    case SyncPhase::parse:
      label = l10n.bootSyncPhaseParsing();
      break;
    case SyncPhase::push:
      label = l10n.bootSyncPhasePushingUserCatalog();
      break;
    case SyncPhase::upsert:
    case SyncPhase::analyze:
    case SyncPhase::complete:
    case SyncPhase::error:
      label = l10n.bootSyncPhaseStoring();
      break;
  }
  if (latest->processed && latest->total && *latest->total >= 1) {
    label += QStringLiteral(" %1/%2").arg(*latest->processed).arg(*latest->total);
  }
  return label;
}

QString tmdbBannerText(std::optional<double> progress) {
  QString text = AppLocalizations::instance().tmdbEnrichmentRunning();
  if (progress && *progress < 1) {
    // 0.426 shows as 43%; 0.996 is still below 1 and shows as 100%.
    text += QStringLiteral(" %1%").arg(static_cast<long long>(std::round(*progress * 100)));
  }
  return text;
}

}  // namespace ombrix
