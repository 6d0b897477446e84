/*
 * Draws the films tab's category list and its manage-categories sheet from made-up data. Overrides
 * fix the profile, source, hidden category and rails, and a temporary database holds sixty films
 * spread over six categories. For each mode a list model and a sheet model are built on the shared
 * container, the event loop is run until both report content, one category is moved in the sheet,
 * and the same pair then serves every size of that mode. The two models point at the container,
 * which is disposed only after both passes.
 */
#include "category_list_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/catalogue/category_list_model.h"
#include "app/catalogue/manage_categories_sheet_model.h"
#include "base/async/async.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/category_order_cells.h"
#include "providers/favorites_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {

namespace {

// The hue steps 53 degrees per n and the lower colour lies 40 further, both wrapping at 360: n =
// 20 gives 1060 % 360 = 340 at the top and 380 % 360 = 20 at the bottom. The database films use
// numbers 0 to 7 and the popular titles 20 to 27, so neither set overwrites the other's files.
std::string categoryShotPoster(const QTemporaryDir& dir, int n) {
  QImage image(QSize(300, 450), QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 300, 450);
  const int hue = (n * 53) % 360;
  gradient.setColorAt(0, QColor::fromHsv(hue, 150, 200));
  gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 190, 60));
  painter.fillRect(image.rect(), gradient);
  painter.end();
  const QString path = dir.filePath(QString("shelf-%1.png").arg(n));
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// Waits for until() for at most 300 passes, then runs 30 more in any case, so that work queued
// after the condition came true gets a chance to finish. If it never comes true the function
// returns all the same, and the picture shows whatever state was reached.
void categoryShotSettle(const std::function<bool()>& until) {
  for (int i = 0; i < 300 && !until(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootCategoryList(const ShootFile& shoot) {
  QTemporaryDir dir;
  const char* names[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Quiet Streets",
                         "Glass Garden",   "Salt Roads",      "Paper Moons",    "Iron Bay"};
  std::vector<Channel> popular;
  for (int i = 0; i < 8; ++i) {
    Channel c{.id = "pop" + std::to_string(i),
              .sourceId = "s1",
              .name = names[i],
              .streamUrl = "",
              .type = "movie"};
    c.tmdbPosterUrl.base = categoryShotPoster(dir, i + 20);
    c.tmdbRating = 7.4;
    c.tmdbYear = 2023;
    popular.push_back(std::move(c));
  }
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(std::filesystem::path(dir.path().toStdString()) / "db"));
  overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
  overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
      std::nullopt, std::vector<Source>{Source{.id = "s1", .isActive = true}})));
  overrides.push_back(sourcePriorityMapProvider.overrideWithData({}));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  // localCategoryId has to stay the id under which Westerns is inserted below, or the hidden entry
  // would refer to a different category.
  overrides.push_back(hiddenCategoriesProvider.overrideWithData(
      std::vector<HiddenCategoryInfo>{{.categoryId = "h1",
                                       .name = "Westerns",
                                       .type = "movie",
                                       .sourceId = "s1",
                                       .localCategoryId = "c5"}}));
  overrides.push_back(categoryOrdersProvider.overrideWithData({}));
  overrides.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  overrides.push_back(
      sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  overrides.push_back(popularMoviesProvider.overrideWithData(PopularTitles{std::nullopt, popular}));
  // This preview, continue watching, recently added and the recommendations are all answered
  // empty, which leaves the popular films as the one rail override that carries titles.
  overrides.push_back(catalogueFavoritePreviewProvider.overrideWith(
      state::FutureProvider<HomeFavoritesByType>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<HomeFavoritesByType> { co_return {}; })));
  overrides.push_back(continueWatchingStateProvider.overrideWithValue(
      state::AsyncValue<WatchHistoryList>::data(WatchHistoryList{})));
  overrides.push_back(recentlyAddedRailProvider.overrideWith(
      state::FutureProvider<std::vector<ChannelRef>>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<std::vector<ChannelRef>> { co_return {}; })));
  overrides.push_back(recommendationsForTypeProvider.overrideWith(
      state::FutureProvider<RecommendedTitles>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<RecommendedTitles> { co_return {}; })));
  state::ProviderContainer container(std::move(overrides));

  const char* categories[] = {"Action", "Comedy", "Drama", "Documentary", "Family", "Westerns"};
  std::vector<LocalChannelsRowPatch> rows;
  // Sixty films from eight names, numbered from the second round on: row 8 is "Harbour Lights 2"
  // and row 59 is "Quiet Streets 8".
  for (int i = 0; i < 60; ++i) {
    const std::string id = "f" + std::to_string(i);
    const std::string name =
        names[i % 8] + (i < 8 ? std::string() : " " + std::to_string(i / 8 + 1));
    auto r = LocalChannelsRowPatch::insert(id, "s1", id, "movie", name, name, i);
    r.sourcePosterUrl = categoryShotPoster(dir, i % 8);
    r.addedAt = DateTime::fromSecondsSinceEpoch(1760000000 - i * 60);
    rows.push_back(std::move(r));
  }
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  test::await(db->localChannels().insertAll(std::move(rows)));
  // categories is captured by reference, which works because the batch is awaited while the array
  // is still in scope.
  test::await(db->batch(
      [&categories](db::Connection& c) {
        db::Statement cat = c.prepare(
            "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, "
            "'s1', ?, 'movie', ?)");
        for (int i = 0; i < 6; ++i) {
          cat.bindText(1, "c" + std::to_string(i)).bindText(2, categories[i]).bindInt(3, i);
          cat.run();
        }
        // Deals the films out in turn: substr drops the leading f, so f13 becomes 13 % 6 = 1 and
        // goes to c1, Comedy. Each category gets ten films. The 6 has to equal the number of
        // categories inserted above, or some links would name a category that isn't there or leave
        // one empty.
        c.execute(
            "INSERT INTO local_channel_categories (category_id, channel_id) SELECT 'c' || "
            "(CAST(substr(id, 2) AS INTEGER) % 6), id FROM local_channels");
        return 0;
      },
      {"local_categories", "local_channel_categories"}));

  bool ok = true;
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CategoryListShot.qml");
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    CatalogueServices s;
    s.container = &container;
    s.languageCode = "en";
    s.tv = tv;
    CategoryListModel list(s, "movie");
    ManageCategoriesSheetModel sheet({.container = &container, .report = {}}, "movie", tv);
    categoryShotSettle([&] {
      return list.kind() == CategoryListModel::Kind::content &&
             sheet.kind() == ManageCategoriesSheetModel::Kind::content;
    });
    // Has to follow the settle, since index 3 counts into the loaded categories. The sheet belongs
    // to this pass, so the TV pass makes the move again on a sheet of its own.
    sheet.moveCategory(3, 0);  // Documentary first: Save shows
    const QVariantMap properties{{"list", QVariant::fromValue(&list)},
                                 {"sheetModel", QVariant::fromValue(&sheet)}};
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      const QString prefix = tv ? "tv-" : "";
      // The list is drawn at window sizes only, the sheet in both modes: five pictures in all.
      if (!tv)
        ok &= shoot(file, properties, width, height, "catalogue-category-list-" + size, nullptr);
      ok &= shoot(file, properties, width, height, prefix + "manage-categories-sheet-" + size,
                  "sheet");
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  // By now the models of both passes are destroyed. dir, declared first, goes last and takes the
  // posters and the database file with it.
  test::await(container.dispose());
  return ok;
}

}  // namespace ombrix
