/*
 * Refuses online-only writes by reading the degraded flag at the moment of the call and throwing
 * when it is set.
 */
#include "providers/api_health_guard.h"

#include "providers/api_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/ref.h"

namespace ombrix {

void assertApiHealthy(state::ProviderContainer& container) {
  if (container.read(isApiDegradedProvider)) throw OfflineActionException();
}

void assertApiHealthy(state::Ref& ref) { assertApiHealthy(ref.container()); }

}  // namespace ombrix
