/*
 * Photographs channel cards built from eight made-up channels, whose fields and ids are chosen to
 * bring out different card marks. Their pictures are painted into a temporary directory and
 * reached by file URLs, while watch history, source names and downloads come from provider
 * overrides matched by channel or source id. A fixed clock gives every card the same present
 * moment. The card models hold bare pointers to the container and the clock, so both are declared
 * outside the loop that makes the models. The loop runs once for the desktop and once under the TV
 * override, which is cleared at the end.
 */
#include "channel_card_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/kit/channel_cards_model.h"
#include "base/async/clock.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// A generated picture of `size` in one hue, as a file URL.
std::string cardArtwork(const QTemporaryDir& dir, const QString& name, QSize size, int hue) {
  // A new QImage holds undefined pixels; the gradient fill below covers the whole rectangle, so
  // nothing needs clearing first.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 160, 200));
  // QColor takes hues from 0 to 359, hence the wrap: a hue of 330 would end the gradient at 10.
  gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 70));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QColor(255, 255, 255, 60));
  painter.setBrush(Qt::NoBrush);
  // Circles grow by a sixth of the width. At 400 wide the step is 66 and six are drawn, up to 396;
  // at 960 the step is 160 and the fifth, at 800, is the last. The width must be at least 6 for
  // the step to be above zero.
  for (int r = size.width() / 6; r < size.width(); r += size.width() / 6) {
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 3), r, r);
  }
  painter.end();
  const QString path = dir.filePath(name + ".png");
  image.save(path);
  // The URL points into `dir`, so it is good only while that directory object lives.
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// The last character of the id picks the source: "f-dl2" goes to src-b and the other ids used here
// to src-a. The id must not be empty.
Channel cardItem(const std::string& id, const std::string& name, const std::string& type,
                 DateTime created) {
  return Channel{.id = id,
                 .sourceId = id.back() == '2' ? "src-b" : "src-a",
                 .name = name,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = created};
}

// The shown history, downloads and sources.
class ShotHistory : public state::Notifier<std::map<std::string, WatchHistoryItem>> {
 public:
  // The keys must match the ids given to the channels below. "f-half" stands at 2400 of 6000
  // seconds, which is 40 percent.
  std::map<std::string, WatchHistoryItem> build(state::Ref&) override {
    return {{"f-half", {.channelId = "f-half", .progressSeconds = 2400, .durationSeconds = 6000}},
            {"f-done",
             {.channelId = "f-done",
              .progressSeconds = 6000,
              .durationSeconds = 6000,
              .manuallyWatched = true}},
            {"s-new",
             {.channelId = "s-new",
              .progressSeconds = 100,
              .durationSeconds = 100,
              .manuallyWatched = true,
              .newEpisodeCount = 2}}};
  }
};
inline const auto shotHistoryProvider = state::NotifierProvider<ShotHistory>();

}  // namespace

