#pragma once

#include <memory>

#include "core/player/stream_concurrency_service.h"
#include "runtime/state/state.h"

namespace ombrix {

// One stream slot service over the main backend client; disposed with the
// cell (and replaced when the client is).
std::shared_ptr<StreamConcurrencyService> makeStreamConcurrencyService(state::Ref& ref);
extern const state::Provider<std::shared_ptr<StreamConcurrencyService>> streamConcurrencyProvider;

}  // namespace ombrix
