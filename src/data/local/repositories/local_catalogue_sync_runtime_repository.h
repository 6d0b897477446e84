#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "data/local/repositories/sync_runtime_snapshot.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

class AppDatabase;
namespace db {
class Transaction;
}

// What a runner asks for when it takes the catalogue sync lease.
struct SyncRuntimeClaim {
  std::string accountId;
  std::set<std::string> contentTypes;  // "live", "movie", "series"
  SyncExecutionMode mode = SyncExecutionMode::blocking;
  std::string ownerId;
  std::string profileId;
  // When given and no longer the stored session generation, `acquire` throws.
  std::optional<std::string> expectedGeneration;
  std::string sourceId;
  std::optional<std::string> sourceName;
};

// The one catalogue-sync lease of the device, kept in `local_app_meta` so that
// runners with their own database objects (foreground app, background task)
// coordinate through the file alone:
//   "catalogue_sync_runtime"    the lease (compact JSON, fixed key order),
//   "catalogue_sync_generation" the session generation ("0" when missing),
//   "catalogue_sync_foreground" the foreground request.
// A lease is live while now (ms) < its "expiresAt"; each write by its holder
// pushes "expiresAt" 60 s ahead. Every change is a compare-and-set on the
// exact stored text (or INSERT OR IGNORE for the first taking); no operation
// holds a transaction of its own.
//
// A stored lease that cannot be decoded (not JSON, wrong types, NULL) counts
// as lapsed: `acquire` replaces it, `revokeSession` removes it, `observe`
// answers none. The same holds for an unreadable foreground request.
//
// A lost lease surfaces as http::HttpException of kind `cancelled` with the
// reason "sync session revoked" or "sync ownership revoked" and an empty
// request path, so that callers treat it as a cancelled sync.
//
// Thread affinity: the database's thread. Holds references to the database
// and the clock, which must outlive it. Pass every argument as a named value
// (never a temporary inside a co_await expression).
class LocalCatalogueSyncRuntimeRepository {
 public:
  static constexpr std::chrono::milliseconds kLeaseValidity{60000};

  explicit LocalCatalogueSyncRuntimeRepository(AppDatabase& db, Clock& clock = Clock::system());

  // A lease, or none while a live lease is stored (whoever holds it), when
  // another taker was faster, or when the database was busy or locked.
  // Throws the cancelled error "sync session revoked" when `expectedGeneration`
  // is given and differs from the stored generation; other database errors
  // propagate.
  QCoro::Task<std::optional<SyncRuntimeLease>> acquire(SyncRuntimeClaim claim);
  // Extends the lease and stores `progress` (a JSON object); false when the
  // lease is gone, taken over, finished, lapsed or of an older session.
  QCoro::Task<bool> renew(SyncRuntimeLease lease, nlohmann::ordered_json progress);
  // Marks this runner's lease finished (even when lapsed, unless taken over).
  QCoro::Task<void> finish(SyncRuntimeLease lease, std::optional<std::string> error,
                           bool published);
  // Runs inside the publishing transaction `tx`, before the publication
  // writes: takes the write lock by touching the lease row, checks ownership
  // (throws the cancelled error "sync ownership revoked") and extends the
  // lease (throws StateError "Publication owner changed inside write
  // transaction" when the row changed). Any throw aborts the transaction.
  QCoro::Task<void> assertPublicationOwner(SyncRuntimeLease lease, db::Transaction& tx);
  // The same inside a transaction the writer connection holds without a
  // Transaction object (the catalogue publications open theirs on the writer).
  QCoro::Task<void> assertPublicationOwner(SyncRuntimeLease lease);
  // Writes a new session generation and removes the lease and the foreground
  // request; with an account or profile that the stored lease does not
  // belong to, changes nothing.
  QCoro::Task<void> revokeSession(std::optional<std::string> accountId = std::nullopt,
                                  std::optional<std::string> profileId = std::nullopt);
  QCoro::Task<std::string> sessionGeneration();
  QCoro::Task<void> markForeground(std::string accountId, std::string profileId);
  QCoro::Task<void> clearForeground(std::optional<std::string> accountId = std::nullopt,
                                    std::optional<std::string> profileId = std::nullopt);
  QCoro::Task<bool> hasForegroundRequest();
  // The stored lease; none when missing or unreadable. One read, not a stream.
  QCoro::Task<std::optional<SyncRuntimeSnapshot>> observe();

 private:
  struct StoredLease;
  QCoro::Task<std::optional<StoredLease>> _read();
  // Private coroutines take references: every caller awaits them at once.
  QCoro::Task<std::optional<std::optional<std::string>>> readValue(const std::string& key);
  QCoro::Task<bool> _replace(const std::optional<std::string>& expected, const std::string& next);
  QCoro::Task<void> deleteIfUnchanged(const std::string& key,
                                      const std::optional<std::string>& expected);
  QCoro::Task<void> _revokeGeneration();
  QCoro::Task<void> putValue(const std::string& key, const std::string& value);
  int64_t nowMs() const;

  AppDatabase& db_;
  Clock& clock_;
};

}  // namespace ombrix
