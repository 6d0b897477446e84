#pragma once

#include <any>
#include <map>
#include <string>

namespace ombrix {

// A map payload of a navigation (category, add-on catalogue, favourites,
// player): texts are std::string, flags bool, whole numbers int64_t, channel
// lists std::vector<Channel>. A key holding an empty value is present but
// null. Other payload shapes count as "not a map".
using RouteExtraMap = std::map<std::string, std::any>;

}  // namespace ombrix
