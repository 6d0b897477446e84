#pragma once

#include "core/api/offline_action.h"

namespace ombrix {

namespace state {
class ProviderContainer;
class Ref;
}  // namespace state

// The guard of online-only writes: throws OfflineActionException
// ("unavailable_offline") while the backend is considered degraded
// (`isApiDegradedProvider`); returns otherwise. Callers call it before any
// request, so a refused write sends and queues nothing.
void assertApiHealthy(state::ProviderContainer& container);
void assertApiHealthy(state::Ref& ref);

}  // namespace ombrix
