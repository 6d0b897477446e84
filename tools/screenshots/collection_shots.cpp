/*
 * Photographs the collection screen in its different states, then the home rows of collections in
 * four looks. A stage owns the provider container, whose overrides answer from twelve generated
 * titles; the collection id, page number and type of a request decide whether it gets titles, an
 * empty page or an error. The models load through the event loop, so the code waits for the wanted
 * state before it shoots. Models keep a bare pointer to the stage's container and must be gone
 * before the stage is.
 */
#include "collection_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/collections/iptv_collection_screen_model.h"
#include "app/home/iptv_collections_section_model.h"
#include "base/errors/errors.h"
#include "home_row_shots.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/card_cell_overrides.h"

namespace ombrix {

namespace {

// The scope and the pages are answered under this one signature, so a page agrees with the scope
// it was loaded for.
constexpr const char* kSignature = "shots";

// The id joins section and item, so "picks" and "empty" give "picks:empty". The page override and
// the models below look collections up by that joined form.
IptvCollectionDefinition shotCollection(const std::string& section, const std::string& item,
                                        const std::string& title, const std::string& sectionTitle) {
  IptvCollectionDefinition d;
  d.id = section + ":" + item;
  d.title = title;
  d.sectionId = section;
  d.sectionTitle = sectionTitle;
  d.catalogs = {{"own", "comedy", "movie", std::nullopt}};
  return d;
}

struct CollectionShotStage {
  explicit CollectionShotStage(bool scopeFails = false) {
    const char* names[] = {"Harbour Lights", "The Long Night", "Northern Line", "Quiet Rooms",
                           "Second Summer",  "Falling Stars",  "Open Water",    "Paper Moon",
                           "Glass Garden",   "Winter Coast",   "Red Orchard",   "Salt Roads"};
    for (int i = 0; i < 12; ++i) {
      // Every third title is a series, which makes four series and eight movies. The hue wraps at
      // 360: title 10 gets 370, that is 10.
      titles.push_back(homeShotItem(dir, "t" + std::to_string(i), names[i],
                                    i % 3 == 2 ? "series" : "movie", (i * 37) % 360));
      titles.back().tmdbId = 1000 + i;
    }
    CatalogueConfiguration config;
    config.collections = {shotCollection("moods", "mood-laugh", "", "Moods for tonight"),
                          shotCollection("moods", "mood-thrill", "", "Moods for tonight"),
                          shotCollection("moods", "mood-family", "", "Moods for tonight"),
                          shotCollection("picks", "weekend", "Weekend picks", ""),
                          shotCollection("picks", "empty", "", "")};
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Ana"}));
    overrides.push_back(catalogueConfigurationProvider.overrideWithData(config));
    overrides.push_back(homeIptvCollectionsProvider.overrideWithValue(config.collections));
    // The co_return makes this lambda a coroutine, so the throw ends up in the returned task as a
    // failed scope and does not escape from the call itself.
    overrides.push_back(iptvCollectionScopeProvider.overrideWith(
        [scopeFails](state::Ref&) -> QCoro::Task<IptvCollectionScope> {
          if (scopeFails) throw StateError("No profile selected");
          co_return IptvCollectionScope{.signature = kSignature, .sourceIds = {"s1"}};
        }));
    // The page lambda takes its own copy of the titles, as it runs later, whenever a page is asked
    // for.
    const std::vector<Channel> all = titles;
    overrides.push_back(iptvCollectionPageProvider.overrideWith(
        state::FutureProvider<IptvCollectionPage>::family<IptvCollectionPageRequest>(
            [all](state::Ref&, IptvCollectionPageRequest r) -> QCoro::Task<IptvCollectionPage> {
              IptvCollectionPage page{.scopeSignature = kSignature};
              // Checked before the page number, so this collection answers with an empty page and
              // not with the error below.
              if (r.collectionId == "picks:empty") co_return page;
              // Pages count from 0. Only the first one loads, which is what brings up the failed
              // further page.
              if (r.page > 0) throw StateError("Connection refused");
              for (const Channel& c : all) {
                // The type is tested before the size, so skipped titles do not use up room on the
                // page.
                if (r.type && c.type != *r.type) continue;
                if (static_cast<int64_t>(page.items.size()) == r.pageSize) break;
                page.items.push_back(c);
              }
              // The total is kept above what one page holds, so that more seems to follow. With
              // room for all eight movies, a movie request reports 80; an unfiltered one reports
              // 130 for at most twelve titles.
              page.total = r.type ? static_cast<int64_t>(page.items.size()) * 10 : 130;
              page.hasMore = static_cast<int64_t>(page.items.size()) < page.total;
              co_return page;
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  ListScreenServices services() {
    ListScreenServices s;
    s.catalogue.container = container.get();
    s.catalogue.languageCode = "en";
    // The TV flag is read at the time of the call, so an override has to be set before services()
    // is used.
    s.catalogue.tv = PlatformUtils::isTVCached();
    return s;
  }

  // Members are destroyed in reverse order: the container goes first and the directory with the
  // artwork last, after everything that refers to its files.
  QTemporaryDir dir;
  std::vector<Channel> titles;
  std::unique_ptr<state::ProviderContainer> container;
};

// Runs the event loop until `done` holds or ten seconds have passed. A timeout is not reported;
// the caller goes on and shoots the state reached by then.
template <typename F>
void waitForCollections(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

QString screenPage() {
  return QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/collections/IptvCollectionScreen.qml");
}

}  // namespace

bool shootCollectionViews(const ShootFile& shoot) {
  bool ok = true;
  const std::vector<std::pair<int, int>> sizes = {{1280, 800}, {500, 900}};
  {
    // The block ends the stage's life before the next one is made, and the models inside the loop
    // end before the stage.
    CollectionShotStage stage;
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      using Kind = IptvCollectionScreenModel::Kind;
      // Each size gets a new model, since the previous one was left with a failed second page.
      IptvCollectionScreenModel results(stage.services(), "moods:mood-laugh");
      results.start();
      waitForCollections([&] { return results.kind() == Kind::grid; });
      ok &= shoot(screenPage(), {{"model", QVariant::fromValue(&results)}}, width, height,
                  "iptv-collection-" + size, nullptr);
      // The second page fails: the first page's titles stay with a retry.
      results.nearEnd(0, height);
      // Page 1 throws in the stage's override, so the model has a failure to report while its
      // first twelve titles are still loaded.
      waitForCollections([&] { return results.pageFailed(); });
      ok &= shoot(screenPage(), {{"model", QVariant::fromValue(&results)}}, width, height,
                  "iptv-collection-page-failed-" + size, nullptr);
      IptvCollectionScreenModel movies(stage.services(), "picks:weekend");
      movies.start();
      movies.chooseFilter(IptvCollectionScreenModel::Filter::movies);
      waitForCollections([&] { return movies.kind() == Kind::grid; });
      ok &= shoot(screenPage(), {{"model", QVariant::fromValue(&movies)}}, width, height,
                  "iptv-collection-movies-" + size, nullptr);
      IptvCollectionScreenModel empty(stage.services(), "picks:empty");
      empty.start();
      waitForCollections([&] { return empty.kind() == Kind::empty; });
      ok &= shoot(screenPage(), {{"model", QVariant::fromValue(&empty)}}, width, height,
                  "iptv-collection-empty-" + size, nullptr);
    }
  }
  {
    // Whether the scope fails is fixed when a stage is built, so this state needs a stage of its
    // own.
    CollectionShotStage failing(true);
    for (const auto& [width, height] : sizes) {
      IptvCollectionScreenModel failed(failing.services(), "moods:mood-laugh");
      failed.start();
      waitForCollections(
          [&] { return failed.kind() == IptvCollectionScreenModel::Kind::scopeFailed; });
      ok &= shoot(screenPage(), {{"model", QVariant::fromValue(&failed)}}, width, height,
                  QString("iptv-collection-scope-failed-%1x%2").arg(width).arg(height), nullptr);
    }
  }
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    // Built after the override is set, and anew for each mode, so no loaded provider state carries
    // over from the desktop pass.
    CollectionShotStage stage;
    IptvCollectionRowModel::Services s;
    s.container = stage.container.get();
    s.tv = tv;
    IptvCollectionsSectionModel moods(s, IptvCollectionGroup::moods, "home_iptvMoods",
                                      std::nullopt);
    // Let the previews arrive.
    waitForCollections([&] {
      // The rows must exist before the preview is read. Reading it also starts the load if nothing
      // else has; the wait looks at the first mood only.
      return !moods.rowModels().empty() &&
             stage.container->read(iptvCollectionPreviewProvider("moods:mood-laugh")).has_value();
    });
    // The desktop pass takes four looks at two sizes, eight shots; the TV pass takes four, such as
    // "tv-home-collections-rtl-1920x1080".
    const auto shotSizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}} : sizes;
    for (const auto& [width, height] : shotSizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      const QString host =
          QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CollectionRowsShot.qml");
      const QString prefix = tv ? "tv-" : "";
      for (const char* look : {"normal", "compact", "large", "rtl"}) {
        ok &= shoot(host, {{"collections", QVariant::fromValue(&moods)}, {"look", look}}, width,
                    height, prefix + "home-collections-" + look + "-" + size, nullptr);
      }
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
