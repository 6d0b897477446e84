#pragma once

#include <optional>
#include <string>

#include <QString>

namespace ombrix {

class AppLocalizations;

// The title and hint shown for a source whose last sync failed on the
// backend side.
struct SyncErrorPresentation {
  QString title;
  QString hint;
};

// By the source's stored "sync_error_code" (none or unknown: the generic title).
SyncErrorPresentation describeSyncError(const std::optional<std::string>& syncErrorCode,
                                        const AppLocalizations& l10n);

}  // namespace ombrix
