#pragma once

#include "core/player/player_screen_state.h"
#include "runtime/state/state.h"

namespace ombrix {

// The clock of the player screens' delays (recovery and supervision, the
// controls' timers, the progress ticks): the container's. A test of the
// whole application moves it by hand instead of waiting real minutes.
extern const state::Provider<Clock*> playerClockProvider;

// What a player screen reads and calls, over the container's stream slot
// service, preferences, local catalogue and stored playback options, with
// libmpv as its engine and the process-wide presentation. Messages are left
// to the caller. The container must outlive the screens that use them.
PlayerScreenServices playerScreenServices(state::ProviderContainer& container);

}  // namespace ombrix
