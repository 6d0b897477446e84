#pragma once

// Stand-ins for the cells of features that are not built yet, with the shape
// that the local database cells read. Each goes when its feature's own cell
// lands:
//   sourcesProvider                                 source management
//   sourceSyncFlags                                 source management (the record's sync flags)
//   menuCustomizationProvider                       settings (menu customization)
//   stremioAddonsProvider, shouldShowLiveNavigation add-ons
//   homeFeaturedChannelsProvider                    home feed
//   liveBrowseProvider                              live catalogue organisation
//   guardKidsProfileExit                            profiles (the kids PIN check)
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
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/local/tables/local_epg_programs.h"
#include "models/app_menu_item.h"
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

// The sync flags of a source record that the main shell's banners read
// ("content_sync_in_progress", "live_sync_in_progress",
// "tmdb_sync_in_progress", "tmdb_initial_match_done", "sync_updated_at").
struct SourceSyncFlags {
  bool contentSyncInProgress = false;
  bool liveSyncInProgress = false;
  bool tmdbSyncInProgress = false;
  bool tmdbInitialMatchDone = false;
  std::optional<DateTime> syncUpdatedAt;
};
// The record does not carry them yet: no source reports a running sync.
inline SourceSyncFlags sourceSyncFlags(const Source&) { return {}; }

// The profile's menu arrangement: the default order, nothing hidden or
// explicitly shown.
inline const auto menuCustomizationProvider = state::FutureProvider<MenuCustomization>(
    [](state::Ref&) -> QCoro::Task<MenuCustomization> { co_return MenuCustomization{}; },
    state::ProviderOptions{}.named("menuCustomizationProvider"));

// An enabled installed add-on, as far as the main menu asks about it.
struct StremioAddonEntry {
  std::string id;
  bool catalogueOnly = false;
  bool declaresLiveContent = false;
  friend bool operator==(const StremioAddonEntry&, const StremioAddonEntry&) = default;
};
// The current profile's enabled add-ons (none).
inline const auto stremioAddonsProvider = state::FutureProvider<std::vector<StremioAddonEntry>>(
    [](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
      co_return std::vector<StremioAddonEntry>{};
    },
    state::ProviderOptions{}.named("stremioAddonsProvider"));
// Live belongs in the menu when other live sources exist or an enabled
// add-on that is not catalogue-only offers live content.
inline bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons,
                                     bool hasOtherLiveSources) {
  if (hasOtherLiveSources) return true;
  for (const auto& addon : addons) {
    if (!addon.catalogueOnly && addon.declaresLiveContent) return true;
  }
  return false;
}

// The home hero's channel ids for a language code (none).
inline const auto homeFeaturedChannelsProvider =
    state::FutureProvider<std::vector<std::string>>::family<std::string>(
        [](state::Ref&, std::string) -> QCoro::Task<std::vector<std::string>> {
          co_return std::vector<std::string>{};
        },
        state::ProviderOptions{}.named("homeFeaturedChannelsProvider"));

// The selected live category id.
class LiveBrowseNotifier : public state::Notifier<std::string> {
 public:
  static constexpr const char* kLiveHome = "__live_home__";
  std::string build(state::Ref&) override { return kLiveHome; }
  void setCategory(std::string id) { setState(std::move(id)); }
};
inline const auto liveBrowseProvider = state::NotifierProvider<LiveBrowseNotifier>(
    state::ProviderOptions{}.named("liveBrowseProvider"));

// Asked before leaving the current profile (a kids profile with a PIN asks
// for it): allows.
inline QCoro::Task<bool> guardKidsProfileExit(state::ProviderContainer&) { co_return true; }

}  // namespace ombrix
