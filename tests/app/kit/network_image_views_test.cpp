// Views that show network images, over a real image server: the placeholder
// until the picture is ready, the error placeholder when it fails, and
// frames that keep coming while the server stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/round_network_image.h"
#include "backend/routes.h"
#include "fixtures/test_http_server.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/images/network_image_provider.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::Reply;

ImageCacheOptions cacheIn(const test::TempDir& dir) {
  ImageCacheOptions options;
  options.directory = dir / "ombrixImageCache";
  return options;
}

// The image cache's disk and memory layers and the loader over them, in a
// folder of the test's own.
struct ImagePipeline {
  test::TempDir dir;
  ImageCacheManager cache{cacheIn(dir)};
  DecodedImageCache memory;
  NetworkImageLoader loader{{&cache, &memory, 6}};
};

constexpr auto kHeaders = R"(
import QtQuick
import Ombrix.Kit
Column {
    property string stalled
    property string ready
    property string missing
    OmbrixActionHeader { objectName: "stalled"; width: 320; title: "Stalled"; imageSource: parent.stalled }
    OmbrixActionHeader { objectName: "ready"; width: 320; title: "Ready"; imageSource: parent.ready }
    OmbrixActionHeader { objectName: "missing"; width: 320; title: "Missing"; imageSource: parent.missing }
}
)";

TEST(NetworkImageViews, PlaceholdersWhileLoadingAndOnErrorAndAStalledServerHoldsUpNoFrame) {
  test::TestHttpServer server;
  server.on("GET", "/stalled.jpg", Reply::hanging())
      .on("GET", "/ready.jpg",
          Reply::bytes(test::BodySource::text(standin::generatedArtworkJpeg("p", 500, 750)),
                       "image/jpeg"))
      .on("GET", "/missing.jpg", Reply::withStatus(404));
  ImagePipeline images;
  NetworkImageLoader& loader = images.loader;
  test::QmlEngine engine;
  installNetworkImages(engine, loader);
  test::QuickScene scene(engine, kHeaders, QUrl(QStringLiteral("file:///headers.qml")), 400, 400,
                         {{"stalled", QString::fromStdString(server.url("/stalled.jpg"))},
                          {"ready", QString::fromStdString(server.url("/ready.jpg"))},
                          {"missing", QString::fromStdString(server.url("/missing.jpg"))}});
  ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
  auto picture = [&scene](const char* header) {
    return test::QuickScene::findUnder(scene.find(QString::fromLatin1(header)),
                                       QStringLiteral("actionHeaderImage"));
  };
  auto placeholder = [&scene](const char* header) {
    return test::QuickScene::findUnder(scene.find(QString::fromLatin1(header)),
                                       QStringLiteral("actionHeaderPlaceholder"));
  };
  auto status = [&](const char* header) { return picture(header)->property("status").toInt(); };
  constexpr int kReady = 1, kLoading = 2, kError = 3;  // Image.Status

  ASSERT_TRUE(test::processEventsUntil(
      [&] { return status("ready") == kReady && status("missing") == kError; }));
  EXPECT_TRUE(picture("ready")->isVisible());
  EXPECT_FALSE(placeholder("ready")->isVisible());
  EXPECT_FALSE(picture("missing")->isVisible());
  EXPECT_TRUE(placeholder("missing")->isVisible());

  // The stalled request is at the server; frames go on meanwhile, with the
  // placeholder in place of the picture.
  ASSERT_TRUE(test::processEventsUntil([&] { return !server.requests("/stalled.jpg").empty(); }));
  int frames = 0;
  const QMetaObject::Connection counting =
      QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
  for (int i = 0; i < 5; ++i) scene.frame();
  QObject::disconnect(counting);
  EXPECT_GE(frames, 5);
  EXPECT_EQ(status("stalled"), kLoading);
  EXPECT_TRUE(placeholder("stalled")->isVisible());
  const QImage shot = scene.window().grabWindow();
  EXPECT_FALSE(shot.isNull());
  server.stop();
}

