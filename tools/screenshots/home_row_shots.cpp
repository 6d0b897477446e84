/*
 * Turns made-up titles into pictures of the home rows and the home hero. Both shoot functions
 * follow one path: artwork is painted into a temporary directory, titles point at it by file URL,
 * view models are built from these titles, and the models go to a QML host through `shoot`. The
 * models borrow the clock and, for the rows, the provider container, and the pictures live only as
 * long as the directory, so these are declared first and outlive every shot. Results are joined
 * with `&=`, which still takes the later shots after one has failed. The TV override is
 * process-wide and is cleared before returning.
 */
#include "home_row_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/home/coming_soon_sheet_model.h"
#include "app/home/content_row_model.h"
#include "app/home/home_hero_model.h"
#include "app/home/my_lists_row_model.h"
#include "app/kit/continue_watching_row_model.h"
#include "base/async/clock.h"
#include "providers/favorites_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

// A generated picture of `size` in one hue, as a file URL.
std::string homeShotArtwork(const QTemporaryDir& dir, const QString& name, QSize size, int hue) {
  // The gradient runs from a light tone at the top left to a darker one 50 degrees further round
  // the colour wheel. The modulo keeps the second hue within 0 to 359: 330 ends at 20, not at 380.
  // `hue` itself is used as given, so callers reduce it first.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 150, 210));
  gradient.setColorAt(1, QColor::fromHsv((hue + 50) % 360, 200, 60));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QColor(255, 255, 255, 70));
  // Draws slanted stripes so that scaling and cropping show up in a shot. At a width of 400 the
  // step is 80, which gives five lines starting at 0, 80, 160, 240 and 320, each leaning 133 px to
  // the right. The step is an integer division, so the width has to be at least 5 for the loop to
  // advance.
  for (int x = 0; x < size.width(); x += size.width() / 5) {
    painter.drawLine(x, size.height(), x + size.width() / 3, 0);
  }
  // Painting is finished before the image is written, so the painter no longer holds it.
  painter.end();
  // The name is the file name, so a second call with the same name in one directory overwrites the
  // first picture. The suffix picks the PNG format.
  const QString path = dir.filePath(name + ".png");
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// The id also names the two picture files: "t0" writes t0.png and t0-wide.png. Ids must therefore
// be unique within `dir`, and the directory must exist for as long as the title is shown.
Channel homeShotItem(const QTemporaryDir& dir, const std::string& id, const std::string& name,
                     const std::string& type, int hue) {
  Channel c{.id = id,
            .sourceId = "src-a",
            .name = name,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::local(2025, 6, 1)};
  // The poster is 2:3 and the backdrop 16:9. They share one hue, so the two pictures of a title
  // can be matched by eye across card styles.
  c.tmdbPosterUrl.base = homeShotArtwork(dir, QString::fromStdString(id), QSize(400, 600), hue);
  c.tmdbBackdropUrl.base =
      homeShotArtwork(dir, QString::fromStdString(id) + "-wide", QSize(960, 540), hue);
  c.tmdbRating = 7.4;
  c.tmdbYear = 2026;
  c.tmdbOverview.base = "A lighthouse keeper finds a map that leads across the winter sea.";
  return c;
}

