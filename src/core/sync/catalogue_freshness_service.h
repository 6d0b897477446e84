#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"

namespace ombrix {

// What a freshness check reaches in the application: the view it came from
// and the caches that show catalogue content.
struct CatalogueFreshnessTarget {
  std::function<bool()> mounted;                  // the caller's view still lives
  std::function<void()> reevaluate;               // the start-up sync's reevaluation
  std::function<QCoro::Task<void>()> clearCache;  // the backend response cache
  std::function<void()> invalidateCatalogue;      // every cell that shows catalogue content
  std::function<void(const std::string&)> print;  // debug console
};

// Notices catalogues that changed without this device syncing them: a new
// active source of the profile, or a higher sum of the active sources'
// catalogue versions, reloads the catalogue views.
//
// Thread affinity: the UI thread.
class CatalogueFreshnessService {
 public:
  static CatalogueFreshnessService& instance();

  // Compares `sources` with what the previous call for the profile saw; the
  // first call for a profile only records.
  QCoro::Task<void> checkForExternalSync(CatalogueFreshnessTarget target, std::string profileId,
                                         std::vector<Source> sources);
  // Forgets the baseline profile and version sum (sign-out).
  void resetBaseline();

  // The sum of `catalog_version` over the active sources that have one.
  static std::optional<int64_t> _computeMaxCatalogVersion(const std::vector<Source>& sources);

 private:
  QCoro::Task<void> _refreshCatalogueCache(CatalogueFreshnessTarget target);

  std::optional<std::string> baselineProfileId_;
  std::optional<int64_t> versionSum_;
  bool refreshing_ = false;
  std::set<std::string> knownActiveIds_;
};

}  // namespace ombrix
