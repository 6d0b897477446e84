#pragma once

#include <QCoro/QCoroTask>

#include "runtime/state/container.h"

namespace ombrix {

// Asked before a flow leaves the current profile's screens: a kids profile
// protected by a PIN can be left only with its PIN. Reads the current
// profile once (without watching it); without a current profile, or for a
// profile that is not a kids profile or has no PIN, yields true at once.
// Otherwise asks the PIN through `profilePinPromptProvider` and yields true
// only when the dialog answered true (cancel and dismissal refuse).
QCoro::Task<bool> guardKidsProfileExit(state::ProviderContainer& container);

}  // namespace ombrix
