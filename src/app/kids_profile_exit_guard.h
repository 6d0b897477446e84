#pragma once

#include <QCoro/QCoroTask>

#include "core/state/container.h"

namespace ombrix {

// Asked before a flow leaves the current profile's screens for a setting:
// asks for the profile PIN when the current profile is a kids profile
// protected by one, and yields whether to go on. Profiles carry no PIN
// protection in this build yet, so it always allows.
QCoro::Task<bool> guardKidsProfileExit(state::ProviderContainer& container);

}  // namespace ombrix
