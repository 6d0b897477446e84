/*
 * Gives tests of add-on catalogues a ready set of provider overrides. A test builds entries from
 * the local add-ons' real manifests, passes them to the overrides and reads the cells from a
 * container made with those. The database lives in the temporary folder, and both cache
 * repositories take their time from the public clock, so a test can age cached answers by
 * advancing it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "core/stremio/stremio_addon_client.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "support/app_database_override.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix::test {

// The local add-ons as installed entries, a database of the test's own and
// the add-on caches on a fake clock.
class AddonCatalogueWorld {
 public:
  // Fetches the manifest from the local add-on and blocks until it is there. The add-on's id and
  // name come from that manifest, while the entry's own id is "inst-" plus the given name.
  StremioAddonEntry entry(const std::string& name, int64_t priority = 0) {
    StremioAddonEntry e;
    e.transportUrl = addons.base(name) + "/manifest.json";
    e.manifest =
        StremioManifest::fromJson(await(StremioAddonClient().fetchManifestJson(e.transportUrl)));
    e.id = "inst-" + name;
    e.addonId = e.manifest.id;
    e.name = e.manifest.name;
    e.priorityOrder = priority;
    return e;
  }

  // With `withProfile`, a current profile of its own (the cells that follow
  // the profile need one).
  std::vector<state::ProviderOverride> overrides(std::vector<StremioAddonEntry> enabled,
                                                 bool withProfile = true) {
    std::vector<state::ProviderOverride> o;
    if (withProfile)
      o.push_back(currentProfileProvider.overrideWithData(Profile{"p-addons", "Addons"}));
    o.push_back(stremioAddonsProvider.overrideWithData(std::move(enabled)));
    o.push_back(appDatabaseIn(dir.path()));
    // The factories below keep this pointer, so the world must outlive the container that uses the
    // overrides.
    FakeClock* fake = &clock;
    o.push_back(localStremioCatalogCacheRepositoryProvider.overrideWith([fake](state::Ref& ref) {
      return std::make_shared<LocalStremioCatalogCacheRepository>(*ref.watch(appDatabaseProvider),
                                                                  *fake);
    }));
    o.push_back(localStremioMetaCacheRepositoryProvider.overrideWith([fake](state::Ref& ref) {
      return std::make_shared<LocalStremioMetaCacheRepository>(*ref.watch(appDatabaseProvider),
                                                               *fake);
    }));
    return o;
  }

  LocalSubtitleAddons addons;
  TempDir dir;
  FakeClock clock;
};

}  // namespace ombrix::test
