/*
 * Maps a stored sync error code to a localized title and hint by exact, case-sensitive comparison,
 * ending in a generic pair.
 */
#include "core/sync/sync_error_presentation.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SyncErrorPresentation describeSyncError(const std::optional<std::string>& code,
                                        const AppLocalizations& l) {
  // A missing code becomes an empty string, which matches no case and falls through to the last
  // return.
  const std::string c = code.value_or("");
  if (c == "provider_unauthorized")
    return {l.syncErrUnauthorizedTitle(), l.syncErrUnauthorizedHint()};
  if (c == "provider_not_found") return {l.syncErrNotFoundTitle(), l.syncErrNotFoundHint()};
  if (c == "parse_failed") return {l.syncErrParseTitle(), l.syncErrParseHint()};
  if (c == "provider_unreachable") return {l.syncErrUnreachableTitle(), l.syncErrUnreachableHint()};
  if (c == "provider_rate_limited")
    return {l.syncErrRateLimitedTitle(), l.syncErrRateLimitedHint()};
  if (c == "provider_proxy_required") return {l.syncErrProxyAuthTitle(), l.syncErrProxyAuthHint()};
  if (c == "provider_blocked") return {l.syncErrBlockedTitle(), l.syncErrBlockedHint()};
  if (c == "backend_internal") return {l.syncErrServerTitle(), l.syncErrServerHint()};
  // The hint is the one backend_internal uses, so rewording it changes both cases.
  return {l.syncErrGenericTitle(), l.syncErrServerHint()};
}

}  // namespace ombrix
