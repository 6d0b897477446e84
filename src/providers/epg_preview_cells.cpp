/*
 * Defines the preview cell, which is not auto-disposed between listeners.
 */
#include "providers/epg_preview_cells.h"

namespace ombrix {

const state::NotifierProvider<EpgPreviewNotifier> epgPreviewProvider(
    state::ProviderOptions{}.named("epgPreviewProvider"));

}  // namespace ombrix
