#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/home/home_section_reorder_sheet_model.h"
#include "app/home/home_tab_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/coming_soon_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/card_cell_overrides.h"
#include "support/menu_profiles.h"
#include "support/test_support.h"

namespace ombrix::test {

// A home feed over fixed content cells and a real preference store (the
// layout cells are real): popular films and series with artwork, the
// rest empty unless a test gives its own, the add-on rails overridable.
class HomeTabTest : public TokenStorageTest {
 protected:
  struct Content {
    int movies = 4;
    int series = 3;
    std::vector<StremioAddonEntry> addons;
    std::vector<StremioCatalogRail> movieRails;
    std::vector<Source> sources;
  };

  static Channel homeItem(const std::string& id, const std::string& type) {
    Channel c{.id = id,
              .sourceId = "s1",
              .name = "Title " + id,
              .streamUrl = "",
              .type = type,
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbBackdropUrl.base = "https://img.invalid/" + id + ".jpg";
    return c;
  }
  static state::AsyncValue<ScopedTitles> titles(const std::string& prefix, const std::string& type,
                                                int n) {
    std::vector<Channel> items;
    for (int i = 0; i < n; ++i) items.push_back(homeItem(prefix + std::to_string(i), type));
    return state::AsyncValue<ScopedTitles>::data(ScopedTitles{std::nullopt, std::move(items)});
  }

  void SetUp() override {
    TokenStorageTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
  }
  void TearDown() override {
    closeHome();
    StartupCache::setProfileId(std::nullopt);
    TokenStorageTest::TearDown();
  }
  void closeHome() {
    sheet.reset();
    tab.reset();
    if (container) await(container->dispose());
    container.reset();
  }

  void openHome(const Content& content, std::map<std::string, std::string> stored = {},
                bool tv = false) {
    closeHome();
    configure(std::move(stored));
    StartupCache::setProfileId(kMenuP1);
    TokenStorage::selectPreferenceProfile(kMenuP1);
    std::vector<state::ProviderOverride> o;
    appendQuietCardHistory(o);
    o.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
    o.push_back(sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
    o.push_back(popularMoviesProvider.overrideWithValue(titles("m", "movie", content.movies)));
    o.push_back(popularSeriesProvider.overrideWithValue(titles("s", "series", content.series)));
    o.push_back(continueWatchingStateProvider.overrideWithValue(
        state::AsyncValue<WatchHistoryList>::data({})));
    o.push_back(recommendationsProvider.overrideWithData(RecommendedTitles{}));
    o.push_back(recentlyWatchedProvider.overrideWithValue({}));
    o.push_back(
        customListsProvider.overrideWithData(std::make_shared<const std::vector<CustomList>>()));
    o.push_back(favoritesListOverride(FavoritesList{}));
    o.push_back(newContentProvider.overrideWithData({}));
    o.push_back(comingSoonProvider.overrideWithData({}));
    o.push_back(recentlyAddedRailProvider.overrideWith(
        state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<std::vector<ChannelRef>> {
              co_return {};
            })));
    o.push_back(recentlyAddedLiveChannelsProvider.overrideWithValue(
        state::AsyncValue<std::vector<ChannelRef>>::data({})));
    o.push_back(currentProfileProvider.overrideWithData(Profile{.id = kMenuP1, .name = "Main"}));
    o.push_back(currentFirstSetupProvider.overrideWithValue(std::nullopt));
    o.push_back(sourceSignatureProvider.overrideWithValue("s1:1"));
    o.push_back(stremioAddonsProvider.overrideWithData(content.addons));
    o.push_back(catalogueConfigurationProvider.overrideWithData(CatalogueConfiguration{}));
    o.push_back(
        sourcesStateProvider.overrideWithValue(state::AsyncValue<ProfileScopedList<Source>>::data(
            ProfileScopedList<Source>(std::nullopt, content.sources))));
    o.push_back(stremioHomeCatalogsProvider.overrideWith(
        state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
            [rails = content.movieRails](
                state::Ref&, std::string type) -> QCoro::Task<std::vector<StremioCatalogRail>> {
              if (type == "movie") co_return rails;
              co_return {};
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
    HomeTabModel::Services s;
    s.sections.container = container.get();
    s.sections.clock = &clock;
    s.sections.push = [this](const std::string& route, const std::any&) {
      pushed.push_back(route);
    };
    s.sections.tv = tv;
    tab = std::make_unique<HomeTabModel>(std::move(s));
    sheet = std::make_unique<HomeSectionReorderSheetModel>(container.get(), tv);
    settleHome();
  }
  // Lets the cells' reads, the frame of the second phase and the writes finish.
  void settleHome() {
    for (int i = 0; i < 3; ++i) {
      clock.advance(std::chrono::milliseconds(20));
      (void)processEventsUntil([] { return false; }, std::chrono::milliseconds(30));
    }
  }
  std::vector<std::string> entryKeys() const {
    std::vector<std::string> out;
    for (const HomeFeedEntry& e : tab->plan().entries) out.push_back(e.key);
    return out;
  }
  int indexOf(const std::string& id) const {
    const std::vector<std::string> order = sheet->order();
    return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
  }

  FakeClock clock{DateTime::utc(2026, 3, 2, 20, 30)};
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<HomeTabModel> tab;
  std::unique_ptr<HomeSectionReorderSheetModel> sheet;
  std::vector<std::string> pushed;
};

}  // namespace ombrix::test
