#pragma once

#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

class AppDatabase;

// Removes local catalogue data: the whole catalogue of the device
// (`wipeCatalogue`: reset of local data, another account signing in) or
// everything stored for one source (`purgeSource`: source deleted, no longer
// on the account, share ended).
//
// Both first revoke the catalogue sync session (a running sync fails its next
// ownership check), then, under the catalogue write mutex, revoke the guide
// refreshes that could republish the data and delete in one transaction, so
// no catalogue or guide publication interleaves. A failure rolls the deletion
// back; the revocations made before it stay in force.
//
// Thread affinity: the database's thread. Holds the database only.
class LocalDataWipeService {
 public:
  explicit LocalDataWipeService(AppDatabase& db) : db_(db) {}

  // Empties items, categories, links, profile orders, guide, sync states,
  // detail cache, the live-order and channel-state sync entries, and every
  // "cache:" entry of the app-meta table (that last clean-up is best effort).
  // Keeps content sync states, account state, channel orders and user state,
  // add-ons and their caches, and every other app-meta entry.
  QCoro::Task<void> wipeCatalogue();

  // Removes the source's items (with their links and profile orders),
  // categories, guide, cache entries and sync, order and user-state rows.
  // Revokes a running sync only when it is an unfinished one of this source.
  QCoro::Task<void> purgeSource(std::string sourceId);

  static constexpr size_t kPurgeSliceIds = 500;

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
