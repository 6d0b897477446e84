#pragma once

// Stand-ins for the cells of features that are not built yet, with the shape
// that the local database cells read. Each goes when its feature's own cell
// lands:
//   sourcesProvider                                 source management
// (`Profile` and `currentProfileProvider` are the real ones of
// providers/profile_cells.h, included here for the readers of this file.)

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/errors.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/local/tables/local_epg_programs.h"
#include "providers/profile_cells.h"
#include "providers/xtream_url_builder_cells.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalEpgRepository;

// The current profile's sources (none until source management exists).
inline const auto sourcesProvider = state::FutureProvider<std::vector<Source>>(
    [](state::Ref&) -> QCoro::Task<std::vector<Source>> { co_return std::vector<Source>{}; },
    state::ProviderOptions{}.named("sourcesProvider"));

}  // namespace ombrix
