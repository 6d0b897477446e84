/*
 * Compares the source ids found in local data with the account's sources and purges the ids that
 * no longer belong. The list handed in only nominates candidates; a second fetch has to lack an id
 * as well before its data is removed. reconcile wraps run so that an exception ends in the debug
 * log, while purging_ is shared by overlapping runs so that they don't purge the same id at once.
 */
#include "core/sources/source_reconciliation.h"

#include "base/async/shared_completion.h"
#include "base/logging/log_categories.h"

#include <QDebug>

#include "base/errors/describe_exception.h"

namespace ombrix {

namespace {

void reconcileDebug(const std::string& line) {
  qCDebug(lcSources).noquote() << QString::fromStdString(line);
}

}  // namespace

// False for a missing lease as well as for an ended or expired one, so such an id is judged by the
// account's list alone.
bool SourceReconciliation::validShare(const std::string& sourceId) const {
  const std::optional<SourceShareLease> lease = deps_.access->leaseFor(sourceId);
  if (!lease || deps_.access->hasEnded(sourceId)) return false;
  return deps_.access->serverNow() < lease->expiresAt;
}

QCoro::Task<void> SourceReconciliation::reconcile(std::vector<Source> listed) {
  // Holds the object for the whole run: run takes no reference of its own and reads members after
  // its suspensions.
  auto self = shared_from_this();
  try {
    auto running = run(std::move(listed));
    co_await running;
  } catch (...) {
    reconcileDebug("[reconcile] error: " + describeException(std::current_exception()) + "\n");
  }
}

QCoro::Task<void> SourceReconciliation::run(std::vector<Source> listed) {
  std::set<std::string> listedIds;
  for (const Source& source : listed) listedIds.insert(source.id);
  auto reading = deps_.localSourceIds();
  const std::set<std::string> local = co_await reading;
  std::vector<std::string> candidates;
  for (const std::string& id : local) {
    if (listedIds.count(id) || validShare(id)) continue;
    candidates.push_back(id);
  }
  if (candidates.empty() || disposed_) co_return;

  auto fetching = deps_.fetchAccountSources();
  const std::vector<Source> fresh = co_await fetching;
  if (disposed_) co_return;
  std::set<std::string> freshIds;
  for (const Source& source : fresh) freshIds.insert(source.id);
  std::vector<std::string> orphans;
  // Without valid leases, local ids a, b, c, a listed a and fresh a, b give the candidates b, c
  // and the single orphan c.
  for (const std::string& id : candidates) {
    if (!freshIds.count(id)) orphans.push_back(id);
  }
  if (orphans.empty()) co_return;

  bool purged = false;
  for (const std::string& id : orphans) {
    // An id another run is purging: this run waits for that purge, which
    // refreshes the catalogue itself.
    if (const auto running = purging_.find(id); running != purging_.end()) {
      const std::shared_ptr<SharedCompletion> other = running->second;
      auto waiting = other->wait();
      co_await waiting;
      if (disposed_) co_return;
      continue;
    }
    const auto done = std::make_shared<SharedCompletion>();
    purging_.emplace(id, done);
    reconcileDebug("[reconcile] purging orphan source " + id);
    try {
      auto purging = deps_.purgeSource(id);
      co_await purging;
    } catch (...) {
      // The entry goes before the waiters are told, so a later run can try this id again; the
      // rethrow ends this run's loop.
      purging_.erase(id);
      done->fail(std::current_exception());
      throw;
    }
    purging_.erase(id);
    done->complete();
    purged = true;
  }
  if (!purged) co_return;
  if (fresh.empty() && deps_.storeHasSourcesHint) deps_.storeHasSourcesHint(false);
  if (!disposed_ && deps_.invalidateCatalogue) deps_.invalidateCatalogue();
}

}  // namespace ombrix
