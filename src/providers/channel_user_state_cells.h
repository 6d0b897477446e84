#pragma once

// The active profile's renames and hidden live channels: the actions that
// change them on the backend and in the shared catalogue, and the sync that
// swaps the catalogue's state when another profile becomes active.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel_user_state.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// Changes the current profile's channel states. Every action is online-
// only (OfflineActionException "unavailable_offline" while the backend is
// degraded, before any request) and writes the backend first: a failed
// request is thrown and no row changes. Afterwards the live views rebuild.
class ChannelUserStateActions {
 public:
  explicit ChannelUserStateActions(state::ContainerHandle handle) : handle_(handle) {}

  // Keeps the channel's hidden flag; none clears the rename.
  QCoro::Task<void> rename(std::string sourceId, std::string channelKey,
                           std::optional<std::string> newName);
  // Keep the channel's rename.
  QCoro::Task<void> hide(std::string sourceId, std::string channelKey);
  QCoro::Task<void> unhide(std::string sourceId, std::string channelKey);
  // PUT "/profiles/<id>/channel-state" {"states": [...]}, then the rows.
  QCoro::Task<void> upsertBatch(std::vector<ChannelUserState> states);

 private:
  state::ContainerHandle handle_;
};

extern const state::Provider<std::shared_ptr<ChannelUserStateActions>>
    channelUserStateActionsProvider;

// One run of the sync: whether the backend's states are still owed (their
// fetch failed; the rows may carry no choice of the profile yet).
struct ChannelUserStateSyncOutcome {
  bool fetchPending = false;
  friend bool operator==(const ChannelUserStateSyncOutcome&,
                         const ChannelUserStateSyncOutcome&) = default;
};

// Brings the shared catalogue to the current profile's channel state, once
// per profile while the catalogue is ready for use (nothing while a
// foreground start-up sync rewrites it).
//
// A profile other than the one the rows carry ("last_channel_state_profile")
// swaps the custom order (the previous profile's saved, the current one's
// put back), clears every rename and hidden flag and records the profile,
// in one transaction with the backend's states (GET
// "/profiles/<id>/channel-state"). Only states that differ from the rows
// are written; the live views rebuild when anything changed. A failed fetch
// is logged; the swap still happens and the outcome says the states are
// owed. A state of the wrong shape fails the run and changes no row.
extern const state::FutureProvider<ChannelUserStateSyncOutcome> channelUserStateSyncProvider;

// Waits for the sync, first running it again when its last run still owes
// the states (the fetch is retried; the swap is not repeated). Called at
// each return to the foreground and by every reader that asks for it.
QCoro::Task<void> syncChannelUserState(state::ProviderContainer& container);

}  // namespace ombrix
