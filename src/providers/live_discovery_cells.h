#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/local/stores/live_discovery_history.h"
#include "runtime/state/family.h"
#include "runtime/state/provider.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// The device-local live history over the container's database, on the
// container's clock; rebuilt with the database cell.
extern const state::Provider<std::shared_ptr<LiveDiscoveryHistory>> liveDiscoveryHistoryProvider;

// A profile's recent live channels and its viewing-days row, as stored;
// disposed with their last listener.
extern const state::Family<state::StreamProvider<std::vector<LiveHistoryEntry>>, std::string>
    liveDiscoveryLocalHistoryProvider;
extern const state::Family<state::StreamProvider<std::vector<LiveHistoryEntry>>, std::string>
    liveDiscoveryViewingDaysProvider;

}  // namespace ombrix
