#pragma once

// Stand-in cells with the shape their readers expect: the home feed answers
// no ids:
//   homeFeaturedChannelsProvider                    home feed
// (`sourcesProvider` is the real cell of providers/source_cells.h, `Profile`
// and `currentProfileProvider` those of providers/profile_cells.h, included
// here for the readers of this file.)

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "data/local/tables/local_epg_programs.h"
#include "models/app_menu_item.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalEpgRepository;

// The home hero's channel ids for a language code (none).
inline const auto homeFeaturedChannelsProvider =
    state::FutureProvider<std::vector<std::string>>::family<std::string>(
        [](state::Ref&, std::string) -> QCoro::Task<std::vector<std::string>> {
          co_return std::vector<std::string>{};
        },
        state::ProviderOptions{}.named("homeFeaturedChannelsProvider"));

}  // namespace ombrix
