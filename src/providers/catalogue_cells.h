#pragma once

// The local catalogue as the catalogue tabs, the category rows and the live
// views read it for the current profile: its active sources, hidden
// categories and channels, custom category order and kids age applied.

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/state/container.h"

namespace ombrix {

// The ids of the current profile's active sources, in the order of those
// sources (`resolveActiveSourcesImmediately`: no wait for the network).
QCoro::Task<std::vector<std::string>> profileSourceIds(state::ProviderContainer& container);

}  // namespace ombrix
