#pragma once

// The profile's live channel order kept in step with the backend: the
// actions of the management screen and of the preference-sync switch, and
// the incoming step that runs for the current profile.

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/tables/local_channels.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

class AsyncMutex;

// Every public operation runs its whole body under one process-wide lock
// (`liveChannelOrderSyncMutex`), so uploads, queue writes and the incoming
// step never interleave. Holds only the container handle.
//
// Thread affinity: the UI thread.
class LiveChannelOrderActions {
 public:
  explicit LiveChannelOrderActions(state::ContainerHandle handle) : handle_(handle) {}

  // The incoming step for `profileId` (nothing unless it is current): reads
  // the backend's "enabled" flag and stores it; off drops the queue and
  // keeps the local order; on drains the queue, then replaces the order of
  // every live category without a pending upload with the backend's, in
  // one transaction, and rebuilds the live views when anything changed.
  // Errors go to the caller.
  QCoro::Task<void> sync(std::string profileId);
  // Queues and uploads the new order of a selection's member categories
  // (one row per member, its own source and channels) when the current
  // profile's order sync is on. Throws StateError "Too many channels to
  // sync in one category" above 2000 references in a member, queuing
  // nothing.
  QCoro::Task<void> queueReorder(std::vector<std::string> categoryIds,
                                 std::vector<LocalChannel> channels, std::string sourceId);
  // Queues every current live order, marks the sync on and drains the
  // queue. Throws StateError "Too many channel orders to sync" above 100
  // categories or 20000 references, writing nothing.
  QCoro::Task<void> uploadCurrentChannelOrders(std::string profileId);
  // Marks the sync off and drops the profile's queue.
  QCoro::Task<void> clearEnabledCache(std::string profileId);

 private:
  state::ContainerHandle handle_;
};

// The lock of every order-sync operation (first come, first served).
AsyncMutex& liveChannelOrderSyncMutex();

extern const state::Provider<std::shared_ptr<LiveChannelOrderActions>>
    liveChannelOrderActionsProvider;

// Runs `sync` for the current profile once the catalogue is ready and the
// channel user-state sync has run; again whenever either or the profile
// changes. Errors are printed ("[liveChannelOrderSync] …") and swallowed;
// the value says whether a sync ran.
extern const state::FutureProvider<bool> liveChannelOrderSyncProvider;

}  // namespace ombrix
