#pragma once

#include "core/epg/live_epg_hydrator.h"
#include "runtime/state/state.h"

namespace ombrix {

// The now-playing previews of guide refreshes, by guide channel key; kept for
// the life of the container. The guide refresh service publishes into it.
extern const state::NotifierProvider<EpgPreviewNotifier> epgPreviewProvider;

}  // namespace ombrix
