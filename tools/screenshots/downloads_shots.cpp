/*
 * Takes eight pictures of the downloads screen and the download banner from a fixed list of
 * downloads. ShotDownloads stands in for the notifier behind downloadProvider, so both models read
 * the same items from one container. The outer loop runs first with an empty list and then with
 * shotItems, and the banner is shot only in the second run.
 */
#include "downloads_shots.h"

#include <QCoreApplication>

#include "app/downloads/download_banner_model.h"
#include "app/downloads/downloads_screen_model.h"
#include "providers/download_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// A list held as given (no manifest, no transfers).
class ShotDownloads : public DownloadNotifier {
 public:
  explicit ShotDownloads(std::vector<DownloadItem> items) : items_(std::move(items)) {}
  // Returns a copy and keeps the original, so a rebuild of the provider yields the same list
  // again.
  std::vector<DownloadItem> build(state::Ref&) override { return items_; }

 private:
  std::vector<DownloadItem> items_;
};

// The running download has 700 of 1400 MiB at 1.5 MiB per second: half done, with a little under
// eight minutes to go. The two pending ones have a total of 0, so a share of the total cannot be
// worked out for them. The failed one stopped at 10 of 700 MiB.
std::vector<DownloadItem> shotItems() {
  const auto item = [](const char* id, const char* title, DownloadStatus status, int64_t received,
                       int64_t total, double rate) {
    return DownloadItem{.channelId = id,
                        .title = title,
                        .type = "movie",
                        .localPath = std::string("/nowhere/") + id + ".mp4",
                        .totalBytes = total,
                        .downloadedBytes = received,
                        .bytesPerSecond = rate,
                        .status = status};
  };
  return {item("603", "The Long Night", DownloadStatus::downloading, 734'003'200, 1'468'006'400,
               1'572'864),
          item("1399", "Harbour Lights · S1 E3", DownloadStatus::pending, 0, 0, 0),
          item("27205", "Northern Line", DownloadStatus::pending, 0, 0, 0),
          item("550", "Quiet Rooms", DownloadStatus::completed, 912'261'120, 912'261'120, 0),
          item("66732", "Second Summer", DownloadStatus::failed, 10'485'760, 734'003'200, 0)};
}

void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

bool shootDownloadViews(const ShootFile& shoot) {
  const QString screenPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/downloads/DownloadsScreen.qml");
  const QString bannerPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/DownloadBannerShot.qml");
  bool ok = true;
  for (const bool empty : {true, false}) {
    const std::vector<DownloadItem> items = empty ? std::vector<DownloadItem>{} : shotItems();
    // The lambda holds its own copy of the items, and each call makes a new notifier from it. The
    // container comes before the two models because they keep pointers to it.
    state::ProviderContainer container({downloadProvider.overrideWith(
        [items] { return std::make_shared<ShotDownloads>(items); })});
    DownloadsScreenServices services;
    services.container = &container;
    DownloadsScreenModel screen(services);
    screen.start();
    DownloadBannerModel banner(&container, {});
    banner.start();
    settle();
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      ok &= shoot(screenPage, {{"model", QVariant::fromValue(&screen)}}, width, height,
                  QString("downloads-%1-%2").arg(empty ? "empty" : "mixed", size), nullptr);
      if (empty) continue;
      // The order false, then true matters: the row has to be shot before minimize() shrinks the
      // banner to its disc.
      for (const bool small : {false, true}) {
        if (small) banner.minimize();
        settle();
        ok &= shoot(bannerPage, {{"model", QVariant::fromValue(&banner)}}, width, height,
                    QString("download-banner-%1-%2").arg(small ? "disc" : "row", size), nullptr);
      }
      // Undoes the minimize, so that the next size starts with the row again.
      banner.tap();
    }
  }
  return ok;
}

}  // namespace ombrix
