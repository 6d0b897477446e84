#pragma once

// Once the stand-in cells; now only the includes their readers still take
// from here (the watch history cells come from
// providers/watch_history_cells.h, the downloads from
// providers/download_cells.h, the home collections from
// providers/iptv_collection_cells.h).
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
#include "models/channel.h"
#include "models/content_identity.h"
#include "models/iptv_collection.h"
#include "providers/download_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalEpgRepository;

}  // namespace ombrix
