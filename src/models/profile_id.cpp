/*
 * Checks an id's shape in one left-to-right walk, accepting hexadecimal letters in either case.
 */
#include "models/profile_id.h"

#include <cctype>

namespace ombrix {

bool isValidProfileId(const std::string& id) {
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  size_t at = 0;
  for (int g = 0; g < 5; ++g) {
    if (g > 0) {
      if (at >= id.size() || id[at] != '-') return false;
      ++at;
    }
    // The cast matters: isxdigit is undefined for negative char values.
    for (int i = 0; i < kGroups[g]; ++i, ++at)
      if (at >= id.size() || !std::isxdigit(static_cast<unsigned char>(id[at]))) return false;
  }
  return at == id.size();
}

}  // namespace ombrix
