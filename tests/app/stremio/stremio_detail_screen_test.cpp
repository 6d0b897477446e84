// The add-on detail page over the local add-on "detail" (its metadata and
// streams), the page's rules driven headless, and its real scene walked by
// keys: the back button first, inert chips never focused, a chip played.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/stremio/stremio_detail_screen_model.h"
#include "providers/download_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/addon_catalogue_world.h"
#include "support/quick_scene.h"

namespace ombrix::test {
namespace {

// The download list as given, without the manifest.
class DetailPageDownloads : public DownloadNotifier {
 public:
  explicit DetailPageDownloads(std::vector<DownloadItem> items) : items_(std::move(items)) {}
  // Hands out a copy of the starting list, so a rebuild of the provider would bring back items
  // removed since.
  std::vector<DownloadItem> build(state::Ref&) override { return items_; }

 private:
  std::vector<DownloadItem> items_;
};

// What the page passed to startDownload, kept for comparison; no transfer takes place.
struct StartedDownload {
  std::string channelId;
  std::string url;
  std::string title;
  std::string type;
};

// Drives the page through callbacks that only record, so a test reads launched, pushed and started
// instead of watching playback, navigation or downloads happen.
class StremioDetailPage : public ::testing::Test {
 protected:
  // The list is captured by value because the factory runs after this call has returned. A test
  // that opens twice has to dispose of the old container itself, since the assignment below just
  // replaces it.
  void open(std::vector<DownloadItem> downloads = {}) {
    auto o = world.overrides({world.entry("detail")});
    o.push_back(downloadProvider.overrideWith(
        [downloads] { return std::make_shared<DetailPageDownloads>(downloads); }));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
  }
  void SetUp() override {
    // TokenStorage is process-wide state, so it is cleared before being configured with in-memory
    // stores and cleared again in TearDown; otherwise one test's storage would reach the next.
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // Teardown runs from the outside in: the scene holds a pointer to the page, and the page holds
  // one to the container.
  void TearDown() override {
    scene.reset();
    page.reset();
    if (container) await(container->dispose());
    TokenStorage::resetForTesting();
  }
  // Builds and starts a page, then waits for it. Each call destroys the previous page, so earlier
  // references end here, while the recorded launches, routes and downloads carry over.
  StremioDetailScreenModel& show(const std::string& type, const std::string& id,
                                 std::optional<std::string> addon = std::nullopt) {
    StremioDetailServices s;
    s.container = container.get();
    s.launch = [this](Channel title, PlaybackRequest request) {
      launched.emplace_back(std::move(title), std::move(request));
    };
    s.push = [this](const std::string& route) { pushed.push_back(route); };
    // The unnamed string argument is not recorded. The task completes with true, which tells the
    // page that the download started.
    s.startDownload = [this](std::string channelId, StremioStreamEntry entry, std::string,
                             std::string title, std::string type) -> QCoro::Task<bool> {
      started.push_back(
          {std::move(channelId), entry.stream.url, std::move(title), std::move(type)});
      co_return true;
    };
    page = std::make_unique<StremioDetailScreenModel>(std::move(s), type, id, std::move(addon));
    page->start();
    // Metadata and streams have separate states and may finish in either order, so both must leave
    // loading before a test reads the page.
    EXPECT_TRUE(processEventsUntil([&] {
      return page->metaState() != StremioDetailScreenModel::MetaState::loading &&
             page->streamsState() != StremioDetailScreenModel::StreamsState::loading;
    }));
    return *page;
  }
  // Reads the kinds through the model's role, the way a view would, so the row order is checked
  // along with the values.
  std::vector<int> chipKinds() const {
    std::vector<int> out;
    StremioDetailStreamsModel* m = page->streams();
    for (int i = 0; i < m->count(); ++i)
      out.push_back(m->data(m->index(i), StremioDetailStreamsModel::kind).toInt());
    return out;
  }

  AddonCatalogueWorld world;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<StremioDetailScreenModel> page;
  std::vector<std::pair<Channel, PlaybackRequest>> launched;
  std::vector<std::string> pushed;
  std::vector<StartedDownload> started;
  // Declared before the scene so that it is destroyed after it; the scene's items live in this
  // engine.
  QQmlEngine engine;
  std::unique_ptr<QuickScene> scene;
};

using Meta = StremioDetailScreenModel::MetaState;
using Streams = StremioDetailScreenModel::StreamsState;
using Download = StremioDetailScreenModel::DownloadAction;
using Chip = stremio_detail_view::ChipKind;

TEST_F(StremioDetailPage, AFilmShowsItsMetaPlaysWebStreamsAndDownloadsTheFileOnes) {
  open();
  StremioDetailScreenModel& p = show("movie", "dt-film");
  ASSERT_EQ(p.metaState(), Meta::content);
  EXPECT_EQ(p.title(), "Detail Film");
  EXPECT_EQ(p.factsLine(), "2021");
  EXPECT_EQ(p.genres(), (QStringList{"Drama", "Mystery"}));
  EXPECT_EQ(p.channelId(), "stremio:dt-film");
  ASSERT_EQ(p.streamsState(), Streams::list);
  // Row order matters below: 0 is the film file, 1 the HLS playlist, 2 the debrid stream and 3 the
  // magnet address.
  EXPECT_EQ(chipKinds(), (std::vector<int>{int(Chip::playable), int(Chip::playable),
                                           int(Chip::debrid), int(Chip::unsupported)}));
  StremioDetailStreamsModel* chips = p.streams();
  // An inert debrid chip names its requirement in the place where a playable chip names its
  // add-on.
  EXPECT_EQ(chips->data(chips->index(2), StremioDetailStreamsModel::label).toString(),
            QString::fromUtf8("Film 4K \u00b7 Debrid required"));
  EXPECT_EQ(chips->data(chips->index(1), StremioDetailStreamsModel::label).toString(),
            QString::fromUtf8("Film HLS \u00b7 Test Detail"));

  // The debrid chip and the magnet address do nothing; the file plays with its hints.
  p.play(2);
  p.play(3);
  EXPECT_TRUE(launched.empty());
  p.play(0);
  ASSERT_EQ(launched.size(), 1u);
  const auto& [title, request] = launched[0];
  EXPECT_EQ(title.id, "stremio:dt-film");
  EXPECT_EQ(title.type, "movie");
  EXPECT_EQ(title.name, "Detail Film");
  // The base address comes from the running local add-on, so the expected address is put together
  // here and not written out.
  EXPECT_EQ(request.streamUrl(), world.addons.base("detail") + "/files/film.mp4");
  EXPECT_EQ(request.channelId(), "stremio:dt-film");
  // The add-on's name and the stream's file hints travel as extra values of the request, next to
  // its address and headers.
  EXPECT_EQ(request.text("stremioAddonName"), "Test Detail");
  EXPECT_EQ(request.text("stremioFilename"), "film.mp4");
  EXPECT_EQ(request.integer("stremioVideoSize"), 1024);
  EXPECT_EQ(request.streamHeaders().at("Referer"), "https://ref.example/");

  // Videos: an IMDb id, an add-on id, a bare "tt" and one without id.
  EXPECT_EQ(p.videos()->count(), 4);
  // Four rows are opened but three routes follow, since the row without an id pushes nothing. The
  // IMDb id leads to the ordinary detail page, whereas the bare "tt" has no number and stays an
  // add-on id.
  for (int row = 0; row < 4; ++row) p.openVideo(row);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/detail/imdb/movie/tt0000009",
                                              "/stremio-detail/movie/dt-extra",
                                              "/stremio-detail/movie/tt"}));

