#pragma once

// What the readers of this file used to find here: `sourcesProvider` is the
// real cell of providers/source_cells.h, `Profile` and
// `currentProfileProvider` those of providers/profile_cells.h.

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
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalEpgRepository;

}  // namespace ombrix
