#pragma once

#include <memory>

#include "core/api/api_health.h"
#include "core/api/backend_client.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/connectivity.h"
#include "runtime/state/provider.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// The main backend client; lives as long as its root container. Tests
// override it with a client on their own base address.
extern const state::Provider<std::shared_ptr<BackendClient>> backendClientProvider;

// The degraded flag: its current value on listening, then every change.
extern const state::StreamProvider<bool> apiHealthDegradedProvider;

// True while the backend is considered degraded (the tracker's flag until
// the stream has a value).
extern const state::Provider<bool> isApiDegradedProvider;

// True while at least one player is active.
extern const state::StreamProvider<bool> playerActivityProvider;

// The kinds of network connection the platform reports ("none" when offline).
enum class ConnectionKind { none, wifi, ethernet, mobile, other };
bool hasAnyConnection(const std::vector<ConnectionKind>& kinds);

// True while the device has some network connection.
extern const state::StreamProvider<bool> connectivityProvider;

}  // namespace ombrix
