#pragma once

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

// The device-wide preference that records the accepted disclaimer; kept by
// the sign-out wipe.
inline constexpr const char* kDisclaimerAcceptedKey = "disclaimer_accepted";

// True when the preference "disclaimer_accepted" reads "true".
extern const state::FutureProvider<bool> disclaimerAcceptedProvider;

// Writes the acceptance, then reloads the flag and waits for its new value
// so that the next redirect already sees it. A failing write reaches the
// caller and leaves the flag as it was.
QCoro::Task<void> acceptDisclaimer(state::ProviderContainer& container);

}  // namespace ombrix
