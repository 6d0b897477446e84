#include "providers/live_tv_cells.h"

namespace ombrix {

void LiveTvNotifier::updateIndex(size_t /*index*/) {
  LiveTvState same = state();
  setState(std::move(same));
}

}  // namespace ombrix
