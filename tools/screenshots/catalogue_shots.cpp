/*
 * Draws the catalogue's browse, recently-added, live-list, row, category and films-tab views from
 * made-up data. Provider overrides and a temporary database go into one container; the view models
 * read through it, the event loop is run to let their reads land, and each model is then handed to
 * the shoot callback with a QML file, a size and a picture name. One pass runs with the TV
 * override off and one with it on, both on the same container and database. The models point at
 * the container, so they have to be gone before it is.
 */
#include "catalogue_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/catalogue/browse_view_model.h"
#include "app/catalogue/catalogue_tab_model.h"
#include "app/catalogue/category_page_model.h"
#include "app/catalogue/category_row_model.h"
#include "app/catalogue/live_category_list_model.h"
#include "app/catalogue/recently_added_page_model.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "providers/browse_cells.h"
#include "providers/favorites_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {

namespace {

// Paints a 300×450 gradient, writes it as a numbered PNG under dir and returns its file URL, so
// the image can be loaded only while dir exists. The hue steps 37 degrees per n and wraps at 360:
// n = 3 gives 111, n = 10 gives 370 % 360 = 10. The numbers used here, 0 to 11, all get different
// hues. Calling again with the same n repaints the same file.
std::string catalogueShotPoster(const QTemporaryDir& dir, int n) {
  QImage image(QSize(300, 450), QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 300, 450);
  const int hue = (n * 37) % 360;
  gradient.setColorAt(0, QColor::fromHsv(hue, 140, 210));
  gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 50));
  painter.fillRect(image.rect(), gradient);
  painter.end();
  const QString path = dir.filePath(QString("poster-%1.png").arg(n));
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// Runs the event loop for 60 passes of up to 10 ms, so roughly 600 ms at most when handlers are
// short. There is no condition to wait for: a read that takes longer is missing from the next
// picture, and the caller isn't told.
void catalogueShotSettle() {
  for (int i = 0; i < 60; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootCatalogueViews(const ShootFile& shoot) {
  // Declared first so that it is destroyed last: the posters and the database file both live in
  // it, and the container below still uses them.
  QTemporaryDir dir;
  const char* names[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Quiet Streets",
                         "Glass Garden",   "Salt Roads",      "Paper Moons",    "Iron Bay",
                         "Last Ferry",     "Wild Orchard",    "Low Tide",       "Amber Fields"};
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(std::filesystem::path(dir.path().toStdString()) / "db"));
  overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
  overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
      std::nullopt, std::vector<Source>{Source{.id = "s1", .isActive = true}})));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  overrides.push_back(
      sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  overrides.push_back(stremioGenresProvider.overrideWith(
      state::FutureProvider<std::vector<std::string>>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<std::vector<std::string>> {
            co_return std::vector<std::string>{"Animation"};
          })));
  // Three films started: the browse grid's resume rail.
  std::vector<WatchHistoryItem> watching;
  // Gives m1, m5 and m9, which are also rows of the database filled below, with the same names and
  // poster numbers. Progress is 900, 2400 and 3900 of 6000 seconds, which is 15, 40 and 65
  // percent.
  for (int i = 0; i < 3; ++i) {
    const std::string id = "m" + std::to_string(i * 4 + 1);
    Channel c{.id = id,
              .sourceId = "s1",
              .name = names[(i * 4 + 1) % 12],
              .streamUrl = "",
              .type = "movie",
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbPosterUrl.base = catalogueShotPoster(dir, i * 4 + 1);
    WatchHistoryItem h{.channelId = id, .progressSeconds = 900 + i * 1500, .durationSeconds = 6000};
    h.channel = std::make_shared<const Channel>(std::move(c));
    watching.push_back(std::move(h));
  }
  overrides.push_back(continueWatchingStateProvider.overrideWithValue(
      state::AsyncValue<WatchHistoryList>::data(WatchHistoryList(std::nullopt, watching))));
  overrides.push_back(genresProvider.overrideWith(
      state::FutureProvider<std::vector<std::string>>::family<GenreListKey>(
          [](state::Ref&, GenreListKey) -> QCoro::Task<std::vector<std::string>> {
            co_return std::vector<std::string>{"Action",      "Comedy",   "Drama",
                                               "Documentary", "Thriller", "Western"};
          })));
  state::ProviderContainer container(std::move(overrides));

  std::vector<LocalChannelsRowPatch> rows;
  // Ninety films from twelve names: the first twelve stay bare and later rounds get a number, so
  // row 12 is "Harbour Lights 2" and row 89 is "Salt Roads 8". Years run from 2010 to 2025 and
  // ratings from 6.0 to 8.8, each repeating in its own cycle.
  for (int i = 0; i < 90; ++i) {
    const std::string id = "m" + std::to_string(i);
    const std::string name =
        names[i % 12] + (i < 12 ? std::string() : " " + std::to_string(i / 12 + 1));
    auto r = LocalChannelsRowPatch::insert(id, "s1", id, "movie", name, name, i);
    r.tmdbId = 900 + i;
    r.year = 2010 + i % 16;
    r.sourceRating = 6.0 + (i % 8) * 0.4;
    r.sourcePosterUrl = catalogueShotPoster(dir, i % 12);
    // Each film is a minute older than the one before, which makes m0 the newest and leaves no
    // ties among the films when they are sorted by date.
    r.addedAt = DateTime::fromSecondsSinceEpoch(1760000000 - i * 60);
    rows.push_back(std::move(r));
  }
  // The last argument starts at 200, past the films' 0 to 89, so no two rows share it. Channels 0,
  // 3, 6 and so on are FHD, the others HD.
  for (int i = 0; i < 70; ++i) {
    const std::string id = "news-" + std::to_string(i);
    const std::string name = "News " + std::to_string(i + 1);
    auto r = LocalChannelsRowPatch::insert(id, "s1", id, "live", name, name, 200 + i);
    r.quality = i % 3 == 0 ? "FHD" : "HD";
    rows.push_back(std::move(r));
  }
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  test::await(db->localChannels().insertAll(std::move(rows)));
  // Must follow insertAll: the links are made by selecting channels already stored, 70 live ones
  // for 'news' and 90 films for 'films'. Run earlier, the categories would exist but hold nothing.
  // The list and page models below are given these two ids.
  test::await(db->batch(
      [](db::Connection& c) {
        c.execute(
            "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES "
            "('news', 's1', 'News', 'live', 0)");
        c.execute(
            "INSERT INTO local_channel_categories (category_id, channel_id) SELECT 'news', id "
            "FROM local_channels WHERE type = 'live'");
        c.execute(
            "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES "
            "('films', 's1', 'Weekend films', 'movie', 1)");
        c.execute(
            "INSERT INTO local_channel_categories (category_id, channel_id) SELECT 'films', id "
            "FROM local_channels WHERE type = 'movie'");
        return 0;
      },
      {"local_categories", "local_channel_categories"}));

  bool ok = true;
  // Eighteen pictures come from the first pass and five from the second. ok gathers the results
  // with &=, which still evaluates its right-hand side, so one failed picture doesn't keep the
  // rest from being taken.
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    CatalogueServices s;
    s.container = &container;
    s.languageCode = "en";
    s.tv = tv;
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? "tv-" : "";
    const QString shot = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CatalogueShot.qml");

    BrowseViewModel browse(s, "movie");
    GenreChipsModel chips(s, "movie");
    chips.setSelectedGenre("Comedy");
    browse.start();
    chips.start();
    RecentlyAddedPageModel recent(s, "movie");
    recent.start();
    LiveCategoryListModel live(s, "news");
    live.start();
    CategoryWithChannels category{.id = "c1", .name = "Weekend picks", .type = "movie"};
    for (int i = 0; i < 10; ++i) {
      Channel c{.id = "p" + std::to_string(i),
                .sourceId = "s1",
                .name = names[i],
                .streamUrl = "",
                .type = "movie",
                .createdAt = DateTime::local(2025, 1, 1)};
      c.tmdbPosterUrl.base = catalogueShotPoster(dir, i);
      c.tmdbRating = 7.1;
      c.tmdbYear = 2024;
      category.channels.push_back(std::make_shared<const Channel>(std::move(c)));
    }
    CategoryRowModel row(s, category, "movie");
    CategoryPageModel filmPage(s, "films", "Weekend films", std::string("movie"));
    filmPage.start();
    CategoryPageModel livePage(s, "news", "News", std::string("live"));
    livePage.start();
    CatalogueTabModel moviesTab(s, "movie");
    catalogueShotSettle();
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      ok &= shoot(shot,
                  {{"view", "browse"},
                   {"browse", QVariant::fromValue(&browse)},
                   {"chips", QVariant::fromValue(&chips)},
                   {"focusedChip", tv ? 2 : -1}},
                  width, height, prefix + "catalogue-browse-" + size, nullptr);
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/catalogue/RecentlyAddedPage.qml"),
                  {{"model", QVariant::fromValue(&recent)}}, width, height,
                  prefix + "catalogue-recently-added-" + size, nullptr);
      ok &= shoot(shot, {{"view", "live"}, {"live", QVariant::fromValue(&live)}}, width, height,
                  prefix + "catalogue-live-list-" + size, nullptr);
      ok &= shoot(shot, {{"view", "row"}, {"row", QVariant::fromValue(&row)}}, width, height,
                  prefix + "catalogue-row-" + size, nullptr);
      const QString page = QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/catalogue/CategoryPage.qml");
      const QString tab = QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/catalogue/CatalogueTab.qml");
      if (!tv) {
        ok &= shoot(page, {{"model", QVariant::fromValue(&filmPage)}}, width, height,
                    "category-page-grid-" + size, nullptr);
        ok &= shoot(page, {{"model", QVariant::fromValue(&livePage)}}, width, height,
                    "category-page-live-" + size, nullptr);
      }
      // moviesTab is shared by all sizes of a pass, so order counts: the rows picture is taken
      // before Comedy is chosen, and clearFilter() below undoes that choice before the next size.
      // Each genre choice is followed by a settle to give its reads time to finish.
      moviesTab.selectGenre("");
      catalogueShotSettle();
      ok &= shoot(tab, {{"model", QVariant::fromValue(&moviesTab)}, {"tabIndex", 1}}, width, height,
                  prefix + "movies-tab-rows-" + size, nullptr);
      if (!tv) {
        moviesTab.selectGenre("Comedy");
        catalogueShotSettle();
        ok &= shoot(tab, {{"model", QVariant::fromValue(&moviesTab)}, {"tabIndex", 1}}, width,
                    height, "movies-tab-genre-grid-" + size, nullptr);
        moviesTab.clearFilter();
      }
    }
    // The failure is a real one: the link table is renamed, so a query that names it can't run.
    // This waits until the ordinary window pictures are done, and the table must get its name back
    // before the TV pass, which builds new models on the same database.
    if (!tv) {
      // A page whose read fails: the error and its retry.
      test::await(db->batch(
          [](db::Connection& c) {
            c.execute("ALTER TABLE local_channel_categories RENAME TO links_away");
            return 0;
          },
          {"local_channel_categories"}));
      CategoryPageModel failing(s, "films", "Weekend films", std::string("series"));
      failing.start();
      catalogueShotSettle();
      for (const auto& [width, height] : sizes) {
        ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/catalogue/CategoryPage.qml"),
                    {{"model", QVariant::fromValue(&failing)}}, width, height,
                    QString("category-page-error-%1x%2").arg(width).arg(height), nullptr);
      }
      test::await(db->batch(
          [](db::Connection& c) {
            c.execute("ALTER TABLE links_away RENAME TO local_channel_categories");
            return 0;
          },
          {"local_channel_categories"}));
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  // Page reads still on their way end before the container does (they
  // read it when they resume).
  catalogueShotSettle();
  // Each pass destroyed its own models when it ended, so disposal comes after the last of them.
  test::await(container.dispose());
  return ok;
}

}  // namespace ombrix
