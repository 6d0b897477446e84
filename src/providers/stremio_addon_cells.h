#pragma once

#include <memory>

#include "core/http/http_client.h"
#include "core/state/provider.h"
#include "core/stremio/stremio_addon_actions.h"
#include "providers/api_cells.h"

namespace ombrix {

// The add-on installation actions of the signed-in account, over the
// backend client; manifests are fetched with a plain client of their own.
inline const auto stremioAddonActionsProvider =
    state::Provider<std::shared_ptr<StremioAddonActions>>(
        [](state::Ref& ref) {
          return std::make_shared<StremioAddonActions>(ref.watch(backendClientProvider),
                                                       std::make_shared<http::HttpClient>());
        },
        state::ProviderOptions{}.named("stremioAddonActionsProvider"));

}  // namespace ombrix
