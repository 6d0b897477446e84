#pragma once

// An account with one profile on the stand-in and a local catalogue of its
// own sources for the category list and the manage-categories sheet: film
// categories "Action", "Comedy" and "Drama" of s1 (Comedy without a
// visible title), a series category, and a live "News" in s1, s2 and s3
// (one merged category of three members). The tab's other inputs (popular,
// favourites, continue watching, recently added, recommendations, add-on
// rails and add-ons) are what the test gives.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/catalogue_services.h"
#include "backend/routes.h"
#include "core/api/api_config.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {

inline constexpr const char* kListProfile = "3c9e8d7f-1a2b-4c3d-8e4f-5a6b7c8d9e0f";

// What the tab shows beside its categories.
struct CategoryListInputs {
  // Handed to the film cell alone; the series cell stays empty whatever is given here.
  std::vector<Channel> popular;
  std::vector<Channel> favorites;
  // Adds "movie" to the preview's kindsWithMore and changes nothing in the list of favourites
  // itself.
  bool moreFavorites = false;
  std::vector<WatchHistoryItem> watching;
  std::vector<Channel> recent;
  std::vector<Channel> recommended;
  std::vector<StremioCatalogRail> rails;
  // True puts one default-constructed entry in the add-on list, false leaves the list empty.
  bool addon = false;
  // Stored preferences of the profile (without the "profile_pref." prefix).
  std::map<std::string, std::string> prefs;
};

// The source is fixed to s1 and the stream address is empty, so such a title can be listed but not
// played. The id shows in the name: "x1" becomes "Title x1".
inline Channel listTitle(const std::string& id, const std::string& type = "movie") {
  return Channel{.id = id, .sourceId = "s1", .name = "Title " + id, .streamUrl = "", .type = type};
}