bool shootChannelCards(const ShootFile& shoot) {
  QTemporaryDir dir;
  // The other times are set against this one: the new film was created five hours earlier, at
  // 15:30, and the live programme is half over.
  const DateTime now = DateTime::local(2026, 3, 2, 20, 30);
  FakeClock clock(now);
  const DateTime old = DateTime::local(2025, 6, 1);
  const QSize poster(400, 600);
  const QSize backdrop(960, 540);

  std::vector<Channel> grid;
  Channel fresh = cardItem("f-new", "Harbour Lights", "movie", now.add(std::chrono::hours(-5)));
  fresh.tmdbRating = 7.5;
  Channel half = cardItem("f-half", "The Long Valley", "movie", old);
  half.tmdbRating = 6.8;
  Channel done = cardItem("f-done", "Northern Coast", "movie", old);
  Channel series = cardItem("s-new", "Quiet Streets", "series", old);
  series.tmdbRating = 8.2;
  // The number in the id and the TMDB id agree, and the source is emptied because cardItem would
  // have put it in src-a.
  Channel soon = cardItem("coming_soon_91", "Glass Garden", "movie", old);
  soon.tmdbId = 91;
  soon.sourceId = "";
  soon.tmdbRating = 7.1;
  Channel loading = cardItem("f-dl2", "Second Panel Film", "movie", old);
  loading.tmdbRating = 5.9;
  Channel live = cardItem("tv-1", "Coast News", "live", old);
  EpgProgram p;
  p.id = "tv-1-now";
  p.title = "Evening news";
  p.startTime = DateTime::local(2026, 3, 2, 20, 0);
  p.endTime = DateTime::local(2026, 3, 2, 21, 0);
  ChannelEpg epg;
  epg.currentProgram = p;
  live = live.copyWith({.epg = epg});
  Channel bare = cardItem("f-bare", "No Artwork", "movie", old);
  int hue = 0;
  // Pointers are used so that the changes land in the named channels. `bare` is left out on
  // purpose of the list and keeps no artwork, year, genre or overview.
  for (Channel* c : {&fresh, &half, &done, &series, &soon, &loading, &live}) {
    c->tmdbPosterUrl.base = cardArtwork(dir, QString::fromStdString(c->id), poster, hue);
    c->tmdbBackdropUrl.base =
        cardArtwork(dir, QString::fromStdString(c->id) + "-wide", backdrop, hue);
    c->tmdbYear = 2024;
    c->tmdbGenres = std::vector<int64_t>{18};
    c->tmdbOverview.base = "A quiet story told over one long night by the sea.";
    // Steps of 45 keep the seven hues apart, from 0 for the first channel to 270 for the live one.
    hue = (hue + 45) % 360;
  }
  // The vector takes copies, so it is filled only after the loop has finished with the channels.
  grid = {fresh, half, done, series, soon, loading, live, bare};

  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(watchHistoryMapProvider.overrideWith(
      [](state::Ref& ref) { return ref.watch(shotHistoryProvider); }));
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(true));
  overrides.push_back(sourceNameMapProvider.overrideWithValue(
      std::map<std::string, std::string>{{"src-a", "Home panel"}, {"src-b", "Travel panel"}}));
  // 42 of 100 bytes puts the download at 42 percent.
  overrides.push_back(
      downloadItemsByChannelProvider.overrideWithValue(std::map<std::string, DownloadItem>{
          {"f-dl2", DownloadItem{.channelId = "f-dl2",
                                 .totalBytes = 100,
                                 .downloadedBytes = 42,
                                 .status = DownloadStatus::downloading}}}));
  state::ProviderContainer container(std::move(overrides));

  bool ok = true;
  for (const bool tv : {false, true}) {
    // Set before the models are built and the page is loaded, so that the whole pass sees one
    // platform.
    PlatformUtils::setTVOverride(tv);
    ChannelCardsModel::Services s;
    s.container = &container;
    s.clock = &clock;
    s.activate = [](int, const Channel&) {};
    s.quickActions = [](const Channel&) {};
    ChannelCardsModel cards(ChannelCardsModel::Style::Plain, s);
    cards.setChannels(grid);
    ChannelCardsModel wide(ChannelCardsModel::Style::Wide, s);
    wide.setChannels({half, series, live});
    ChannelCardsModel large(ChannelCardsModel::Style::Large, s);
    large.setChannels({fresh, live});
    // The desktop gives two sizes times two parts, four shots; the TV gives one.
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    // On the desktop the grid and the styled rows each fill a shot; the TV
    // box shows both.
    const auto parts = tv ? std::vector<std::pair<bool, bool>>{{true, true}}
                          : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}};
    for (const auto& [width, height] : sizes) {
      for (const auto& [showGrid, showStyles] : parts) {
        // Names come out as "poster-cards-grid-1280x800" on the desktop and
        // "tv-poster-cards-1920x1080" on TV.
        const QString part = tv ? "" : showGrid ? "grid-" : "styles-";
        // The compound assignment has no short circuit: after a failed shot the remaining ones are
        // still taken, and the result stays false.
        ok &= shoot(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ChannelCardsShot.qml"),
            {{"cards", QVariant::fromValue(&cards)},
             {"wide", QVariant::fromValue(&wide)},
             {"large", QVariant::fromValue(&large)},
             {"showGrid", showGrid},
             {"showStyles", showStyles}},
            width, height,
            QString("%1poster-cards-%2%3x%4").arg(tv ? "tv-" : "", part).arg(width).arg(height),
            nullptr);
      }
    }
    // Delivers what is still queued while this pass's models are alive.
    QCoreApplication::processEvents();
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
