// The loading skeletons and the waiting card in real QML scenes.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>

#include "app/kit/kit_style.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using test::QuickScene;

// The shimmer bands that run under `item`.
int runningBands(QQuickItem* item) {
  // `item` itself is tested before its children, so a view that is its own band is counted too.
  // isVisible() is the effective state: a band inside a hidden parent does not count, and the
  // animation behind the band is not looked at.
  int count = 0;
  if (item->objectName() == QLatin1String("skeletonShimmerBand") && item->isVisible()) ++count;
  for (QQuickItem* child : item->childItems()) count += runningBands(child);
  return count;
}

// The same walk for any object name. A named item under a hidden ancestor adds nothing.
int visibleNamed(QQuickItem* item, const QString& name) {
  int count = 0;
  if (item->objectName() == name && item->isVisible()) ++count;
  for (QQuickItem* child : item->childItems()) count += visibleNamed(child, name);
  return count;
}

class SkeletonScenes : public ::testing::Test {
 protected:
  void TearDown() override {
    // KitStyle is one instance shared by all tests, and the reduced motion test ends with the
    // setting on. Without this reset a later test would inherit it.
    KitStyle::instance().setReducedMotion(false);
    KitStyle::instance().setWindowShown(true);
  }

  // `type` is wrapped in a plain Item, so root() is the wrapper and the view itself is found as
  // "skeleton". `properties` is pasted in as QML source, for example "cardStyle: 2".
  std::unique_ptr<QuickScene> show(const QString& type, const QString& properties = {}) {
    const QByteArray qml = "import QtQuick\nimport Ombrix.Kit\nItem { " + type.toUtf8() +
                           " { objectName: \"skeleton\"; anchors.fill: parent; " +
                           properties.toUtf8() + " } }\n";
    auto scene = std::make_unique<QuickScene>(
        engine, qml, QUrl::fromLocalFile(OMBRIX_SOURCE_DIR "/tests/app/kit/Skeleton.qml"), 1280,
        800);
    // An ASSERT cannot be used in a function that returns a value. The scene is returned even when
    // loading failed, so each caller checks root() before using it.
    EXPECT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    return scene;
  }

  QQmlEngine engine;
};

TEST_F(SkeletonScenes, EveryGroupRunsOneBandAndNoneUnderReducedMotion) {
  const std::pair<QString, QString> views[] = {{"SkeletonContentRow", ""},
                                               {"SkeletonContinueWatchingRow", ""},
                                               {"SkeletonCategoryRow", "shimmer: true"},
                                               {"SkeletonCatalogueList", ""},
                                               {"SkeletonListScreen", ""},
                                               {"SkeletonGridScreen", ""},
                                               {"SkeletonDetailScreen", ""},
                                               {"EpgProgramSkeleton", ""}};
  for (const auto& [view, properties] : views) {
    // The previous pass left reduced motion on, so it has to be off before the next view is
    // created.
    KitStyle::instance().setReducedMotion(false);
    auto scene = show(view, properties);
    if (!scene->root()) continue;
    // Exactly one: a screen whose rows each ran a band of their own would count more.
    EXPECT_EQ(runningBands(scene->root()), 1) << view.toStdString();
    // The setting changes while the view is alive, so the band must react to it and not just read
    // it at creation.
    KitStyle::instance().setReducedMotion(true);
    scene->settle();
    EXPECT_EQ(runningBands(scene->root()), 0) << view.toStdString();
  }
}

// A waiting view's loop runs only while it shows: a page that hides it (or
// covers it, or a window that is minimised) draws no frame for it.
TEST_F(SkeletonScenes, EndlessAnimationsRunOnlyWhileTheirViewShows) {
  const std::pair<QString, QString> views[] = {{"SkeletonCatalogueList", ""},
                                               {"InitialSyncWaitingState", ""},
                                               {"LoadingState", "title: \"Loading\""},
                                               {"OmbrixCircularProgress", ""},
                                               {"OmbrixLinearProgress", ""}};
  for (const auto& [view, properties] : views) {
    SCOPED_TRACE(view.toStdString());
    auto scene = show(view, properties);
    if (!scene->root()) continue;
    // The wrapper is hidden, not the view, so the view has to follow the visibility of its
    // ancestors.
    QQuickItem* holder = scene->root();
    EXPECT_GT(test::runningEndlessAnimations(holder), 0);
    holder->setVisible(false);
    scene->settle();
    EXPECT_EQ(test::runningEndlessAnimations(holder), 0) << "hidden";
    holder->setVisible(true);
    scene->settle();
    // The loop must start again, otherwise the zero expected below for the minimised window would
    // prove nothing.
    EXPECT_GT(test::runningEndlessAnimations(holder), 0);
    KitStyle::instance().setWindowShown(false);
    scene->settle();
    EXPECT_EQ(test::runningEndlessAnimations(holder), 0) << "window minimised";
    // Needed for the next view in the list, whose first check expects a running loop.
    KitStyle::instance().setWindowShown(true);
  }
}

TEST_F(SkeletonScenes, ContentRowOfTheLargeStyleDrawsNoTextBars) {
  auto large = show("SkeletonContentRow", "cardStyle: 2");
  ASSERT_TRUE(large->root());
  EXPECT_EQ(visibleNamed(large->root(), "skeletonTextBar"), 0);
  // The default style is the control: its five bars show that the name matches, so the zero above
  // is not just a failed lookup.
  auto plain = show("SkeletonContentRow");
  ASSERT_TRUE(plain->root());
  EXPECT_EQ(visibleNamed(plain->root(), "skeletonTextBar"), 5);
}

TEST_F(SkeletonScenes, WaitingCardWithoutFlagsShowsTheLoadingMessageAndNoPill) {
  auto scene = show("InitialSyncWaitingState");
  ASSERT_TRUE(scene->root());
  QQuickItem* message = scene->find("initialSyncWaitingMessage");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->property("text").toString(), QStringLiteral("Chargement de votre catalogue…"));
  EXPECT_EQ(visibleNamed(scene->root(), "waitingStatusPill"), 0);
  // The flags belong to the view. Set on root(), they would only become dynamic properties of the
  // wrapper and no pill would appear.
  scene->find("skeleton")->setProperty("contentSyncing", true);
  scene->find("skeleton")->setProperty("tmdbSyncing", true);
  scene->settle();
  EXPECT_EQ(visibleNamed(scene->root(), "waitingStatusPill"), 2);
}

}  // namespace
}  // namespace ombrix
