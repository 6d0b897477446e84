#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/local/app_database.h"
#include "providers/collection_catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix::test {

// IPTV collections over the local catalogue add-ons: the own one
// ("catalogue", extension "own") and "foreign" (extension "foreign") in the
// active configuration, a real local database the tests seed, the profile
// "P" with the active sources and hidden home sections they choose.
class IptvCollectionWorld {
 public:
  static constexpr const char* kProfileId = "2b6f7c1e-3d4a-4b5c-8d9e-0f1a2b3c4d5e";

  IptvCollectionWorld() {
    config.transportUrls = {{"own", addons.base("catalogue") + "/manifest.json"},
                            {"foreign", addons.base("foreign") + "/manifest.json"}};
    config.manifestIds = {{"own", kOwnCatalogueAddonId}, {"foreign", "org.ombrix.test.foreign"}};
    config.manifestVersions = {{"own", "1.0.0"}};
  }
  ~IptvCollectionWorld() { close(); }
  IptvCollectionWorld(const IptvCollectionWorld&) = delete;
  IptvCollectionWorld& operator=(const IptvCollectionWorld&) = delete;

  static Source source(const std::string& id, bool active = true) {
    Source s;
    s.id = id;
    s.name = id;
    s.isActive = active;
    return s;
  }
  // A configured collection "<section>:<id>" of the catalogues given as
  // "<extension>/<type>/<catalogue id>".
  static IptvCollectionDefinition collection(const std::string& id, const std::string& section,
                                             const std::vector<std::string>& catalogs,
                                             const std::string& title = "") {
    IptvCollectionDefinition d;
    d.id = section + ":" + id;
    d.title = title;
    d.sectionId = section;
    d.sectionTitle = "Section " + section;
    for (const std::string& c : catalogs) {
      const size_t a = c.find('/');
      const size_t b = c.find('/', a + 1);
      d.catalogs.push_back({c.substr(0, a), c.substr(b + 1), c.substr(a + 1, b - a - 1), {}});
    }
    return d;
  }

  // A fresh database and container over `config` as it is now; `extra`
  // overrides come first.
  void open(std::vector<state::ProviderOverride> extra = {},
            std::vector<Source> sources = {source("s1")}, std::vector<std::string> hidden = {}) {
    close();
    dir = std::make_unique<TempDir>();
    std::vector<state::ProviderOverride> overrides = std::move(extra);
    overrides.push_back(appDatabaseIn(dir->path()));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kProfileId, "P"};
        }));
    overrides.push_back(
        sourcesStateProvider.overrideWithValue(state::AsyncValue<ProfileScopedList<Source>>::data(
            ProfileScopedList<Source>(std::nullopt, std::move(sources)))));
    overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<std::set<std::string>> { co_return {}; }));
    // The configuration as it stands now, as a value: a coroutine lambda that
    // captured the world read it through a closure already gone by the time
    // a later container ran it.
    overrides.push_back(activeCatalogueConfigurationProvider.overrideWithData(config));
    overrides.push_back(homeHiddenSectionsProvider.overrideWithValue(
        HomeSectionIdSet(std::nullopt, std::move(hidden))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void close() {
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
  }

  // Titles of `type` in source s1 with these TMDB ids.
  void seed(const std::vector<int64_t>& tmdbIds, const std::string& type = "movie") {
    std::vector<LocalChannelsRowPatch> rows;
    for (int64_t tmdb : tmdbIds) {
      const std::string id = type + std::to_string(tmdb);
      auto row = LocalChannelsRowPatch::insert(id, "s1", "ref-" + id, type, id, id, tmdb);
      row.tmdbId = tmdb;
      rows.push_back(std::move(row));
    }
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
  }

  IptvCollectionPage page(const IptvCollectionPageRequest& request) {
    subscriptions.push_back(
        container->listen(iptvCollectionPageProvider(request), [](const auto&) {}));
    return await(container->read(iptvCollectionPageProvider(request).future()));
  }
  // The catalogue requests an add-on saw since its last script.
  std::vector<std::string> calls(const std::string& addon) const {
    std::vector<std::string> out;
    // Named: a range-for over a member of a temporary would read freed memory.
    const nlohmann::json stats = addons.catalogueStats(addon);
    for (const nlohmann::json& c : stats["calls"]) out.push_back(c);
    return out;
  }

  LocalSubtitleAddons addons;
  CatalogueConfiguration config;
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

}  // namespace ombrix::test
