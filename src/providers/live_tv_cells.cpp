#include "providers/live_tv_cells.h"

namespace ombrix {

const state::NotifierProvider<LiveTvNotifier> liveTvStateProvider(
    state::ProviderOptions{}.named("liveTvStateProvider"));

void LiveTvNotifier::updateIndex(size_t /*index*/) {
  LiveTvState same = state();
  setState(std::move(same));
}

}  // namespace ombrix
