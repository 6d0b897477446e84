/*
 * Notices catalogue changes made elsewhere by comparing each source list with a stored baseline:
 * the profile, its active ids and the sum of their versions. The first check of a profile only
 * records it; later ones refresh the catalogue for a new active source or a higher sum, and a new
 * source also starts a reevaluation. Callers of `instance` share the baseline and the refresh
 * flag.
 */
#include "core/sync/catalogue_freshness_service.h"

#include <QDebug>

#include "base/logging/log_categories.h"

namespace ombrix {

namespace {

void printLine(const CatalogueFreshnessTarget& target, const std::string& line) {
  if (target.print) {
    target.print(line);
  } else {
    qCDebug(lcSync).noquote() << QString::fromStdString(line);
  }
}

}  // namespace

CatalogueFreshnessService& CatalogueFreshnessService::instance() {
  static CatalogueFreshnessService service;
  return service;
}

std::optional<int64_t> CatalogueFreshnessService::_computeMaxCatalogVersion(
    const std::vector<Source>& sources) {
  // A sum despite the name: active versions 3 and 5 beside an inactive 9 give 8. It stays empty
  // when no active source has a version, which is not the same as 0.
  std::optional<int64_t> sum;
  for (const Source& s : sources) {
    if (!s.isActive || !s.catalogVersion) continue;
    sum = sum.value_or(0) + *s.catalogVersion;
  }
  return sum;
}

void CatalogueFreshnessService::resetBaseline() {
  // The known ids can stay: without a profile the next check replaces them.
  baselineProfileId_.reset();
  versionSum_.reset();
}

QCoro::Task<void> CatalogueFreshnessService::checkForExternalSync(CatalogueFreshnessTarget target,
                                                                  std::string profileId,
                                                                  std::vector<Source> sources) {
  std::set<std::string> active;
  for (const Source& s : sources) {
    if (s.isActive) active.insert(s.id);
  }
  if (baselineProfileId_ != profileId) {
    baselineProfileId_ = profileId;
    versionSum_ = _computeMaxCatalogVersion(sources);
    knownActiveIds_ = std::move(active);
    co_return;
  }
  std::vector<std::string> added;
  for (const Source& s : sources) {
    if (s.isActive && !knownActiveIds_.count(s.id)) added.push_back(s.id);
  }
  if (!added.empty()) {
    std::string ids;
    for (size_t i = 0; i < added.size(); ++i) ids += (i ? ", " : "") + added[i];
    printLine(target, "[catalogue_freshness] new source(s) detected: " + ids +
                          " \xE2\x86\x92 kicking reevaluate + refreshing catalogue");
    try {
      if (target.reevaluate) target.reevaluate();
    } catch (...) {
      // The refresh goes on without the start-up sync.
    }
    auto refreshing = _refreshCatalogueCache(target);
    co_await std::move(refreshing);
  }
  knownActiveIds_ = std::move(active);
  const std::optional<int64_t> sum = _computeMaxCatalogVersion(sources);
  if (!sum) co_return;
  if (!versionSum_) {
    versionSum_ = sum;
    co_return;
  }
  if (*versionSum_ < *sum) {
    const int64_t before = *versionSum_;
    // Stored before the wait, so a check that runs during the refresh does not report the same
    // rise again.
    versionSum_ = sum;
    printLine(target, "[catalogue_freshness] external sync detected (was v" +
                          std::to_string(before) + " \xE2\x86\x92 now v" + std::to_string(*sum) +
                          ") \xE2\x86\x92 refreshing catalogue");
    auto refreshing = _refreshCatalogueCache(target);
    co_await std::move(refreshing);
  }
}

QCoro::Task<void> CatalogueFreshnessService::_refreshCatalogueCache(
    CatalogueFreshnessTarget target) {
  // An overlapping call returns at once and does not wait for the running refresh. Each way out
  // below lowers the flag, or later refreshes would be skipped.
  if (refreshing_) co_return;
  refreshing_ = true;
  try {
    if (target.clearCache) {
      auto clearing = target.clearCache();
      co_await std::move(clearing);
    }
  } catch (...) {
    refreshing_ = false;
    throw;
  }
  // The host may have gone during the wait; the cache is then cleared but the view is not touched.
  if (target.mounted && !target.mounted()) {
    refreshing_ = false;
    co_return;
  }
  try {
    if (target.invalidateCatalogue) target.invalidateCatalogue();
  } catch (...) {
    // An invalidation that fails leaves that view as it was.
  }
  refreshing_ = false;
}

}  // namespace ombrix
