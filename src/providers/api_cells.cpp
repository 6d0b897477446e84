#include "providers/api_cells.h"

#include <algorithm>

namespace ombrix {

bool hasAnyConnection(const std::vector<ConnectionKind>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(),
                     [](ConnectionKind k) { return k != ConnectionKind::none; });
}

}  // namespace ombrix
