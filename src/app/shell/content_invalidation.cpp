#include "app/shell/content_invalidation.h"

namespace ombrix {

void invalidateAllContentProviders(state::ProviderContainer& container) {
  // None of the content cells exists yet.
  (void)container;
}

}  // namespace ombrix
