// Renders the root window headless, saves it as build/screenshots/main.png and
// checks the base look.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(MainWindow, ShowsTheProductNameOnTheDarkBackground) {
  // Without a display (offscreen) Qt Quick renders in software.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

  QQmlApplicationEngine engine;
  engine.load(QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/Main.qml")));
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));

  const QImage shot = window->grabWindow();
  ASSERT_FALSE(shot.isNull());
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("/main.png");
  ASSERT_TRUE(shot.save(file));
  EXPECT_GT(QFileInfo(file).size(), 0);

  const QColor background(QStringLiteral("#101014"));
  EXPECT_EQ(shot.pixelColor(4, 4).rgb(), background.rgb());
  EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() - 4).rgb(), background.rgb());
  // The product name: light pixels around the centre.
  int light = 0;
  const QPoint centre = shot.rect().center();
  for (int y = centre.y() - 40; y < centre.y() + 40; ++y)
    for (int x = centre.x() - 150; x < centre.x() + 150; ++x)
      if (shot.pixelColor(x, y).lightness() > 200) ++light;
  EXPECT_GT(light, 100);

  window->close();
}

// In a child process: the application's event loop runs only once per process.
TEST(MainWindowDeathTest, ClosingTheWindowEndsTheApplication) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
          QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQmlApplicationEngine engine;
        engine.load(QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/Main.qml")));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window) std::exit(1);
        // Close as the user would once the first frame is on screen.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, &QWindow::close,
                         Qt::QueuedConnection);
        std::exit(QGuiApplication::exec() == 0 ? 5 : 2);
      },
      ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace ombrix
