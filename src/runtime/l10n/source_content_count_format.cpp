/*
 * Without a total the bare number is returned; a total, even zero, goes through the localized
 * comparison message.
 */
#include "runtime/l10n/source_content_count_format.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString formatSourceContentCount(const AppLocalizations& l10n, qint64 count,
                                 std::optional<qint64> total) {
  if (!total) return QString::number(count);
  return l10n.sourceContentComparison(count, *total);
}

}  // namespace ombrix
