#pragma once

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/state/provider.h"

namespace ombrix {

// Poster image addresses that decorate the sign-in family's background and
// the profile picker. A stand-in that answers no posters: the walls show
// their plain backing tiles.
inline const auto showcasePostersProvider = state::FutureProvider<std::vector<std::string>>(
    [](state::Ref&) -> QCoro::Task<std::vector<std::string>> {
      co_return std::vector<std::string>{};
    },
    state::ProviderOptions{}.named("showcasePostersProvider"));

}  // namespace ombrix
