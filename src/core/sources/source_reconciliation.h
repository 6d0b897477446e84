#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"
#include "core/sources/source_share_access.h"

namespace ombrix {

class SharedCompletion;

// Removes the local catalogue data of sources the account no longer has
// (deleted elsewhere, unlinked, a received share that ended). A purge needs
// a fresh, successful answer of the backend that lacks the id: a cached or
// failed answer never purges, and a received share still valid is kept.
//
// Thread affinity: the UI thread. Runs may overlap; an id being purged is
// purged once, and a run that meets it waits for that purge to end.
class SourceReconciliation : public std::enable_shared_from_this<SourceReconciliation> {
 public:
  struct Dependencies {
    SourceShareAccess* access = nullptr;
    // Every source id with data in any local table.
    std::function<QCoro::Task<std::set<std::string>>()> localSourceIds;
    // GET "/users/me/sources" without the response cache: the listed sources.
    std::function<QCoro::Task<std::vector<Source>>()> fetchAccountSources;
    std::function<QCoro::Task<void>(std::string sourceId)> purgeSource;
    std::function<void(bool hasSources)> storeHasSourcesHint;
    std::function<void()> invalidateCatalogue;
  };

  explicit SourceReconciliation(Dependencies deps) : deps_(std::move(deps)) {}

  // One reconciliation for a loaded list of the account's sources. Never
  // fails: a failure is logged and the remaining orphans wait.
  QCoro::Task<void> reconcile(std::vector<Source> listed);
  void dispose() { disposed_ = true; }

 private:
  QCoro::Task<void> run(std::vector<Source> listed);
  bool validShare(const std::string& sourceId) const;

  Dependencies deps_;
  // The purges running, by source id.
  std::map<std::string, std::shared_ptr<SharedCompletion>> purging_;
  bool disposed_ = false;
};

}  // namespace ombrix
