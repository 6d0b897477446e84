/*
 * Renders the live tab in its list, grid, pager, waiting, reordering and replay forms from a table
 * of shots. Each row of the table gets its own container, in which categories, sources, category
 * pages and favourites are overridden with made-up data. Display mode and category are chosen
 * through the container before the models are built on it; the event loop is then pumped so their
 * data can load, and the page is shot. Preferences are in memory and shared by the whole run of
 * shots.
 */
#include "live_tab_shots.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "app/live/catchup_channels_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_model.h"
#include "core/preferences/token_storage.h"
#include "providers/category_page_cells.h"
#include "providers/favorites_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

const char* const kLiveTabShotNames[] = {"France 24",  "Euronews",  "Sky News",  "BBC World",
                                         "Arte",       "TV5 Monde", "CNN",       "Al Jazeera",
                                         "Bloomberg",  "DW",        "NHK World", "RT Doc",
                                         "Franceinfo", "LCI",       "BFM",       "CNews"};

// Makes `count` channels whose ids are the prefix plus a number, so the same names can serve
// several categories: "News0" and "Sport0" are both "France 24". Names repeat after 16, so a page
// of 24 shows the first eight twice.
std::vector<Channel> liveTabShotChannels(const std::string& prefix, int count) {
  std::vector<Channel> out;
  for (int i = 0; i < count; ++i) {
    Channel c{.id = prefix + std::to_string(i),
              .sourceId = "src",
              .name = kLiveTabShotNames[i % 16],
              .streamUrl = "http://panel.test/live.ts",
              .type = "live",
              .createdAt = DateTime::local(2024, 1, 1)};
    // Every third channel, from the first, is "FHD" and the others "HD", so both labels appear on
    // each page.
    c.quality = i % 3 == 0 ? "FHD" : "HD";
    out.push_back(std::move(c));
  }
  return out;
}

// Stands in for the notifier behind a category page and builds the page in memory. The category id
// doubles as the prefix of the channel ids, so each category gets its own set.
class LiveTabShotPages : public CategoryPageNotifier {
 public:
  explicit LiveTabShotPages(const CategoryPageKey& key)
      : CategoryPageNotifier(key), id_(key.categoryId) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    CategoryPage page;
    if (id_ == "empty") co_return page;
    for (const Channel& c : liveTabShotChannels(id_, 24)) {
      page.channels.push_back(std::make_shared<const Channel>(c));
    }
    // Equal to the number of channels returned, so the page counts as complete with nothing
    // further to load.
    page.totalCount = 24;
    co_return page;
  }

 private:
  std::string id_;
};

// Builds the overrides for one shot. `empty` removes the categories and `syncing` marks the source
// as busy. The provider lambdas capture by copy, because they run after this function has
// returned.
std::vector<state::ProviderOverride> liveTabShotOverrides(bool empty, bool syncing) {
  std::vector<state::ProviderOverride> overrides;
  std::vector<CategoryWithChannels> categories;
  if (!empty) {
    for (const char* name : {"News", "Sport", "Films", "Documentaries", "Kids", "Music"}) {
      categories.push_back(CategoryWithChannels{.id = name, .name = name, .type = "live"});
    }
  }
  overrides.push_back(liveDirectCategoriesProvider.overrideWith(
      [categories](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
        co_return categories;
      }));
  overrides.push_back(sourcesProvider.overrideWith(
      [syncing](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        Source source{.id = "src", .name = "Home", .isActive = true};
        source.liveSyncInProgress = syncing;
        source.contentSyncInProgress = syncing;
        // Uses the system clock because the container here is given no fake one: a fixed date
        // would make the running sync look old.
        source.syncUpdatedAt = Clock::system().now();
        co_return ProfileScopedList<Source>(std::nullopt, std::vector<Source>{source});
      }));
  using Pages = state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>;
  // Replaces the whole family, so each category key gets a notifier of its own. The key is
  // captured by copy, as the notifier is made later, when the page is first read.
  overrides.push_back(
      categoryPageProvider.overrideWith(Pages([](state::ProviderId id, const CategoryPageKey& key) {
        return state::AsyncNotifierProvider<CategoryPageNotifier>(
            std::move(id), state::autoDispose(),
            [key] { return std::make_shared<LiveTabShotPages>(key); });
      })));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  // Six favourites, "fav0" to "fav5", for the shots that show the favourites entry; the general
  // favourites list above stays empty.
  overrides.push_back(
      directLiveFavoritesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ChannelListRef> {
        co_return std::make_shared<const std::vector<Channel>>(liveTabShotChannels("fav", 6));
      }));
  return overrides;
}

