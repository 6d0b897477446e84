/*
 * Shoots the episode strip cards, a second strip holding a single season and the spoiler
 * protection toggle, all on one page at two sizes. The episodes are made up on the spot, with
 * stills painted into a temporary directory, and the providers are overridden so that protection
 * is on and two episodes have progress. Both strips and the toggle read from the same container.
 * The temporary directory is deleted with its stills when the function returns, so all shooting
 * has to happen before that.
 */
#include "episode_strip_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/details/episode_strip_model.h"
#include "app/kit/episode_spoiler_protection_toggle_model.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// A still of its own hue, so that the blur shows.
std::string stripShotStill(const QString& path, int hue) {
  QImage image(332, 187, QImage::Format_RGB32);
  QPainter p(&image);
  // Each bar is 24 wide but the step is 12, so the next bar covers half of it. The hue drifts by
  // one degree per 6 pixels, 54 in all by the last bar, and the brightness climbs and starts over
  // every 96 pixels, which gives the picture edges.
  for (int x = 0; x < image.width(); x += 12) {
    p.fillRect(x, 0, 24, image.height(), QColor::fromHsv((hue + x / 6) % 360, 160, 90 + (x % 96)));
  }
  p.setPen(QPen(Qt::white, 6));
  p.drawEllipse(QPoint(image.width() / 2, image.height() / 2), 40, 40);
  // Painting has to be finished before the image is saved.
  p.end();
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

class ProtectionOn : public EpisodeSpoilerProtectionNotifier {
 public:
  QCoro::Task<bool> build(state::Ref&) override { co_return true; }
};

}  // namespace

bool shootEpisodeStrips(const ShootFile& shoot) {
  QTemporaryDir dir;
  EpisodesBySeason items;
  const char* titles[] = {"The Long Field", "Cider Press", "First Frost", "Orchard Night",
                          "Grafting"};
  for (int s : {1, 2}) {
    for (int e = 1; e <= 5; ++e) {
      Channel c;
      c.id = "o" + std::to_string(s) + "-" + std::to_string(e);
      c.name = titles[e - 1];
      c.type = "series";
      c.streamUrl = "http://127.0.0.1:9/o/" + c.id + ".ts";
      c.seasonNumber = s;
      c.episodeNumber = e;
      c.runtime = e == 2 ? "42min 05s" : "42min 00s";
      c.tmdbRating = 7.0 + e * 0.3;
      // The digits come from the episode number, for example 2017-03-13 for the third. This gives
      // a valid date only while the number stays a single digit.
      c.releaseDate = "2017-0" + std::to_string(e) + "-1" + std::to_string(e);
      c.plot = "A summer of storms tests the family, and the orchard keeps its secrets.";
      // The fourth has no image: the card's plain box.
      if (e != 4)
        c.coverUrl = stripShotStill(dir.filePath(QString::fromStdString(c.id) + ".png"), e * 60);
      items[s].push_back(c);
    }
  }
  std::vector<state::ProviderOverride> o;
  o.push_back(episodeSpoilerProtectionProvider.overrideWith(
      [] { return std::make_shared<ProtectionOn>(); }));
  o.push_back(hasActiveIptvSourceProvider.overrideWithValue(true));
  o.push_back(batchProgressStateProvider.overrideWith(
      state::Provider<state::AsyncValue<BatchProgressMap>>::family<std::string>(
          [](state::Ref&, const std::string&) {
            // The same map answers for every series id, so "orchard" and "orchard-one" show equal
            // progress. Its keys are episode ids as built above: the first of season one is at
            // 1000 of 2520 seconds, about 40 percent, and the second is at its full length.
            // Episodes that are not in the map have no progress.
            BatchProgressMap map;
            // In progress first, so that every state shows from the start.
            map["o1-1"] = {.progressSeconds = 1000, .durationSeconds = 2520};
            map["o1-2"] = {.progressSeconds = 2520, .durationSeconds = 2520};
            return state::AsyncValue<BatchProgressMap>::data(std::move(map));
          })));
  state::ProviderContainer container(std::move(o));
  // Set before the models are built, so that they start in the non-TV layout whatever was in force
  // before.
  PlatformUtils::setTVOverride(false);
  EpisodeStripModel strip(EpisodeStripServices{.container = &container},
                          EpisodeStripInputs{.seriesId = "orchard", .items = items});
  // Takes season one out of the same episodes, so the second strip differs from the first only in
  // having one season and its own series id.
  EpisodesBySeason one{{1, items[1]}};
  EpisodeStripModel single(EpisodeStripServices{.container = &container},
                           EpisodeStripInputs{.seriesId = "orchard-one", .items = one});
  EpisodeSpoilerProtectionToggleModel toggle(&container);
  toggle.start();
  // Gives queued work a chance to reach the models before the first picture; the same three models
  // then serve both sizes.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  bool ok = true;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    ok &=
        shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/EpisodeStripShot.qml"),
              {{"strip", QVariant::fromValue(&strip)},
               {"single", QVariant::fromValue(&single)},
               {"toggle", QVariant::fromValue(&toggle)}},
              width, height, QString("episode-strip-cards-%1x%2").arg(width).arg(height), nullptr);
  }
  // Drops the forced value again, so that later pictures are not tied to it.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
