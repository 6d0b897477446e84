#pragma once

#include <memory>

#include "core/player/stream_concurrency_service.h"
#include "runtime/state/state.h"

namespace ombrix {

// One stream slot service over the main backend client; disposed with the
// cell (and replaced when the client is).
std::shared_ptr<StreamConcurrencyService> makeStreamConcurrencyService(state::Ref& ref);
inline const auto streamConcurrencyProvider =
    state::Provider<std::shared_ptr<StreamConcurrencyService>>(
        [](state::Ref& ref) { return makeStreamConcurrencyService(ref); },
        state::ProviderOptions{}.named("streamConcurrencyProvider"));

}  // namespace ombrix