// A person's photo: the picture is cut to a circle (the corners stay
// clear), a failure reads as Error, and a new address drops the old picture.
TEST(NetworkImageViews, ARoundPictureIsCutToACircleAndFailsOrChangesCleanly) {
  test::TestHttpServer server;
  server
      .on("GET", "/face.jpg",
          Reply::bytes(test::BodySource::text(standin::generatedArtworkJpeg("face", 300, 450)),
                       "image/jpeg"))
      .on("GET", "/gone.jpg", Reply::withStatus(404));
  ImagePipeline images;
  NetworkImageLoader& loader = images.loader;
  using Status = RoundNetworkImage::Status;

  RoundNetworkImage photo;
  photo.setLoader(&loader);
  photo.setSize(QSizeF(72, 72));
  auto& status = static_cast<QQmlParserStatus&>(photo);  // as QML would make it
  status.classBegin();
  status.componentComplete();
  EXPECT_EQ(photo.status(), Status::Null);
  photo.setAddress(QString::fromStdString(server.url("/face.jpg")));
  EXPECT_EQ(photo.status(), Status::Loading);
  ASSERT_TRUE(test::processEventsUntil([&] { return photo.status() == Status::Ready; }));
  EXPECT_EQ(server.requests("/face.jpg").size(), 1u);

  QImage painted(72, 72, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  {
    QPainter painter(&painted);
    photo.paint(&painter);
  }
  EXPECT_EQ(qAlpha(painted.pixel(36, 36)), 255);
  EXPECT_EQ(qAlpha(painted.pixel(36, 1)), 255);  // the circle reaches the edge's middle
  for (const QPoint corner : {QPoint(1, 1), QPoint(70, 1), QPoint(1, 70), QPoint(70, 70)})
    EXPECT_EQ(qAlpha(painted.pixel(corner)), 0) << corner.x() << "," << corner.y();

  photo.setAddress(QString::fromStdString(server.url("/gone.jpg")));
  EXPECT_EQ(photo.status(), Status::Loading);
  painted.fill(Qt::transparent);
  {
    QPainter painter(&painted);
    photo.paint(&painter);  // the old picture is gone at once
  }
  EXPECT_EQ(qAlpha(painted.pixel(36, 36)), 0);
  ASSERT_TRUE(test::processEventsUntil([&] { return photo.status() == Status::Error; }));
  server.stop();
}

// A card's colour stands in under the picture: a rounded gradient from the
// fill at the top-left to the end colour at the bottom-right, corners
// clear; the picture, once there, covers it inside the same rounded clip.
TEST(NetworkImageViews, TheFillStandsInUnderARoundedPicture) {
  test::TestHttpServer server;
  server.on("GET", "/show.jpg",
            Reply::bytes(test::BodySource::text(standin::generatedArtworkJpeg("show", 320, 180)),
                         "image/jpeg"));
  ImagePipeline images;
  NetworkImageLoader& loader = images.loader;
  using Status = RoundNetworkImage::Status;

  RoundNetworkImage art;
  art.setLoader(&loader);
  art.setSize(QSizeF(160, 90));
  art.setRadius(16);
  art.setFill(QColor(200, 0, 0));
  art.setFillEnd(QColor(0, 0, 200));
  auto& status = static_cast<QQmlParserStatus&>(art);
  status.classBegin();
  status.componentComplete();
  auto paint = [&art] {
    QImage painted(160, 90, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    art.paint(&painter);
    return painted;
  };
  const QImage filled = paint();
  for (const QPoint corner : {QPoint(1, 1), QPoint(158, 1), QPoint(1, 88), QPoint(158, 88)})
    EXPECT_EQ(qAlpha(filled.pixel(corner)), 0) << corner.x() << "," << corner.y();
  const QColor start = filled.pixelColor(16, 16);
  const QColor end = filled.pixelColor(143, 73);
  EXPECT_GT(start.red(), start.blue());
  EXPECT_GT(end.blue(), end.red());

  art.setAddress(QString::fromStdString(server.url("/show.jpg")));
  ASSERT_TRUE(test::processEventsUntil([&] { return art.status() == Status::Ready; }));
  const QImage pictured = paint();
  EXPECT_NE(pictured.pixel(80, 45), filled.pixel(80, 45)) << "the picture covers the fill";
  for (const QPoint corner : {QPoint(1, 1), QPoint(158, 88)})
    EXPECT_EQ(qAlpha(pictured.pixel(corner)), 0) << corner.x() << "," << corner.y();
  server.stop();
}

// Cells that change their pictures every frame while the image server
// answers slowly, as a grid scrolled fast: Qt's image reader starts and
// drops requests all the time, some answered from memory at once, some for
// an address that cannot be read, some dropped before their download. Nothing
// crashes, and once the changes stop every cell shows its picture.
constexpr auto kChurningCells = R"(
import QtQuick
import Ombrix.Runtime
Grid {
    id: grid
    property string base
    property int round: 0
    columns: 12
    Repeater {
        model: grid.round % 5 === 2 ? 20 : 48
        Image {
            required property int index
            width: 24
            height: 24
            asynchronous: true
            cache: false
            sourceSize.width: 24
            source: grid.round % 9 === 4 && index % 5 === 0 ? ""
                : grid.round % 7 === 3 && index % 6 === 0 ? "image://network/@"
                : grid.round % 4 === 1 && index % 3 === 0 ? NetworkImages.source(grid.base + "gone/" + index)
                : NetworkImages.source(grid.base + ((index * 7 + grid.round * 13) % 150) + ".jpg")
        }
    }
}
)";

TEST(NetworkImageViews, CellsChangingTheirPicturesEveryFrameEndWithEveryPictureShown) {
  const std::string jpeg = standin::generatedArtworkJpeg("cell", 48, 48);
  std::atomic<int> served{0};
  test::TestHttpServer server;
  server.on("GET", "/art/*", [&](const test::RecordedRequest&) {
    Reply reply = Reply::bytes(test::BodySource::text(jpeg), "image/jpeg");
    reply.delay = std::chrono::milliseconds(served++ % 4 * 10);
    return reply;
  });
  server.on("GET", "/art/gone/*", Reply::withStatus(404));
  ImagePipeline images;
  NetworkImageLoader& loader = images.loader;
  const QVariantMap base{{"base", QString::fromStdString(server.url("/art/"))}};
  const QUrl url(QStringLiteral("file:///churn.qml"));
  // Views that go away while their requests are under way, each with the
  // engine and the image reader it had.
  for (int view = 0; view < 3; ++view) {
    test::QmlEngine engine;
    installNetworkImages(engine, loader);
    test::QuickScene scene(engine, kChurningCells, url, 300, 100, base);
    ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
    for (int round = 1; round <= 40; ++round) {
      scene.root()->setProperty("round", round + view * 40);
      scene.frame();
    }
  }
  test::QmlEngine engine;
  installNetworkImages(engine, loader);
  test::QuickScene scene(engine, kChurningCells, url, 300, 100, base);
  ASSERT_NE(scene.root(), nullptr) << scene.error().toStdString();
  for (int round = 1; round <= 240; ++round) {
    scene.root()->setProperty("round", round);
    scene.frame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  constexpr int kReady = 1;  // Image.Status
  const QList<QQuickItem*> cells = scene.root()->childItems();
  auto shown = [&] {
    return std::count_if(cells.begin(), cells.end(), [](QQuickItem* cell) {
      return cell->property("status").toInt() == kReady;
    });
  };
  EXPECT_TRUE(test::processEventsUntil([&] { return shown() == 48; }))
      << shown() << " of 48 cells show their picture";
  EXPECT_TRUE(test::processEventsUntil(
      [&] { return loader.activeDownloads() == 0 && loader.waitingDownloads() == 0; }));
  server.stop();
}

// Every image element of the application's views takes its source through
// NetworkImages.source: none goes back to Qt's own network loader. The poster
// card binds the source its marks made by the same function (checked with
// the marks).
TEST(NetworkImageViews, EveryImageOfTheViewsGoesThroughTheImageCache) {
  const std::regex element(R"((^|\s)(Image|AnimatedImage|BorderImage)\s*\{)");
  const std::regex source(R"(^\s*source:\s*(.*)$)");
  size_t images = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(OMBRIX_SOURCE_DIR "/src/app")) {
    if (entry.path().extension() != ".qml") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    const std::string qml = text.str();
    for (auto it = std::sregex_iterator(qml.begin(), qml.end(), element);
         it != std::sregex_iterator(); ++it) {
      ++images;
      // The element's own lines: up to its closing brace.
      size_t depth = 0, end = static_cast<size_t>(it->position() + it->length()) - 1;
      for (; end < qml.size(); ++end) {
        if (qml[end] == '{') ++depth;
        if (qml[end] == '}' && --depth == 0) break;
      }
      std::istringstream lines(qml.substr(it->position(), end - it->position()));
      for (std::string line; std::getline(lines, line);) {
        std::smatch bound;
        if (std::regex_match(line, bound, source)) {
          const bool cardSource = entry.path().filename() == "ChannelCard.qml" &&
                                  bound[1].str() == "card.artworkSource";
          EXPECT_TRUE(cardSource ||
                      bound[1].str().find("NetworkImages.source(") != std::string::npos)
              << entry.path().filename() << ": " << line;
        }
      }
    }
  }
  EXPECT_GE(images, 6u);
}

}  // namespace
}  // namespace ombrix
