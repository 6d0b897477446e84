#pragma once

#include "core/sync/boot_sync_state.h"

namespace ombrix {

// The cell that shows the start-up sync's state, as the sync's parts see it:
// whether it is still alive, its state, and a new state for it.
//
// Thread affinity: the UI thread.
class BootSyncStateHost {
 public:
  virtual ~BootSyncStateHost() = default;

  // The cell is alive and this host is its current notifier.
  virtual bool isMounted() const = 0;
  // Throws StateError when not mounted.
  virtual const BootSyncState& readState() const = 0;
  // Ignored when not mounted.
  virtual void writeState(BootSyncState next) = 0;
};

}  // namespace ombrix
