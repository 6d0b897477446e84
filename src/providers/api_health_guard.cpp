#include "providers/api_health_guard.h"

#include "core/state/container.h"
#include "core/state/ref.h"
#include "providers/api_cells.h"

namespace ombrix {

void assertApiHealthy(state::ProviderContainer& container) {
  if (container.read(isApiDegradedProvider)) throw OfflineActionException();
}

void assertApiHealthy(state::Ref& ref) { assertApiHealthy(ref.container()); }

}  // namespace ombrix