  // One stream is a file (the HLS playlist is not): the picker offers it alone.
  ASSERT_EQ(p.downloadAction(), Download::download);
  p.pressDownload();
  ASSERT_TRUE(p.sheetOpen());
  // The picker fills its list asynchronously, so its rows may be counted only once it has reached
  // the list view.
  ASSERT_TRUE(processEventsUntil(
      [&] { return p.picker()->view() == StremioStreamPickerModel::View::List; }));
  ASSERT_EQ(p.picker()->rowCount(), 1);
  p.picker()->choose(0);
  // The sheet closes as soon as a row is chosen, while the download starts later in a task; hence
  // the wait that follows.
  EXPECT_FALSE(p.sheetOpen());
  ASSERT_TRUE(processEventsUntil([&] { return started.size() == 1; }));
  EXPECT_EQ(started[0].channelId, "stremio:dt-film");
  EXPECT_EQ(started[0].url, world.addons.base("detail") + "/files/film.mp4");
  EXPECT_EQ(started[0].title, "Detail Film");
  EXPECT_EQ(started[0].type, "movie");
}

TEST_F(StremioDetailPage, SeriesOfferNoDownloadAndARunningFilmOffersCancel) {
  open();
  // Downloadable streams, but a series; no name: the id, the rating alone.
  StremioDetailScreenModel& series = show("series", "dt-show");
  EXPECT_EQ(series.streamsState(), Streams::list);
  EXPECT_EQ(series.downloadAction(), Download::none);
  EXPECT_EQ(series.title(), "dt-show");
  EXPECT_EQ(series.factsLine(), "IMDb 8.1");
  EXPECT_EQ(series.channelId(), "stremio:dt-show");

  // No add-on streams the id: the empty section, no button.
  StremioDetailScreenModel& unknown = show("movie", "dt-unknown", "org.ombrix.test.rails");
  EXPECT_EQ(unknown.metaState(), Meta::content);
  EXPECT_EQ(unknown.title(), "dt-unknown");
  EXPECT_EQ(unknown.streamsState(), Streams::empty);
  EXPECT_EQ(unknown.downloadAction(), Download::none);
  EXPECT_EQ(unknown.channelId(), "stremio:org.ombrix.test.rails:dt-unknown")
      << "opened from a rail: the rail's id";

  // The page must go before its container is disposed of, and the container before open() replaces
  // it.
  page.reset();
  await(container->dispose());
  // Two entries share one channel id with different states: pending comes first and wins, so the
  // button offers cancel and not completed.
  open({DownloadItem{
            .channelId = "stremio:dt-film", .type = "movie", .status = DownloadStatus::pending},
        DownloadItem{
            .channelId = "stremio:dt-film", .type = "movie", .status = DownloadStatus::completed}});
  StremioDetailScreenModel& running = show("movie", "dt-film");
  EXPECT_EQ(running.downloadAction(), Download::cancel) << "the first item of the title decides";
  // With a running download the press cancels at once and opens no sheet. Both entries of the
  // title leave the list.
  running.pressDownload();
  EXPECT_FALSE(running.sheetOpen());
  EXPECT_TRUE(container->read(downloadProvider).empty()) << "cancelled";
  // The same page object now offers the download again, so the action follows the provider's list
  // and is not fixed when the page loads.
  EXPECT_EQ(running.downloadAction(), Download::download);
  page.reset();
  await(container->dispose());
  open({DownloadItem{
      .channelId = "stremio:dt-film", .type = "movie", .status = DownloadStatus::completed}});
  StremioDetailScreenModel& done = show("movie", "dt-film");
  EXPECT_EQ(done.downloadAction(), Download::completed);
  // A completed title keeps its button, but pressing it opens no sheet.
  done.pressDownload();
  EXPECT_FALSE(done.sheetOpen());
  // The list was not cleared between the pages, so this covers every press in the test.
  EXPECT_TRUE(started.empty());
}

