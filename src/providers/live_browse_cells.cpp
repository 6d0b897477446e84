/*
 * Defines the provider cell that holds the live tab's selection.
 */
#include "providers/live_browse_cells.h"

namespace ombrix {

const state::NotifierProvider<LiveBrowseNotifier> liveBrowseProvider(
    state::ProviderOptions{}.named("liveBrowseProvider"));

}  // namespace ombrix
