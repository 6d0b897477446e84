#include <gtest/gtest.h>

#include <fstream>

#include <QQmlEngine>

#include "app/downloads/download_banner_model.h"
#include "app/downloads/downloads_screen_model.h"
#include "base/async/clock.h"
#include "fixtures/test_http_server.h"
#include "providers/download_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// The list as given, without the manifest.
class HeldDownloads : public DownloadNotifier {
 public:
  explicit HeldDownloads(std::vector<DownloadItem> items) : items_(std::move(items)) {}
  std::vector<DownloadItem> build(state::Ref&) override { return items_; }

 private:
  std::vector<DownloadItem> items_;
};

DownloadItem listed(const char* id, DownloadStatus status, int64_t received = 0,
                    int64_t total = 0) {
  return DownloadItem{.channelId = id,
                      .title = std::string("Title ") + id,
                      .type = "movie",
                      .localPath = std::string("/nowhere/") + id + ".mp4",
                      .totalBytes = total,
                      .downloadedBytes = received,
                      .status = status};
}

class DownloadsViews : public ::testing::Test {
 protected:
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void make(std::vector<DownloadItem> items) {
    std::vector<state::ProviderOverride> o;
    o.push_back(
        downloadProvider.overrideWith([items] { return std::make_shared<HeldDownloads>(items); }));
    o.push_back(stremioAddonsProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
          StremioAddonEntry addon;
          addon.id = "inst-1";
          addon.isEnabled = true;
          addon.manifest.types = {"movie"};
          addon.manifest.resources = {"stream"};
          co_return std::vector<StremioAddonEntry>{addon};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
  }
  void TearDown() override {
    scene.reset();
    screen.reset();
    banner.reset();
    if (container) await(container->dispose());
    server.stop();
    TokenStorage::resetForTesting();
  }
  std::vector<DownloadItem> items() { return container->read(downloadProvider); }
  DownloadsScreenModel& openScreen() {
    DownloadsScreenServices s;
    s.container = container.get();
    s.play = [this](PlaybackRequest r) { played.push_back(std::move(r)); };
    s.toast = [this](const QString& m, const QString&, Millis) { toasts << m; };
    screen = std::make_unique<DownloadsScreenModel>(std::move(s));
    screen->start();
    return *screen;
  }
  // The screen's QML over the opened model, settled.
  void showScreen() {
    scene = std::make_unique<test::QuickScene>(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Ombrix/Downloads/DownloadsScreen.qml")), 1280, 800,
        QVariantMap{{"model", QVariant::fromValue(screen.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  DownloadBannerModel& openBanner() {
    banner = std::make_unique<DownloadBannerModel>(container.get(), [this] { ++opened; });
    banner->start();
    return *banner;
  }

  FakeClock clock;
  test::TestHttpServer server;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<DownloadsScreenModel> screen;
  std::unique_ptr<DownloadBannerModel> banner;
  std::unique_ptr<test::QuickScene> scene;
  QQmlEngine engine;
  std::vector<PlaybackRequest> played;
  QStringList toasts;
  int opened = 0;
};

TEST_F(DownloadsViews, RowsFollowTheListWithTheirStatusLines) {
  make({listed("w", DownloadStatus::pending), listed("d", DownloadStatus::downloading, 0, 0),
        listed("r", DownloadStatus::downloading, 1536, 1048576),
        listed("c", DownloadStatus::completed, 1073741824, 1073741824),
        listed("f", DownloadStatus::failed)});
  DownloadsScreenModel& m = openScreen();
  QStringList lines;
  for (int i = 0; i < m.rows()->rowCount(); ++i) {
    lines << m.rows()->data(m.rows()->index(i), DownloadRowsModel::statusLine).toString();
  }
  EXPECT_EQ(lines, (QStringList{"Waiting", "Downloading...", "1.5 KB / 1.0 MB",
                                "1.00 GB - Available offline", "Download interrupted"}));
  EXPECT_TRUE(m.hasCompleted());

  // Only completed rows play, with the local file.
  m.activate("f");
  EXPECT_TRUE(played.empty());
  m.activate("c");
  ASSERT_EQ(played.size(), 1U);
  EXPECT_EQ(played[0].streamUrl(), "/nowhere/c.mp4");
  EXPECT_EQ(played[0].text("playbackContentType"), "movie");
}

TEST_F(DownloadsViews, AddonEpisodesPlayWithTheirSeasonAndNumber) {
  struct Case {
    const char* id;
    std::optional<int64_t> season, episode;
    bool episodeId;
  };
  const Case cases[] = {{"stremio:ep:abc:2:5", 2, 5, true},
                        {"stremio:ep:tt1:x:5", std::nullopt, 5, true},
                        {"stremio:ep:tt1:1:2:3", std::nullopt, std::nullopt, false}};
  for (const Case& c : cases) {
    DownloadItem item = listed(c.id, DownloadStatus::completed);
    item.stremioAddonId = "inst-1";
    const PlaybackRequest r = downloadPlaybackRequest(item);
    EXPECT_EQ(r.integer("episodeSeason"), c.season) << c.id;
    EXPECT_EQ(r.integer("episodeNumber"), c.episode) << c.id;
    EXPECT_EQ(r.contains("episodeId"), c.episodeId) << c.id;
  }
}

TEST_F(DownloadsViews, TheBannerShowsTheFirstActiveDownload) {
  make({listed("done", DownloadStatus::completed),
        listed("a", DownloadStatus::downloading, 1234, 10000), listed("b", DownloadStatus::pending),
        listed("c", DownloadStatus::pending)});
  DownloadBannerModel& b = openBanner();
  EXPECT_TRUE(b.shown());
  EXPECT_EQ(b.title(), "Title a");
  EXPECT_EQ(b.percent(), "12%");
  EXPECT_EQ(b.more(), "+2");
  EXPECT_EQ(b.statusLine(), "Downloading... 1.2 KB / 9.8 KB");
  b.tap();
  EXPECT_EQ(opened, 1);

  // Shrunk, then the shown download ends: the next one expands it again.
  b.minimize();
  EXPECT_TRUE(b.minimized());
  b.tap();
  EXPECT_FALSE(b.minimized());
  EXPECT_EQ(opened, 1);
  b.minimize();
  container->read(downloadProvider.notifier()).deleteDownload("a");
  EXPECT_EQ(b.title(), "Title b");
  EXPECT_EQ(b.percent(), "");
  EXPECT_EQ(b.statusLine(), "Waiting");
  EXPECT_TRUE(test::processEventsUntil([&] { return !b.minimized(); }));
  b.cancel();
  EXPECT_EQ(b.title(), "Title c");
  EXPECT_EQ(b.more(), "");
  b.cancel();
  EXPECT_FALSE(b.shown());
}

// A completed row plays from a click on it, a click on its play mark, and
// Enter: the row holds the page's focus when it opens.
TEST_F(DownloadsViews, ACompletedRowPlaysByClickOnItsMarkOrByEnter) {
  make({listed("c", DownloadStatus::completed, 4, 4)});
  openScreen();
  ASSERT_NO_FATAL_FAILURE(showScreen());
  ASSERT_TRUE(scene->find("downloadPlayMark"));
  scene->click(scene->find("downloadPlayMark"));
  ASSERT_EQ(played.size(), 1U) << "a click on the play mark";
  scene->click(scene->find("download-c"));
  ASSERT_EQ(played.size(), 2U) << "a click on the row";
  EXPECT_EQ(scene->focusedName(), "download-c");
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(played.size(), 3U) << "Enter on the row";
  EXPECT_EQ(played.back().streamUrl(), "/nowhere/c.mp4");
}

TEST_F(DownloadsViews, TheScreenWalksByKeysRetriesAndDeletesWithConfirmation) {
  server.on("GET", "/hang.mp4", test::Reply::hanging());
  test::TempDir dir;
  const std::filesystem::path file = dir / "done.mp4";
  std::ofstream(file) << "film";
  DownloadItem failed = listed("a", DownloadStatus::failed);
  failed.stremioAddonId = "inst-1";
  failed.streamUrl = server.url("/hang.mp4");
  failed.localPath = (dir / "a.mp4").string();
  DownloadItem done = listed("b", DownloadStatus::completed, 4, 4);
  done.localPath = file.string();
  make({failed, done});
  openScreen();
  ASSERT_NO_FATAL_FAILURE(showScreen());
  EXPECT_TRUE(scene->find("downloadsClearAll")->isVisible());

  const auto tabTo = [&](const QString& name) {
    for (int i = 0; i < 12 && scene->focusedName() != name; ++i) scene->tap(Qt::Key_Tab);
    return scene->focusedName() == name;
  };
  // The failed row's retry button puts it back in the queue.
  ASSERT_TRUE(tabTo("download-a"));
  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "downloadRetry");
  scene->tap(Qt::Key_Space);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return items()[0].status != DownloadStatus::failed; }));

  // Swiping the completed row asks first; "Cancel" keeps it.
  QQuickItem* row = scene->find("download-b");
  ASSERT_TRUE(row);
  const QPointF from = row->mapToScene(QPointF(row->width() * 0.8, row->height() / 2));
  scene->drag(from, from - QPointF(row->width() * 0.6, 0));
  scene->settle();
  ASSERT_TRUE(scene->find("deleteDownloadCancel"));
  scene->click(scene->find("deleteDownloadCancel"));
  EXPECT_EQ(items().size(), 2U);

  // Delete on the focused row, then the dialog's "Delete".
  ASSERT_TRUE(tabTo("download-b"));
  scene->tap(Qt::Key_Delete);
  scene->settle();
  ASSERT_TRUE(tabTo("deleteDownloadConfirm"));
  scene->tap(Qt::Key_Space);
  scene->settle();
  ASSERT_EQ(items().size(), 1U);
  EXPECT_EQ(items()[0].channelId, "a");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(scene->find("downloadsClearAll")->isVisible());
}

}  // namespace
}  // namespace ombrix
