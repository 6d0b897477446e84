#pragma once

// Stand-in cells with the shape their readers expect: the home collections
// and the downloads answer nothing (the watch history cells come from
// providers/watch_history_cells.h):
//   visibleHomeIptvCollectionsProvider              IPTV collections
//   DownloadItem, downloadItemProvider              downloads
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

// The configured IPTV collections shown on the home feed (none).
inline const auto visibleHomeIptvCollectionsProvider =
    state::Provider<std::vector<IptvCollectionDefinition>>(
        [](state::Ref&) { return std::vector<IptvCollectionDefinition>{}; },
        state::ProviderOptions{}.named("visibleHomeIptvCollectionsProvider"));

enum class DownloadStatus { pending, downloading, completed, failed };

// The download of one title.
struct DownloadItem {
  std::string channelId;
  DownloadStatus status = DownloadStatus::pending;
  int64_t downloadedBytes = 0;
  int64_t totalBytes = 0;
  // What an IPTV download was started with (empty for add-on downloads,
  // whose start keeps them). The URL may carry credentials: never logged.
  std::string title{};
  std::string sourceId{};
  std::string streamUrl{};
  std::string posterUrl{};
  std::string type{};
  friend bool operator==(const DownloadItem&, const DownloadItem&) = default;
};

// The download of a channel id, or none.
inline const auto downloadItemProvider =
    state::Provider<std::optional<DownloadItem>>::family<std::string>(
        [](state::Ref&, const std::string&) { return std::optional<DownloadItem>{}; },
        state::autoDispose().named("downloadItemProvider"));

}  // namespace ombrix
