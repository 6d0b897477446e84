#pragma once

#include <set>
#include <string>

namespace ombrix {

// The kinds of the device's current network link: {"none"} without a
// network, else the one of "ethernet", "wifi", "mobile", "bluetooth" that
// applies ("other" when the medium is not known). Throws std::runtime_error
// when the platform reports no network state. UI thread.
std::set<std::string> currentConnectionKinds();

}  // namespace ombrix
