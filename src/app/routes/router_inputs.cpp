#include "app/routes/router_inputs.h"

#include "providers/disclaimer.h"

namespace ombrix {

RedirectInputs readRedirectInputs(state::ProviderContainer& container) {
  RedirectInputs in;
  const auto disclaimer = container.read(disclaimerAcceptedProvider);
  in.disclaimerLoading = disclaimer.isLoading();
  in.disclaimerAccepted = disclaimer.valueOrNull().value_or(false);
  return in;
}

}  // namespace ombrix
