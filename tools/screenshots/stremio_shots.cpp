/*
 * Renders the add-on catalogue page, the add-ons screen and an add-on title's page from made-up
 * add-ons, titles, streams and a download. For each of the two layouts one provider container
 * receives all the overrides, three screen models are started on it, and the event loop is pumped
 * once for all of them before the shots at each size. The generated poster lives in a temporary
 * directory that has to last until the final shot. The ids tie the samples together: the catalogue
 * page opens an add-on from the list, and the download belongs to the title on the detail page.
 */
#include "stremio_shots.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/stremio/stremio_addons_screen_model.h"
#include "app/stremio/stremio_catalog_page_model.h"
#include "app/stremio/stremio_detail_screen_model.h"
#include "core/stremio/stremio_catalog_items.h"
#include "providers/download_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

void settleStremioShot() {
  // The providers answer through coroutines and the models react through the event loop, so
  // several passes are run. The count is a bound and not a test for completion; a longer chain of
  // awaits may need more.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// One page of 24 titles; later pages are empty.
const auto shotCataloguePages =
    state::FutureProvider<std::vector<ChannelRef>>::family<StremioCatalogPageRequest>(
        [](state::Ref&, StremioCatalogPageRequest request) -> QCoro::Task<std::vector<ChannelRef>> {
          std::vector<ChannelRef> out;
          // Any request past the start gets an empty page, which gives the list an end. Without
          // this the same 24 ids would come back for each later page.
          if (request.skip > 0) co_return out;
          const char* names[] = {"Harbour Lights", "The Long Night", "Quiet Rooms",
                                 "Second Summer",  "Northern Line",  "Glass Orchard"};
          // The six names repeat, so the running number keeps the titles distinct. For n = 7 the
          // item is "The Long Night 8", released in 2008 and rated 7.7.
          for (int n = 0; n < 24; ++n) {
            StremioMetaPreview item{.id = "kitsu:" + std::to_string(n),
                                    .name = std::string(names[n % 6]) + " " + std::to_string(n + 1),
                                    .releaseInfo = std::to_string(2001 + n),
                                    .imdbRating = "7." + std::to_string(n % 10)};
            out.push_back(std::make_shared<const Channel>(
                stremioPreviewToChannel(item, "org.shots.anime", request.type)));
          }
          co_return out;
        });

// Derives three values from one short id: "anime" becomes the entry id, the add-on id
// org.shots.anime and the host name of the manifest address. The catalogue items and the page
// request use the add-on id form, so renaming the short id means changing those too.
StremioAddonEntry shotAddon(const char* id, const char* name, std::vector<std::string> types,
                            bool enabled) {
  StremioAddonEntry e;
  e.id = id;
  e.name = name;
  e.addonId = std::string("org.shots.") + id;
  e.transportUrl = std::string("https://") + id + ".example/manifest.json";
  e.manifest.types = std::move(types);
  e.isEnabled = enabled;
  return e;
}

// Returns a file URL and not a path, because the poster is handed on as an address like one from
// an add-on. The file is removed with dir, so dir has to outlive each page that shows it.
std::string shotDetailPoster(const QTemporaryDir& dir) {
  QImage image(QSize(300, 450), QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 300, 450);
  gradient.setColorAt(0, QColor::fromHsv(200, 140, 210));
  gradient.setColorAt(1, QColor::fromHsv(260, 200, 50));
  // A QImage made from a size alone starts with undefined pixels; this fill covers the whole
  // rectangle, so none of them show.
  painter.fillRect(image.rect(), gradient);
  // Ends painting explicitly, so the image is no longer being drawn on when it is saved.
  painter.end();
  const QString path = dir.filePath(QStringLiteral("detail-poster.png"));
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// The film's metadata: poster, facts, genres, description and three videos.
state::ProviderOverride shotDetailMeta(std::string poster) {
  // Ignores the request and gives the same film for any type and id. The poster is captured by
  // value, because the function runs later, when the parameter of shotDetailMeta is gone.
  return stremioMetaProvider.overrideWith(
      state::FutureProvider<nlohmann::json>::family<StremioMetaRequest>(
          [poster](state::Ref&, StremioMetaRequest) -> QCoro::Task<nlohmann::json> {
            co_return nlohmann::json{
                {"meta",
                 {{"name", "The Lighthouse Keeper"},
                  {"poster", poster},
                  {"releaseInfo", "2021"},
                  {"imdbRating", "7.4"},
                  {"genres", {"Drama", "Mystery", "Thriller"}},
                  {"description",
                   "A keeper on a remote island finds letters that should not exist, and the "
                   "sea starts to answer them."},
                  {"videos",
                   {{{"id", "tt7000001"},
                     {"title", "The Lighthouse Keeper: Return"},
                     {"overview", "Ten years later, the light goes out again."}},
                    {{"id", "lk-making-of"}, {"title", "Making of"}},
                    {{"id", "lk-score"},
                     {"title", "The score, with the composer"},
                     {"overview", "How the foghorn became an instrument."}}}}}}};
          }));
}

StremioStreamEntry shotStream(const char* url, const char* name, const char* addon) {
  StremioStreamEntry e;
  // The streams all carry the same entry id, although their add-on names differ; the names are
  // what sets them apart in this sample.
  e.addonEntryId = "inst-1";
  e.addonName = addon;
  e.stream.url = url;
  e.stream.name = std::string(name);
  return e;
}

// Two playable streams, a debrid one and a playlist.
state::ProviderOverride shotDetailStreams() {
  return stremioStreamsProvider.overrideWith(
      state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
          [](state::Ref&, StremioStreamRequest) -> QCoro::Task<std::vector<StremioStreamEntry>> {
            StremioStreamEntry debrid = shotStream("", "4K HDR", "Torrent Shelf");
            // Only this entry gets an info hash, which marks it as the debrid one among the four.
            debrid.stream.infoHash = "0123456789abcdef0123456789abcdef01234567";
            co_return std::vector<StremioStreamEntry>{
                shotStream("https://cdn.example/keeper-1080.mp4", "1080p", "Cinemeta Picks"),
                shotStream("https://cdn.example/keeper-720.mp4", "720p", "Cinemeta Picks"), debrid,
                shotStream("https://live.example/keeper.m3u8", "Adaptive", "Open Streams")};
          }));
}

// The film's download running: the button offers Cancel.
class ShotDetailDownloads : public DownloadNotifier {
 public:
  std::vector<DownloadItem> build(state::Ref&) override {
    // The channel id is the prefix "stremio:" followed by lk-film, the id the detail model is
    // opened with below. Both have to change together, or the download no longer belongs to the
    // title shown. 400 of 1,000 bytes makes it 40 percent done.
    return {DownloadItem{.channelId = "stremio:lk-film",
                         .title = "The Lighthouse Keeper",
                         .type = "movie",
                         .totalBytes = 1000,
                         .downloadedBytes = 400,
                         .status = DownloadStatus::downloading}};
  }
};

}  // namespace

