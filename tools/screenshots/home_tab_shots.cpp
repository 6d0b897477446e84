/*
 * Photographs the Home tab in its different states by feeding it prepared content. Three content
 * sets are built once: a full feed, a first sync under way, and nothing at all. `shootState` then
 * builds a new container, tab and reorder sheet for each call, lets fake time pass until they
 * settle, and shoots each size. The profile id is shared by the content sets, the startup cache
 * and the preference storage, and the last two are set before any model exists.
 */
#include "home_tab_shots.h"

#include <QCoreApplication>

#include "app/home/home_section_reorder_sheet_model.h"
#include "app/home/home_tab_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "home_row_shots.h"
#include "providers/home_layout_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/home_feed_overrides.h"

namespace ombrix {

namespace {

// One id for everything that is kept per profile, so that the content sets and the stored
// preferences speak of the same profile.
constexpr const char* kShotProfile = "9a7e3c1e-2f4b-4d8a-9c61-5b2f0e7d4a10";

// Moves the fake clock on by 400 ms in twenty steps of 20 ms and runs events after each. Small
// steps matter: a timer started by an event in one step can still come due in a later one, which a
// single jump would not allow.
void settleShot(FakeClock& clock) {
  for (int i = 0; i < 20; ++i) {
    clock.advance(std::chrono::milliseconds(20));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

}  // namespace

bool shootHomeTab(const ShootFile& shoot) {
  QTemporaryDir dir;
  FakeClock& clock = shotClock(DateTime::utc(2026, 3, 2, 20, 30));
  StartupCache::setProfileId(kShotProfile);
  TokenStorage::selectPreferenceProfile(kShotProfile);
  const char* names[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Quiet Streets",
                         "Glass Garden",   "Salt Roads",      "Paper Moons",    "Iron Bay"};
  test::HomeFeedContent full;
  full.profileId = kShotProfile;
  // The same eight names serve three rows in different orders: as they stand, reversed, and
  // shifted by three, so that index 6 gives name 1. The prefixes m, s and r keep the ids and their
  // picture files apart.
  for (int i = 0; i < 8; ++i) {
    full.movies.push_back(
        homeShotItem(dir, "m" + std::to_string(i), names[i], "movie", (i * 37) % 360));
    full.series.push_back(
        homeShotItem(dir, "s" + std::to_string(i), names[7 - i], "series", (i * 53 + 90) % 360));
    full.recentMovies.push_back(
        homeShotItem(dir, "r" + std::to_string(i), names[(i + 3) % 8], "movie", (i * 71) % 360));
  }
  StremioAddonEntry addon{.id = "inst1", .addonId = "org.cinema", .name = "Cinema Club"};
  addon.manifest.id = "org.cinema";
  addon.manifest.catalogs = {StremioCatalogRef{.id = "top", .type = "movie", .name = "Top"}};
  full.addons = {addon};
  // The rail repeats the add-on's id, installation id and catalog id and type from above. Change
  // them together, as they tie the rail to its add-on.
  StremioCatalogRail rail{.title = "Cinema Club: Top",
                          .addonId = "org.cinema",
                          .installationId = "inst1",
                          .type = "movie",
                          .catalogId = "top"};
  for (int i = 0; i < 8; ++i) {
    rail.previews.push_back(
        StremioMetaPreview{.id = "tt900" + std::to_string(i),
                           .name = names[(i + 5) % 8],
                           .poster = homeShotArtwork(dir, "rail" + QString::number(i),
                                                     QSize(400, 600), (i * 43 + 200) % 360)});
  }
  full.movieRails = {rail};

  test::HomeFeedContent waiting;
  waiting.profileId = kShotProfile;
  // An active source created 20 seconds (20,000,000 microseconds) before the clock's time, still
  // syncing and updated just now: the state of a first sync.
  Source fresh;
  fresh.id = "s1";
  fresh.isActive = true;
  fresh.contentSyncInProgress = true;
  fresh.syncUpdatedAt = clock.now();
  fresh.createdAt =
      DateTime::fromMicrosecondsSinceEpoch(clock.now().microsecondsSinceEpoch() - 20'000'000, true);
  waiting.sources = {fresh};
  test::HomeFeedContent empty;
  empty.profileId = kShotProfile;

  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/HomeTabShot.qml");
  bool ok = true;
  // The container is declared before the tab and the sheet that point to it, so it is destroyed
  // after them.
  const auto shootState = [&](const test::HomeFeedContent& content, bool tv, bool loading,
                              bool withSheet, const std::vector<std::pair<int, int>>& sizes,
                              const QString& name) {
    PlatformUtils::setTVOverride(tv);
    std::vector<state::ProviderOverride> overrides;
    test::appendHomeFeedOverrides(overrides, content);
    state::ProviderContainer container(std::move(overrides), clock);
    HomeTabModel::Services s;
    s.sections.container = &container;
    s.sections.clock = &clock;
    s.sections.tv = tv;
    HomeTabModel tab(std::move(s));
    HomeSectionReorderSheetModel sheet(&container, tv);
    settleShot(clock);
    // The sheet starts from its reset order, then one section is toggled and one expanded, so the
    // shot shows both kinds of change. `toggleExpanded` takes a position, so the section is looked
    // up by name first; it has to be in the order, or the index would be one past the end.
    if (withSheet) {
      sheet.reset();
      settleShot(clock);
      sheet.toggleVisibility(3);
      const std::vector<std::string> order = sheet.order();
      const auto at = std::find(order.begin(), order.end(), "popularMovies") - order.begin();
      sheet.toggleExpanded(static_cast<int>(at));
      settleShot(clock);
    }
    for (const auto& [width, height] : sizes) {
      ok &= shoot(file,
                  {{"given", QVariant::fromValue(&tab)},
                   {"givenSheet", QVariant::fromValue(&sheet)},
                   {"loading", loading}},
                  width, height, QString("%1-%2x%3").arg(name).arg(width).arg(height),
                  withSheet ? "sheet" : nullptr);
    }
    QCoreApplication::processEvents();
    // Undoes the edit and lets it settle, so that it cannot reach the next call, which uses the
    // same profile: the TV feed is shot right after the desktop sheet.
    if (withSheet) {
      sheet.reset();
      settleShot(clock);
    }
  };
  const std::vector<std::pair<int, int>> desktop{{1280, 800}, {500, 900}};
  shootState(full, false, false, false, desktop, "home-feed");
  shootState(waiting, false, false, false, desktop, "home-waiting");
  shootState(empty, false, false, false, desktop, "home-empty");
  // The same empty content as the shot before; just the `loading` flag handed to the QML host
  // differs.
  shootState(empty, false, true, false, desktop, "home-content-loading");
  shootState(full, false, false, true, desktop, "home-reorder-sheet");
  shootState(full, true, false, false, {{1920, 1080}}, "tv-home-feed");
  shootState(full, true, false, true, {{1920, 1080}}, "tv-home-reorder-sheet");
  PlatformUtils::setTVOverride(std::nullopt);
  StartupCache::setProfileId(std::nullopt);
  return ok;
}

}  // namespace ombrix
