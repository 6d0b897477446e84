#pragma once

// Received shares on this device (the access object, the lifecycle that
// keeps it current for the signed-in account) and the outgoing shares of a
// source.

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/api/backend_client.h"
#include "core/sources/source.h"
#include "core/sources/source_share_access.h"
#include "core/sources/source_share_lifecycle.h"
#include "runtime/state/state.h"

namespace ombrix {

// `SourceShareAccess::instance()`, on the container's clock; every backend
// answer's "date" header feeds its server clock from then on.
extern const state::Provider<SourceShareAccess*> sourceShareAccessProvider;

// The received-share lifecycle of the signed-in account (null while nobody
// is signed in): restores the account's store, follows `userSourcesProvider`,
// checks leases every second and refreshes every 30 seconds and on every
// return to the foreground. Rebuilt when the account changes; the root
// application keeps it for its whole life.
extern const state::Provider<std::shared_ptr<SourceShareLifecycle>> sourceShareLifecycleProvider;

// The outgoing shares of the account's sources.
class SourceShareActions {
 public:
  explicit SourceShareActions(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}
  // GET "/users/me/sources/<id>/shares", never from the response cache.
  QCoro::Task<std::vector<SourceShare>> list(std::string sourceId);
  // POST "/users/me/sources/<id>/shares" {"pairing_code" (normalised),
  // "duration_hours"} with "Idempotency-Key": the new share.
  QCoro::Task<SourceShare> share(std::string sourceId, std::string pairingCode, int durationHours,
                                 std::string idempotencyKey);
  // DELETE "/users/me/source-shares/<id>" (the owner's side or the
  // recipient's).
  QCoro::Task<void> revoke(std::string shareId);

 private:
  std::shared_ptr<BackendClient> client_;
};

extern const state::Provider<std::shared_ptr<SourceShareActions>> sourceShareActionsProvider;
extern const state::Family<state::FutureProvider<std::vector<SourceShare>>, std::string>
    sourceSharesProvider;

}  // namespace ombrix
