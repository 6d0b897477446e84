#pragma once

#include <optional>
#include <string>

#include <QString>

#include "core/tracking_services/device_sync_records.h"
#include "core/tracking_services/trakt_records.h"
#include "runtime/state/async_value.h"

namespace ombrix {

class AppLocalizations;

// The one-line state of an account at an outside service, in this order:
// not configured "This service is not available right now.", authInvalid
// "Reconnect your account to resume syncing." (even when connected), not
// connected "Not connected", "Connected · <username>" with a non-empty
// username, else "Connected".
QString accountStatus(const AppLocalizations& l10n, bool configured, bool connected,
                      bool authInvalid, const std::optional<std::string>& username);

// A service card's status line and whether the attention icon goes before
// it (the status failed, or the link must be renewed).
struct ServiceStatusLine {
  QString text;
  bool needsAttention = false;
  friend bool operator==(const ServiceStatusLine&, const ServiceStatusLine&) = default;
};

ServiceStatusLine serviceStatusLine(const AppLocalizations& l10n, const TraktStatus& status);
ServiceStatusLine serviceStatusLine(const AppLocalizations& l10n, const DeviceSyncStatus& status);
// "Couldn’t load or update this service. Try again." with the attention icon.
ServiceStatusLine serviceStatusFailedLine(const AppLocalizations& l10n);
// "Loading..." without it.
ServiceStatusLine serviceStatusLoadingLine(const AppLocalizations& l10n);

// The line of a status cell: a failure (unless a reload is under way with a
// value kept), else the value, else loading.
template <typename Status>
ServiceStatusLine serviceStatusLine(const AppLocalizations& l10n,
                                    const state::AsyncValue<Status>& status) {
  if (status.hasError() && !status.isLoading()) return serviceStatusFailedLine(l10n);
  if (const auto& value = status.valueOrNull()) return serviceStatusLine(l10n, *value);
  if (status.hasError()) return serviceStatusFailedLine(l10n);
  return serviceStatusLoadingLine(l10n);
}

// The message after a full Trakt synchronisation: "Sent: <n>. Imported:
// <n>." over history and watchlist (a failed part counts 0); then, when the
// lists synchronised, a line "My Lists: <lists>/<items>"; then, when any part
// failed or a list part carries an error, "Some items couldn’t be synced.
// Try again.".
QString traktFullSyncSummary(const AppLocalizations& l10n, const TraktFullSyncOutcome& outcome);

// The message of a completed SIMKL or Seenr job: "Sent: <pushed>. Imported:
// <pulled>."; then, with hasError, the partial line; then, when skipped or
// blockedRemovals is above 0, "Skipped history: <n>. Favorites kept: <n>.".
QString deviceSyncSummary(const AppLocalizations& l10n, const DeviceSyncResult& result);

}  // namespace ombrix
