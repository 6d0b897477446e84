/*
 * Finds the copy a saved choice means, in two passes, so that an exact source match late in the
 * list beats a label match earlier in it.
 */
#include "core/live/live_saved_quality_match.h"

#include <QString>

namespace ombrix {

namespace {

bool sameQualityLabel(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<QualityVariant> matchSavedQuality(const std::vector<QualityVariant>& variants,
                                                const LiveQualityPreference& saved) {
  for (const QualityVariant& v : variants) {
    if (sameQualityLabel(v.quality, saved.quality) && v.sourceId == saved.sourceId) return v;
  }
  // No copy from the saved source has the label, so the first in list order wins.
  for (const QualityVariant& v : variants) {
    if (sameQualityLabel(v.quality, saved.quality)) return v;
  }
  return std::nullopt;
}

}  // namespace ombrix