class CategoryListWorld : public BackendTest {
 protected:
  // The base comes first because it provides the backend, and the account comes before the rows
  // that need its owner id. No container is built here, so a test can still store orders before it
  // calls open().
  void SetUp() override {
    BackendTest::SetUp();
    // Tests compare English texts such as sheet titles and error reports, so the language is
    // fixed.
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("shelf@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kListProfile}, {"name", "P"}}, 1000);
    // The same three ids return in the sources override of open() and in the seeded categories;
    // change them together.
    for (const char* id : {"s1", "s2", "s3"}) {
      standin::insertSource(backend->db(), owner,
                            {{"id", id}, {"source_type", "m3u"}, {"url", "http://c.example/"}});
    }
  }
  // Closing comes first, while the base's fixtures still exist for the models and cells being
  // dropped. The startup cache is shared by the whole process, so its profile is cleared to keep
  // it out of the next test.
  void TearDown() override {
    close();
    StartupCache::setProfileId(std::nullopt);
    BackendTest::TearDown();
  }

  // May be called again within a test: the container is new, while the database directory and the
  // preferences already written stay. An earlier preference that is not given again is therefore
  // still stored.
  void open(const CategoryListInputs& in = {}) {
    close();
    for (const auto& [k, v] : in.prefs) {
      // The key "hidden_catalogue_sections_movie" is stored as "profile_pref.", the profile id, a
      // dot and then the key. Writing before the container exists means that cells find the value
      // on their first build.
      await(prefs->set("profile_pref." + std::string(kListProfile) + "." + k, v));
    }
    // The profile is selected in two process-wide places, and both must be set before any cell is
    // built.
    StartupCache::setProfileId(kListProfile);
    TokenStorage::selectPreferenceProfile(kListProfile);
    std::vector<state::ProviderOverride> o;
    o.push_back(appDatabaseIn(dir.path()));
    o.push_back(standinClientOverride());
    o.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
      co_return Profile{kListProfile, "P"};
    }));
    o.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt, {Source{.id = "s1", .isActive = true}, Source{.id = "s2", .isActive = true},
                       Source{.id = "s3", .isActive = true}})));
    o.push_back(sourcePriorityMapProvider.overrideWithData({}));
    o.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    o.push_back(popularMoviesProvider.overrideWithData(PopularTitles{std::nullopt, in.popular}));
    o.push_back(popularSeriesProvider.overrideWithData(PopularTitles{}));
    // The lambdas here copy the inputs, because a cell can be built long after open() has
    // returned, when a defaulted argument no longer exists. They answer for "movie" and give an
    // empty result for another kind.
    o.push_back(catalogueFavoritePreviewProvider.overrideWith(
        state::FutureProvider<HomeFavoritesByType>::family<std::string>(
            [in](state::Ref&, std::string kind) -> QCoro::Task<HomeFavoritesByType> {
              HomeFavoritesByType preview;
              if (kind == "movie") preview.movies = in.favorites;
              if (kind == "movie" && in.moreFavorites) preview.kindsWithMore = {"movie"};
              co_return preview;
            })));
    // Not split by kind: whichever type asks gets the same watch history.
    o.push_back(continueWatchingStateProvider.overrideWithValue(
        state::AsyncValue<WatchHistoryList>::data(WatchHistoryList(std::nullopt, in.watching))));
    o.push_back(recentlyAddedRailProvider.overrideWith(
        state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
            [in](state::Ref&, std::string kind) -> QCoro::Task<std::vector<ChannelRef>> {
              std::vector<ChannelRef> out;
              if (kind == "movie") {
                // The cell hands out shared references, so each title is copied into an object of
                // its own.
                for (const Channel& c : in.recent)
                  out.push_back(std::make_shared<const Channel>(c));
              }
              co_return out;
            })));
    o.push_back(recommendationsForTypeProvider.overrideWith(
        state::FutureProvider<RecommendedTitles>::family<std::string>(
            [in](state::Ref&, std::string kind) -> QCoro::Task<RecommendedTitles> {
              co_return RecommendedTitles{
                  std::nullopt, kind == "movie" ? in.recommended : std::vector<Channel>{}};
            })));
    o.push_back(stremioCatalogsProvider.overrideWith(
        state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
            [in](state::Ref&, std::string kind) -> QCoro::Task<std::vector<StremioCatalogRail>> {
              co_return kind == "movie" ? in.rails : std::vector<StremioCatalogRail>{};
            })));
    std::vector<StremioAddonEntry> addons;
    if (in.addon) addons.push_back(StremioAddonEntry{});
    o.push_back(stremioAddonsProvider.overrideWithData(addons));
    // Called here and not in a constructor, so a derived fixture's version is the one that runs.
    // The loop keeps the returned vector alive, which lets its items be moved out.
    for (state::ProviderOverride& extra : extraOverrides()) o.push_back(std::move(extra));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    // Seeding needs the container, since the database is read from it. The flag stops a second
    // open() from inserting the same rows again into the database that stayed in the directory.
    if (!seeded) seed();
  }
  // Further cells a test replaces.
  virtual std::vector<state::ProviderOverride> extraOverrides() { return {}; }
  // Models hold a plain pointer to the container, so they go first, then disposal is awaited, then
  // the object is freed. Without a container, as on the first open(), only closing() runs.
  void close() {
    closing();
    if (container) await(container->dispose());
    container.reset();
  }
  // What a test drops before the container goes.
  virtual void closing() {}

  // Call after open(); the container pointer in the result is valid until the next close(). Routes
  // pushed through it are recorded and their extra values are dropped.
  CatalogueServices services() {
    CatalogueServices s;
    s.container = container.get();
    s.languageCode = "en";
    s.push = [this](const std::string& r, const RouteExtraMap&) { pushed.push_back(r); };
    return s;
  }

  void seed() {
    seeded = true;
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      struct Cat {
        const char* id;
        const char* source;
        const char* name;
        const char* type;
      };
      // The place in this table becomes display_order: action 0, comedy 1, drama 2. That is the
      // order expected when the profile has stored none. The three "News" rows share name and type
      // but not source, which is what makes them one merged category.
      const Cat cats[] = {{"action", "s1", "Action", "movie"}, {"comedy", "s1", "Comedy", "movie"},
                          {"drama", "s1", "Drama", "movie"},   {"shows", "s1", "Shows", "series"},
                          {"news1", "s1", "News", "live"},     {"news2", "s2", "News", "live"},
                          {"news3", "s3", "News", "live"}};
      db::Statement cat = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, ?, ?)");
      int64_t order = 0;
      for (const Cat& r : cats) {
        cat.bindText(1, r.id).bindText(2, r.source).bindText(3, r.name).bindText(4, r.type);
        cat.bindInt(5, order++);
        cat.run();
      }
      // Numbered parameters let four binds fill ten columns. For the first row, "a1" is the id,
      // the local reference and all three names, and 1 is both the source order and the time
      // added.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
          "(?1, ?2, ?1, ?3, ?1, ?1, ?1, 'HD', ?4, ?4, '')");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      // Columns are channel id, source, type and category. Comedy has no row, which is what leaves
      // it without a title.
      const char* rows[][4] = {{"a1", "s1", "movie", "action"}, {"a2", "s1", "movie", "action"},
                               {"d1", "s1", "movie", "drama"},  {"e1", "s1", "series", "shows"},
                               {"n1", "s1", "live", "news1"},   {"n2", "s2", "live", "news2"},
                               {"n3", "s3", "live", "news3"}};
      int64_t at = 0;
      for (const auto& r : rows) {
        // The counter rises before it is bound, so a1 gets 1 and n3 gets 7; a later row is also a
        // more recently added one.
        ch.bindText(1, r[0]).bindText(2, r[1]).bindText(3, r[2]).bindInt(4, ++at);
        ch.run();
        // The link table takes the category first, so the last column is bound before the first.
        link.bindText(1, r[3]).bindText(2, r[0]);
        link.run();
      }
      return 0;
    }));
  }

  std::string ordersPath(const std::string& type) const {
    return std::string("/profiles/") + kListProfile + "/category-orders/" + type;
  }
  // Shared by all types: tests count POST here for hiding and DELETE for showing.
  std::string hiddenPath() const {
    return std::string("/profiles/") + kListProfile + "/hidden-categories/by-local";
  }
  // The stand-in's stored order of a type: category ids by position.
  std::vector<std::string> storedOrder(const std::string& type) {
    std::vector<std::string> ids;
    for (const auto& r : backend->db().query(
             "SELECT category_id FROM category_orders WHERE profile_id = ? AND type = ? ORDER BY "
             "custom_order",
             {kListProfile, type})) {
      ids.push_back(r[0].text);
    }
    return ids;
  }
  // Positions count from 0 in the order given. Rows are added without removing older ones, and all
  // name s1 as their source, so store an order once per type and before the sheet opens.
  void storeOrder(const std::string& type, const std::vector<std::string>& ids) {
    int i = 0;
    for (const std::string& id : ids) {
      backend->db().run(
          "INSERT INTO category_orders (profile_id, type, category_id, custom_order, name, "
          "source_id) VALUES (?, ?, ?, ?, '', 's1')",
          {kListProfile, type, id, static_cast<int64_t>(i++)});
    }
  }
  // No value means that nothing was written under the key, which differs from a stored empty text.
  std::optional<std::string> pref(const std::string& key) const {
    return TokenStorage::sharedPrefs().get("profile_pref." + std::string(kListProfile) + "." + key);
  }

  // Keeps the database between two open() calls. Declared before the container, so it is also
  // destroyed after it.
  TempDir dir;
  std::string owner;
  bool seeded = false;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::string> pushed;
};

}  // namespace ombrix::test
