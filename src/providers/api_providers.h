#pragma once

// Stand-in until the backend client lands: no backend client yet.
// Replaced by the backend client's own header.

#include <memory>

#include "core/state/provider.h"

namespace ombrix {

class BackendClient;

inline const auto dioProvider =
    state::Provider<std::shared_ptr<BackendClient>>([](state::Ref&) {
      return std::shared_ptr<BackendClient>();
    });

}  // namespace ombrix
