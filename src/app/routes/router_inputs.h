#pragma once

#include "app/routes/app_redirect.h"
#include "runtime/state/state.h"

namespace ombrix {

// The redirect's inputs as the application's cells and the start-up cache
// hold them right now.
RedirectInputs readRedirectInputs(state::ProviderContainer& container);

}  // namespace ombrix