bool shootHomeRows(const ShootFile& shoot) {
  QTemporaryDir dir;
  // A fixed evening instead of the real time, so that what the models derive from this clock is
  // the same on every run.
  FakeClock& clock = shotClock(DateTime::local(2026, 3, 2, 20, 30));
  const char* names[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Quiet Streets",
                         "Glass Garden",   "Salt Roads",      "Paper Moons",    "Iron Bay",
                         "Last Ferry",     "Wild Orchard",    "Low Tide",       "Amber Fields"};
  std::vector<Channel> items;
  items.reserve(12);
  for (int i = 0; i < 12; ++i) {
    // Every third title is a series (2, 5, 8 and 11), the others are movies. The hues step by 29
    // from 0 to 319, so no two of the twelve cards share a colour.
    items.push_back(homeShotItem(dir, "t" + std::to_string(i), names[i],
                                 i % 3 == 2 ? "series" : "movie", (i * 29) % 360));
  }
  Channel soon = homeShotItem(dir, "coming_soon_91", "Glass Garden", "movie", 200);
  soon.tmdbId = 91;

  std::vector<WatchHistoryItem> history;
  // Each entry owns its own copy of the title through the shared pointer, so changing `items`
  // afterwards would not reach the history.
  const auto started = [&](const Channel& c, int64_t p, int64_t d, std::optional<int64_t> season,
                           std::optional<int64_t> episode, int64_t newEpisodes) {
    WatchHistoryItem h{.channelId = c.id,
                       .progressSeconds = p,
                       .durationSeconds = d,
                       .lastSeason = season,
                       .lastEpisode = episode,
                       .newEpisodeCount = newEpisodes};
    h.channel = std::make_shared<const Channel>(c);
    history.push_back(h);
  };
  // The entries cover different progress: 2400 of 6000 seconds is 40 percent, the series at season
  // 2 episode 3 is also at 40 percent but has two new episodes, 5941 of 6000 leaves just 59
  // seconds, and 600 of 7260 has barely begun. The last one is a series too, but carries no season
  // or episode.
  started(items[0], 2400, 6000, std::nullopt, std::nullopt, 0);
  started(items[2], 1200, 3000, 2, 3, 2);
  started(items[1], 5941, 6000, std::nullopt, std::nullopt, 0);
  started(items[5], 600, 7260, std::nullopt, std::nullopt, 0);

  // One list with a preview picture, one without a picture whose name is too long for its line,
  // and one with no items.
  std::vector<CustomList> lists = {
      {.id = "l1",
       .name = "Weekend nights",
       .itemCount = 12,
       .previewImageUrl = *items[3].tmdbBackdropUrl.base},
      {.id = "l2", .name = "A very long list name that does not fit on one line", .itemCount = 3},
      {.id = "l3", .name = "Empty list", .itemCount = 0}};

  // The container answers these providers with fixed values, so the rows find a profile, a source
  // name and ready content without loading them.
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(true));
  overrides.push_back(sourceNameMapProvider.overrideWithValue(
      std::map<std::string, std::string>{{"src-a", "Home panel"}}));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
  overrides.push_back(homeSecondaryContentReadyProvider.overrideWithData(true));
  state::ProviderContainer container(std::move(overrides), clock);

  bool ok = true;
  for (const bool tv : {false, true}) {
    // Set before the models are built, so that code asking the platform during construction gets
    // the same answer as the `tv` options passed below.
    PlatformUtils::setTVOverride(tv);
    // Builds one content row that borrows the container and the clock. With `maxItems` at 10, the
    // twelve titles of the poster and wide rows leave two over the limit, while the four of the
    // large row stay under it.
    const auto row = [&](const char* title, std::optional<HomeCardStyle> style,
                         std::vector<Channel> list) {
      ContentRowModel::Services s;
      s.container = &container;
      s.clock = &clock;
      return std::make_unique<ContentRowModel>(
          std::move(s),
          ContentRowModel::Options{.title = title, .cardStyle = style, .maxItems = 10, .tv = tv},
          std::move(list));
    };
    auto poster = row("Popular Movies", HomeCardStyle::poster, items);
    auto wide = row("Recently Added Series", HomeCardStyle::wide, items);
    auto large = row("Recommended", HomeCardStyle::large, {items[4], items[7], items[9], soon});
    ContinueWatchingRowModel::Services h;
    h.container = &container;
    // The two variants share their data and differ in the flag alone, so their shots can be
    // compared directly.
    ContinueWatchingRowModel history1(h, "home_continueWatching", false, history);
    ContinueWatchingRowModel history2(h, "home_continueWatching", true, history);
    MyListsRowModel::Services l;
    l.container = &container;
    MyListsRowModel posterLists(l, lists, HomeCardStyle::poster, tv);
    MyListsRowModel largeLists(l, lists, HomeCardStyle::large, tv);
    ComingSoonSheetModel sheet({.container = &container}, soon);

    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    // The map holds plain pointers and owns nothing. The models are locals of this loop pass and
    // stay alive until its shots are done.
    const QVariantMap rows{{"poster", QVariant::fromValue(poster.get())},
                           {"wide", QVariant::fromValue(wide.get())},
                           {"large", QVariant::fromValue(large.get())},
                           {"history", QVariant::fromValue(&history1)},
                           {"wideHistory", QVariant::fromValue(&history2)},
                           {"lists", QVariant::fromValue(&posterLists)},
                           {"largeLists", QVariant::fromValue(&largeLists)},
                           {"sheet", QVariant::fromValue(&sheet)}};
    for (const auto& [width, height] : sizes) {
      // The desktop content is split over three shots per size, chosen by `part`, while TV takes
      // one. That makes six desktop images and one for TV, with names such as
      // home-rows-watching-500x900 and tv-home-rows-1920x1080.
      for (int part = 0; part < (tv ? 1 : 3); ++part) {
        QVariantMap properties = rows;
        properties["part"] = part;
        const QString label = tv ? "" : QStringList{"content-", "watching-", "lists-"}[part];
        ok &=
            shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/HomeRowsShot.qml"),
                  properties, width, height,
                  QString("%1home-rows-%2%3x%4").arg(tv ? "tv-" : "", label).arg(width).arg(height),
                  nullptr);
      }
    }
    // Queued events run here, while the models and the container they may refer to still exist.
    QCoreApplication::processEvents();
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

