#pragma once

// What views ask of the current profile's source list (several sources,
// names, an active one, a sync running on the service), the polling of the
// list while the service syncs, the per-source view of the device's own
// syncs and the provider account of an Xtream source.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "runtime/state/family.h"
#include "runtime/state/provider.h"
#include "runtime/state/state.h"

namespace ombrix {

namespace state {
class ProviderContainer;
}

// True when some source has `is_active`.
bool hasActiveIptvSource(const std::vector<Source>& sources);
// The service syncs the source: its content, or its first TMDB matching.
bool isActivelySyncingOnService(const Source& source);

// Over `sourcesStateProvider`; false, or an empty map, while the list loads
// for the first time or has failed (a refresh keeps the previous list).
extern const state::Provider<bool> hasMultipleSourcesProvider;
extern const state::Provider<std::map<std::string, std::string>> sourceNameMapProvider;
extern const state::Provider<bool> hasActiveIptvSourceProvider;
extern const state::Provider<bool> anySourceActivelySyncingProvider;

inline constexpr Millis kSourcesPollInterval{1500};
// While some source syncs on the service, fetches the list again every
// 1.5 s (from the network, not the response cache); stops with the first
// list in which none does, and when disposed. Its value means nothing.
extern const state::Provider<bool> sourcesPollingProvider;

// The device's own sync of one source, from `activeSyncProgressProvider`.
extern const state::Family<state::Provider<std::optional<SyncProgress>>, std::string>
    activeSyncForSourceProvider;

// The panel's account record of an Xtream source, computed once per id.
// Fails with FormatException "Provider account information is unavailable"
// for an empty host or an answer without "user_info" status or auth, and
// with a time-out after 8 s.
extern const state::Family<state::FutureProvider<XtreamAccountInfo>, std::string>
    xtreamAccountInfoProvider;

}  // namespace ombrix
