/*
 * Builds the localised texts that show the state of a linked account and the result of a
 * synchronisation. Both serviceStatusLine overloads pass their record's fields to accountStatus(),
 * so the services share one wording and one order of checks. The summaries start from a line of
 * sent and received totals and append further lines only when there is something to add.
 */
#include "core/tracking_services/tracking_status_text.h"

#include <QStringList>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString accountStatus(const AppLocalizations& l10n, bool configured, bool connected,
                      bool authInvalid, const std::optional<std::string>& username) {
  if (!configured) return l10n.serviceUnavailable();
  if (authInvalid) return l10n.serviceReconnectHint();
  if (!connected) return l10n.serviceNotConnected();
  // An empty username is treated like none, so the separator never stands without a name after it.
  if (username && !username->empty()) {
    return l10n.connected() + QStringLiteral(" · ") + QString::fromStdString(*username);
  }
  return l10n.connected();
}

ServiceStatusLine serviceStatusLine(const AppLocalizations& l10n, const TraktStatus& status) {
  // The attention flag comes from authInvalid alone, not from the chosen text: an unconfigured
  // service with authInvalid set shows the unavailable text and still asks for attention.
  return {
      accountStatus(l10n, status.configured, status.connected, status.authInvalid, status.username),
      status.authInvalid};
}

ServiceStatusLine serviceStatusLine(const AppLocalizations& l10n, const DeviceSyncStatus& status) {
  return {
      accountStatus(l10n, status.configured, status.connected, status.authInvalid, status.username),
      status.authInvalid};
}

ServiceStatusLine serviceStatusFailedLine(const AppLocalizations& l10n) {
  return {l10n.servicesLoadError(), true};
}

ServiceStatusLine serviceStatusLoadingLine(const AppLocalizations& l10n) {
  return {l10n.loading(), false};
}

QString traktFullSyncSummary(const AppLocalizations& l10n, const TraktFullSyncOutcome& outcome) {
  // A part without a result is replaced by zero counts, so the totals can be added without checks;
  // its absence is reported by `partial` below.
  const TraktSyncCounts history = outcome.history.value_or(TraktSyncCounts{});
  const TraktSyncCounts watchlist = outcome.watchlist.value_or(TraktSyncCounts{});
  QString text =
      l10n.serviceSyncSummary(history.pushed + watchlist.pushed, history.pulled + watchlist.pulled);
  if (outcome.lists) {
    text += QStringLiteral("\n") + l10n.customLists() + QStringLiteral(": ") +
            QString::number(outcome.lists->listCount()) + QStringLiteral("/") +
            QString::number(outcome.lists->itemCount());
  }
  // The order matters: `outcome.lists` is dereferenced only after the check before it has shown
  // that it holds a value.
  const bool partial =
      !outcome.history || !outcome.watchlist || !outcome.lists || outcome.lists->anyError();
  if (partial) text += QStringLiteral("\n") + l10n.serviceSyncPartial();
  return text;
}

QString deviceSyncSummary(const AppLocalizations& l10n, const DeviceSyncResult& result) {
  QStringList lines{l10n.serviceSyncSummary(result.pushed, result.pulled)};
  if (result.hasError) lines << l10n.serviceSyncPartial();
  // One count above 0 brings in both numbers: 0 skipped and 2 blocked removals still pass 0 and 2.
  if (result.skipped > 0 || result.blockedRemovals > 0) {
    lines << l10n.serviceSyncSkipped(result.skipped, result.blockedRemovals);
  }
  // Joining puts line breaks only between entries, so a lone summary has no trailing one.
  return lines.join(QStringLiteral("\n"));
}

}  // namespace ombrix