bool shootHomeHero(const ShootFile& shoot) {
  QTemporaryDir dir;
  FakeClock& clock = shotClock(DateTime::local(2026, 3, 2, 20, 30));
  const char* names[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Quiet Streets",
                         "Glass Garden"};
  std::vector<Channel> items;
  // The fourth title is live, the second is a series and the rest are movies. The hues run from 20
  // to 264 in steps of 61.
  for (int i = 0; i < 5; ++i) {
    Channel c = homeShotItem(dir, "h" + std::to_string(i), names[i],
                             i == 3 ? "live" : (i % 2 ? "series" : "movie"), (i * 61 + 20) % 360);
    c.tmdbGenres = std::vector<int64_t>{18, 9648, 53};
    items.push_back(std::move(c));
  }
  // The second title has no landscape backdrop: its poster fills the end.
  items[1].tmdbBackdropUrl.base.reset();

  bool ok = true;
  // Every shot gets a hero of its own, so no slide position or loading state carries over from the
  // one before. The override set here stays in force until the function clears it below.
  const auto shootOne = [&](bool tv, std::vector<Channel> list, bool loading, int width, int height,
                            const QString& name) {
    PlatformUtils::setTVOverride(tv);
    HomeHeroModel::Services s;
    s.clock = &clock;
    HomeHeroModel hero(std::move(s), HeroSliderController::Options{.tv = tv});
    hero.setLoading(loading);
    hero.setItems(std::move(list));
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/HomeHeroShot.qml"),
                QVariantMap{{"hero", QVariant::fromValue(&hero)}}, width, height, name, nullptr);
    QCoreApplication::processEvents();
  };
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    shootOne(false, items, false, width, height, "home-hero-five-" + size);
    // The single title is the one without a backdrop, so this shot shows the poster standing in
    // with no other slides around it.
    shootOne(false, {items[1]}, false, width, height, "home-hero-one-" + size);
    shootOne(false, {}, true, width, height, "home-hero-loading-" + size);
  }
  shootOne(true, items, false, 1280, 800, "tv-home-hero-1280x800");
  PlatformUtils::setTVOverride(std::nullopt);
  // A phone's hero (the mobile flags given): the track of dots, and the
  // backdrop grown by a feed scrolled 120 px.
  {
    // The phone form comes from the options alone: the TV override is already cleared, and both
    // mobile flags are passed in explicitly.
    HomeHeroModel::Services s;
    s.clock = &clock;
    HomeHeroModel hero(
        std::move(s),
        HeroSliderController::Options{.tv = false, .mobilePlatform = true, .mobileMotion = true});
    hero.setItems(items);
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/HomeHeroPhoneShot.qml"),
                QVariantMap{{"hero", QVariant::fromValue(&hero)}, {"feedOffset", 120}}, 500, 900,
                "home-hero-phone-500x900", nullptr);
    QCoreApplication::processEvents();
  }
  return ok;
}

}  // namespace ombrix
