#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// libmpv property name -> value text, in the order the batch sets them.
// Setting a name that is already present keeps its position and replaces the
// value, which is how configuration layers are merged.
using MpvPropertyMap = nlohmann::ordered_map<std::string, std::string>;

}  // namespace ombrix
