#pragma once

#include <string>

namespace ombrix {

// A profile id: a UUID of 8-4-4-4-12 hexadecimal digits.
bool isValidProfileId(const std::string& id);

}  // namespace ombrix
