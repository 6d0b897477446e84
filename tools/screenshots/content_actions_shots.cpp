/*
 * Photographs the item menu for several kinds of item, then the create-list dialog and the loading
 * skeletons. One container serves all the menus, with overrides for favourites, sources, progress
 * and lists, and the items fit them through the ids "src" and "film". Each menu gets a new model,
 * and the event loop is run before the shot so that its providers can answer. The container and
 * the recorder are passed as bare pointers and outlive the models. The TV override covers only the
 * menu shots.
 */
#include "content_actions_shots.h"

#include <memory>

#include <QCoreApplication>

#include "app/kit/content_quick_actions_model.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/source_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"
#include "support/fake_recorder.h"

namespace ombrix {

namespace {

// The source id must equal that of the active source in shotOverrides(), or the items would belong
// to no known source.
Channel shotItem(std::string id, std::string type, std::string name) {
  return Channel{.id = std::move(id),
                 .sourceId = "src",
                 .sourceLocalRef = std::string("ref"),
                 .name = std::move(name),
                 .streamUrl = "http://panel.test/1.ts",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

std::vector<state::ProviderOverride> shotOverrides() {
  std::vector<state::ProviderOverride> overrides;
  // The favourites are empty, so none of the items is marked as one.
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  // The items' source, the profile's own: its live rows can be recorded.
  overrides.push_back(sourcesProvider.overrideWithData(
      ProfileScopedList<Source>(std::nullopt, {Source{.id = "src", .isActive = true}})));
  // Both provider families have the same type, so one answer serves both through a pointer to
  // each.
  for (const auto* progressCells : {&channelProgressProvider, &seriesProgressProvider}) {
    overrides.push_back(
        progressCells->overrideWith(state::FutureProvider<ChannelProgress>::family<std::string>(
            [](state::Ref&, std::string channelId) -> QCoro::Task<ChannelProgress> {
              ChannelProgress progress;
              // 2700 of 8160 seconds is 45 minutes of 2 hours 16, about a third. Any other id gets
              // a default ChannelProgress.
              if (channelId == "film") {
                progress.progressSeconds = 2700;
                progress.durationSeconds = 8160;
              }
              co_return progress;
            })));
  }
  // Both list overrides capture this maker by value, so "l1" is the same list in the full set and
  // in the memberships.
  const auto weekend = [] {
    CustomList list;
    list.id = "l1";
    list.name = "Weekend";
    list.itemCount = 4;
    return list;
  };
  overrides.push_back(
      customListsProvider.overrideWith([weekend](state::Ref&) -> QCoro::Task<CustomListsRef> {
        CustomList kids;
        kids.id = "l2";
        kids.name = "Kids";
        kids.itemCount = 12;
        co_return std::make_shared<const ProfileScopedList<CustomList>>(
            std::nullopt, std::vector<CustomList>{weekend(), kids});
      }));
  // The key is ignored: whichever item is asked about is in Weekend and not in Kids.
  overrides.push_back(listsForChannelProvider.overrideWith(
      state::FutureProvider<CustomListsRef>::family<ListMembershipKey>(
          [weekend](state::Ref&, ListMembershipKey) -> QCoro::Task<CustomListsRef> {
            co_return std::make_shared<const ProfileScopedList<CustomList>>(
                std::nullopt, std::vector<CustomList>{weekend()});
          })));
  return overrides;
}

// Up to fifty short rounds of at most about 5 ms, with no condition to wait for. A round with
// nothing pending returns early, so this suits answers that need only the event loop and not ones
// that take real time.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

bool shootContentActions(const ShootFile& shoot) {
  state::ProviderContainer container(shotOverrides());
  // A recorder, so that the programme view shows its record row.
  const test::FakeRecorder recorder;
  bool ok = true;
  const QString sheetFile =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/QuickActionsShot.qml");

  Channel film = shotItem("film", "movie", "The Coast Road");
  film.tmdbYear = 2021;
  film.tmdbRating = 7.4;
  film.tmdbId = 603;
  Channel series = shotItem("series", "series", "Harbour Lights");
  series.tmdbYear = 2019;
  Channel live = shotItem("live", "live", "Channel One HD");
  live.tvArchive = true;
  live.tvArchiveDuration = 7;
  live.qualityVariantCount = 3;
  EpgProgram programme;
  programme.title = "Evening News";
  programme.description = std::string("The day's stories from home and abroad, with the weather.");
  programme.category = std::string("News");
  programme.startTime = DateTime::local(2030, 5, 4, 20, 0);
  programme.endTime = DateTime::local(2030, 5, 4, 20, 45);

  // `lists` opens the lists page after the first load; a set `programme` goes to the model along
  // with the channel.
  struct Menu {
    const char* name;
    Channel item;
    std::optional<EpgProgram> programme;
    bool lists;
  };
  // The items are copied into the table, so their fields have to be complete by this point.
  const Menu menus[] = {{"film", film, std::nullopt, false},
                        {"series", series, std::nullopt, false},
                        {"live", live, std::nullopt, false},
                        {"lists", film, std::nullopt, true},
                        {"programme", live, programme, false}};
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    for (const Menu& m : menus) {
      // On TV only film, live and lists are shot. The names are made into strings because
      // comparing the char pointers would compare addresses.
      if (tv && std::string(m.name) != "film" && std::string(m.name) != "live" &&
          std::string(m.name) != "lists") {
        continue;
      }
      QuickActionsServices services;
      services.container = &container;
      services.recording = &recorder;
      ContentQuickActionsModel model(services, m.item, m.programme, [] {});
      settle();
      if (m.lists) {
        // Opened only after the menu has settled, and followed by a second round so the page's own
        // lists can load.
        model.setListsOpen(true);
        settle();
      }
      // The TV passes use these same two sizes: five menus on the desktop and three on TV make
      // sixteen shots.
      for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
        ok &= shoot(sheetFile, {{"given", QVariant::fromValue(&model)}}, width, height,
                    QString("%1quick-actions-%2-%3x%4")
                        .arg(tv ? "tv-" : "")
                        .arg(m.name)
                        .arg(width)
                        .arg(height),
                    "sheet");
      }
    }
  }
  // Cleared here already, so the dialog and the skeletons below are drawn without the TV override.
  PlatformUtils::setTVOverride(std::nullopt);

  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CreateListDialogShot.qml"), {},
                width, height, QString("create-list-dialog-%1x%2").arg(width).arg(height), "sheet");
    // One host page draws all ten views and picks by the `shot` property, which gives twenty
    // pictures over the two sizes.
    for (const char* view :
         {"content-row", "content-row-large", "continue-row", "category-row", "catalogue-list",
          "list-screen", "grid-screen", "detail-screen", "epg-program", "waiting-card"}) {
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SkeletonsShot.qml"),
                  {{"shot", QString::fromLatin1(view)}}, width, height,
                  QString("skeleton-%1-%2x%3").arg(view).arg(width).arg(height), nullptr);
    }
  }
  return ok;
}

}  // namespace ombrix