// At most 60 passes of about 5 ms; it waits for no particular state.
void settleLiveTabShot() {
  for (int i = 0; i < 60; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

bool shootLiveTab(const ShootFile& shoot) {
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/LiveTabShot.qml");
  // Done once, before the loop, so a display mode stored by one shot is still there for the next;
  // shots that depend on a mode therefore name it themselves.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  bool ok = true;
  struct Shot {
    const char* name;
    int width;
    int height;
    // Without a value the shot writes no display mode. The waiting shots use this: they have no
    // channels to lay out.
    std::optional<LiveDisplayMode> mode;
    const char* entry;
    bool empty;
    bool reorder;
    // Has a default, so only the two replay rows need to spell it out.
    bool replay = false;
  };
  const Shot shots[] = {
      {"live-tab-list-1280x800", 1280, 800, LiveDisplayMode::list, "News", false, false},
      {"live-tab-grid-1280x800", 1280, 800, LiveDisplayMode::grid, "Sport", false, false},
      {"live-tab-grid-500x900", 500, 900, LiveDisplayMode::grid, "Sport", false, false},
      {"live-tab-pager-500x900", 500, 900, LiveDisplayMode::list, "News", false, false},
      {"live-tab-waiting-1280x800", 1280, 800, std::nullopt, "News", true, false},
      {"live-tab-waiting-500x900", 500, 900, std::nullopt, "News", true, false},
      {"live-tab-reorder-1280x800", 1280, 800, LiveDisplayMode::list, "__live_favorites__", false,
       true},
      {"live-tab-reorder-500x900", 500, 900, LiveDisplayMode::list, "__live_favorites__", false,
       true},
      {"live-tab-replay-1280x800", 1280, 800, LiveDisplayMode::list, "News", false, false, true},
      {"live-tab-replay-500x900", 500, 900, LiveDisplayMode::list, "News", false, false, true},
  };
  for (const Shot& shot : shots) {
    // The one flag is passed twice, since the waiting card needs both: no categories yet and a
    // sync in progress.
    state::ProviderContainer container(liveTabShotOverrides(shot.empty, shot.empty));
    if (shot.mode)
      QCoro::waitFor(container.read(liveDisplayModeProvider.notifier()).set(*shot.mode));
    container.read(liveBrowseProvider.notifier()).setCategory(std::string(shot.entry));
    LiveTabModel tab({.container = &container});
    // The model is told the width separately, and before the settling, so it has the layout of the
    // coming window when its data loads.
    tab.setWidth(shot.width);
    tab.setReordering(shot.reorder);
    if (shot.replay) tab.setLiveMode(LiveTabModel::LiveMode::replay);
    // Built for every shot, not only for replay, because the page is always given both models.
    CatchupChannelsModel replay(CatchupChannelsServices{.container = &container});
    settleLiveTabShot();
    ok &=
        shoot(file, {{"tab", QVariant::fromValue(&tab)}, {"replay", QVariant::fromValue(&replay)}},
              shot.width, shot.height, shot.name, nullptr);
    // Each container is shut down within its own turn, so no provider of one shot is still at work
    // in the next.
    QCoro::waitFor(container.dispose());
  }
  return ok;
}

}  // namespace ombrix
