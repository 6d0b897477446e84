// libmpv draws a test pattern into the QML video item through its OpenGL
// render API. Needs a display with OpenGL: without one (offscreen), the test
// runs itself again under Xvfb.
#include <set>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "app/qml_modules.h"
#include "core/player/mpv_player.h"
#include "core/player/mpv_video_item.h"
#include "support/qml_engine.h"
#include "support/test_media.h"
#include "support/test_support.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Has to equal the suite and test name below, since it tells the handover which test to run again.
constexpr const char* kTestName = "MpvVideoItem.ShowsATestPatternPlaying";

TEST(MpvVideoItem, ShowsATestPatternPlaying) {
  // On true there is nothing left to do in this process, so it returns before any window is made.
  if (test::handOverToXvfb(kTestName)) return;

  ombrix::registerQmlModules();
  // Qt wants the graphics API chosen before the first window exists, and the item can draw only
  // through OpenGL.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  test::QmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import QtQuick.Window
      import Ombrix.Domain
      Window {
        width: 320; height: 240; visible: true; color: "black"
        MpvVideoItem { objectName: "video"; anchors.fill: parent }
      })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  auto* video = root->findChild<MpvVideoItem*>("video");
  ASSERT_TRUE(window && video);
  // Qt Quick does not draw a window that is not exposed, so waiting for frames would be pointless
  // before this.
  ASSERT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));

  auto player = createPlayer({.videoOutput = true, .audioOutput = false, .logLevel = "warn"});
  // The item gets a plain pointer, while ownership stays with `player`.
  video->setPlayer(player.get());
  const auto clip = test::TestMedia::instance().longTransportStream();
  test::await(player->openLocalFile(clip.string()));
  // More than ten frames shows that playback runs, not just that a first picture appeared.
  ASSERT_TRUE(test::processEventsUntil([&] { return video->framesRendered() > 10; }, 20s))
      << "frames: " << video->framesRendered();

  const QImage shot = window->grabWindow();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/video_item.png"));
  // Every fourth pixel in both directions is enough: a 320x240 picture gives 80 x 60 = 4800
  // samples. A window left black would yield a single colour.
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 20u) << "a test pattern, not a flat picture";

  // The core outlives the player's dispose while the item still draws.
  test::await(player->dispose());
  // `player` was declared after `root` and would be destroyed first, so the window and its item
  // are released here by hand.
  root.reset();
}

}  // namespace
}  // namespace ombrix
