#pragma once

// Stand-in cells with the shape their readers expect: the home feed answers
// no ids; the watch history, the watched marks and the downloads answer
// nothing:
//   homeFeaturedChannelsProvider                    home feed
//   WatchHistoryItem, watchHistoryMapProvider,
//   watchHistoryTmdbMapProvider, realHomeBackdrop   home rows
//   watchedCardIdentitiesStateProvider              watch history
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

// One title of the current profile's watch history, as the poster cards read
// it.
struct WatchHistoryItem {
  std::string channelId;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  bool completed = false;
  bool markedWatched = false;
  int64_t newEpisodeCount = 0;

  // Never while new episodes exist; else completed or marked watched.
  bool isWatchedOnCard() const { return newEpisodeCount < 1 && (completed || markedWatched); }
  friend bool operator==(const WatchHistoryItem&, const WatchHistoryItem&) = default;
};

// The current profile's history by channel id, and by TMDB key ("603:movie").
inline const auto watchHistoryMapProvider =
    state::Provider<std::map<std::string, WatchHistoryItem>>(
        [](state::Ref&) { return std::map<std::string, WatchHistoryItem>{}; },
        state::ProviderOptions{}.named("watchHistoryMapProvider"));
inline const auto watchHistoryTmdbMapProvider =
    state::Provider<std::map<std::string, WatchHistoryItem>>(
        [](state::Ref&) { return std::map<std::string, WatchHistoryItem>{}; },
        state::ProviderOptions{}.named("watchHistoryTmdbMapProvider"));

// The current profile's completed-card keys.
inline const auto watchedCardIdentitiesStateProvider =
    state::FutureProvider<WatchedCardIdentityKeys>(
        [](state::Ref&) -> QCoro::Task<WatchedCardIdentityKeys> {
          co_return WatchedCardIdentityKeys{};
        },
        state::ProviderOptions{}.named("watchedCardIdentitiesStateProvider"));

// The TMDB backdrop for "fr", "es" or "tr" when that one is set, else the
// default one, else none.
inline std::optional<std::string> realHomeBackdrop(const Channel& channel,
                                                   std::string_view languageCode) {
  if (const auto* variant = channel.tmdbBackdropUrl.variant(languageCode);
      variant && *variant && !(*variant)->empty()) {
    return **variant;
  }
  const auto& base = channel.tmdbBackdropUrl.base;
  if (base && !base->empty()) return base;
  return std::nullopt;
}

enum class DownloadStatus { pending, downloading, completed, failed };

// The download of one title.
struct DownloadItem {
  std::string channelId;
  DownloadStatus status = DownloadStatus::pending;
  int64_t downloadedBytes = 0;
  int64_t totalBytes = 0;
  friend bool operator==(const DownloadItem&, const DownloadItem&) = default;
};

// The download of a channel id, or none.
inline const auto downloadItemProvider =
    state::Provider<std::optional<DownloadItem>>::family<std::string>(
        [](state::Ref&, const std::string&) { return std::optional<DownloadItem>{}; },
        state::autoDispose().named("downloadItemProvider"));

}  // namespace ombrix