bool shootStremioViews(const ShootFile& shoot) {
  const QString pageQml =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stremio/StremioCatalogPageScreen.qml");
  const QString addonsQml =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stremio/StremioAddonsScreen.qml");
  const QString detailQml =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stremio/StremioDetailScreen.qml");
  // Declared outside the loop, so the poster file exists for both layouts and is deleted when the
  // function returns.
  QTemporaryDir posters;
  const std::string poster = shotDetailPoster(posters);
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? "tv-" : "";
    // A new container for each layout, so no provider state from the desktop pass reaches the TV
    // pass. It is declared before the models that point at it and is therefore destroyed after
    // them.
    state::ProviderContainer container(
        {stremioCatalogPageProvider.overrideWith(shotCataloguePages),
         stremioAllAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{
             shotAddon("cinemeta", "Cinemeta Picks", {"movie", "series"}, true),
             shotAddon("anime", "Anime Shelf", {"series"}, true),
             shotAddon("live", "Open Channels", {"tv", "live"}, false)}),
         shotDetailMeta(poster), shotDetailStreams(),
         downloadProvider.overrideWith([] { return std::make_shared<ShotDetailDownloads>(); })});
    CatalogueServices services;
    services.container = &container;
    // The layout is passed to the models here and also set through PlatformUtils above; the two
    // have to agree.
    services.tv = tv;
    // Opens the catalogue "top" of the sample add-on whose list entry is built with the short id
    // "anime" above.
    StremioCatalogPageModel page(services,
                                 {"org.shots.anime", std::nullopt, "series", "top", "Top series"});
    page.start();
    // Keeps copied text in memory, so the add-ons screen has a clipboard without involving the one
    // of the desktop.
    MemoryClipboard clipboard;
    StremioAddonsScreenServices addonServices;
    addonServices.container = &container;
    addonServices.clipboard = &clipboard;
    StremioAddonsScreenModel addons(addonServices);
    addons.start();
    StremioDetailServices detailServices;
    detailServices.container = &container;
    detailServices.tv = tv;
    StremioDetailScreenModel detail(detailServices, "movie", "lk-film", std::nullopt);
    detail.start();
    // One settling is enough for the three models, since all of them have been started by now.
    // Shooting before it could catch pages whose providers have not answered yet.
    settleStremioShot();
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      // Three pages at each size make six images for the desktop layout and three for TV. A false
      // result is remembered while the remaining shots go on.
      ok &= shoot(pageQml, {{"model", QVariant::fromValue(&page)}}, width, height,
                  prefix + "stremio-catalog-" + size, nullptr);
      ok &= shoot(addonsQml, {{"model", QVariant::fromValue(&addons)}}, width, height,
                  prefix + "stremio-addons-" + size, nullptr);
      ok &= shoot(detailQml, {{"model", QVariant::fromValue(&detail)}}, width, height,
                  prefix + "stremio-detail-" + size, nullptr);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