TEST_F(StremioDetailPage, KeysStartAtBackSkipInertChipsAndPlayAChip) {
  open();
  show("movie", "dt-film");
  // The scene loads the real QML file with the page as its model, so the page must outlive it;
  // TearDown resets the scene first.
  scene = std::make_unique<QuickScene>(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Ombrix/Stremio/StremioDetailScreen.qml")), 1280, 800,
      QVariantMap{{"model", QVariant::fromValue(page.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "stremioDetailBack");

  // Tab walks every control once: the two playable chips, the download
  // button and the three videos that lead somewhere; never an inert chip.
  QStringList walked;
  // Six presses match the six expected stops: two chips, one button and three rows. An inert chip
  // in the chain would shift every later name.
  for (int i = 0; i < 6; ++i) {
    scene->tap(Qt::Key_Tab);
    walked << scene->focusedName();
  }
  EXPECT_EQ(walked,
            (QStringList{"stremioStreamChip-0", "stremioStreamChip-1", "stremioDetailDownload",
                         "stremioVideoRow-0", "stremioVideoRow-1", "stremioVideoRow-2"}));
  for (const char* inert : {"stremioStreamChip-2", "stremioStreamChip-3"}) {
    QQuickItem* chip = scene->find(inert);
    ASSERT_TRUE(chip) << inert;
    // Forcing focus goes past the Tab order and shows that the chip itself refuses it, not merely
    // that Tab skips it.
    chip->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_FALSE(chip->hasActiveFocus()) << inert;
  }

  // Chip 1 is the HLS stream, which can be played although the download picker leaves it out.
  scene->find("stremioStreamChip-1")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].second.streamUrl(), world.addons.base("detail") + "/files/film.m3u8");
  // Row 1 carries the add-on id, so Return must push the add-on detail route, the same one that
  // openVideo(1) gives.
  scene->find("stremioVideoRow-1")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/stremio-detail/movie/dt-extra"}));
}

}  // namespace
}  // namespace ombrix::test
