// A download in the real application over the stand-in backend and a
// stand-in panel whose films play: a film's page, "Download" in its
// more-actions sheet, the finished row on the downloads page reached from
// the data settings, and the film played from that row with the panel
// stopped, by the keyboard (Enter on the row) and by the mouse (its play
// mark): the player draws frames of the file on the device.
#include <gtest/gtest.h>

#include "providers/download_cells.h"
#include "support/app_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class DownloadWalk : public test::AppWalk {
 protected:
  DownloadWalk() : AppWalk(test::smallDemoPanel()) {}

  std::optional<DownloadItem> download(const std::string& channelId) {
    for (const DownloadItem& item : content()->container().read(downloadProvider))
      if (item.channelId == channelId) return item;
    return std::nullopt;
  }
  // The downloads page from the data settings, by the mouse.
  void openDownloadsFromSettings() {
    content()->router()->push("/settings");
    ASSERT_TRUE(at("/settings"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("settingsCategory-storage") != nullptr; }));
    click(visible("settingsCategory-storage"));
    ASSERT_TRUE(at("/settings/data"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("downloadsRow") != nullptr; }));
    click(visible("downloadsRow"));
    ASSERT_TRUE(at("/downloads"));
  }
};

TEST_F(DownloadWalk, AFilmDownloadedPlaysFromItsRowWithThePanelStopped) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("DownloadWalk.AFilmDownloadedPlaysFromItsRowWithThePanelStopped",
                           "1280x800x24"))
    return;
  launch();
  signUpAndOnboard("downloader@example.com", panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(uncovered());
  const std::optional<LocalChannel> film =
      firstLocal([](const LocalChannel& row) { return row.type == "movie"; });
  ASSERT_TRUE(film);

  // The film's page: "Download" in the more-actions sheet.
  const QString link = QString::fromStdString("/channel/" + film->id);
  content()->router()->push(link);
  ASSERT_TRUE(at(link));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* more = visible("detailMoreButton");
        return more && more->isEnabled();
      },
      20s));
  ASSERT_TRUE(tabTo("detailMoreButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return visible("detailAction_download") != nullptr; }));
  const size_t filmRequests = panel.requestCount("movie");
  click(visible("detailAction_download"));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto item = download(film->id);
        return item && item->status == DownloadStatus::completed;
      },
      30s))
      << "the download finishes";
  const DownloadItem done = *download(film->id);
  EXPECT_GT(panel.requestCount("movie"), filmRequests) << "the file came from the panel";
  ASSERT_TRUE(std::filesystem::exists(done.localPath));
  EXPECT_GT(std::filesystem::file_size(done.localPath), 0u);
  if (visible("detailMoreActions")) tap(Qt::Key_Escape);

  // The panel goes away; the downloads page lists the film as available
  // offline, and a click on its row's play mark plays the file.
  panel.server().stop();
  openDownloadsFromSettings();
  if (HasFatalFailure()) return;
  const QString row = QString::fromStdString("download-" + film->id);
  ASSERT_TRUE(processEventsUntil([&] { return visible(row) != nullptr; }));
  EXPECT_TRUE(visible("downloadsStorageUsed"));
  QQuickItem* mark = visibleUnder(visible(row), "downloadPlayMark");
  ASSERT_TRUE(mark);
  click(mark);
  ASSERT_TRUE(at("/player"));
  EXPECT_TRUE(framesDrawnOf(done.localPath));
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(at("/downloads", 10s));

  // The keyboard: the row holds the page's focus, Enter plays it again.
  ASSERT_TRUE(focusOn(row));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  EXPECT_TRUE(framesDrawnOf(done.localPath));
  closePlayer();
}

}  // namespace
}  // namespace ombrix
