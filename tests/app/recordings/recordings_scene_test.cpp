/*
 * Loads the recordings screen's QML over a RecordingsScreenModel, which works on the notifier and
 * clock of a RecordingWorld, and drives it with mouse and keyboard. Jobs go into the world's
 * recorder first; openScene() then starts the model and builds the scene around it. Toasts and
 * playback requests leave the model through callbacks into fixture lists, so playing a file only
 * adds an entry there. Other effects are read back from the recorder.
 */
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/recordings/recordings_screen_model.h"
#include "core/recordings/recorder_operations.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "support/quick_scene.h"
#include "support/recording_world.h"

namespace ombrix {
namespace {

using test::RecordingWorld;

// The recordings screen's QML over a recording world's notifier.
class RecordingsScene : public ::testing::Test {
 protected:
  // The scene goes first because its QML holds a plain pointer to the model, and the model goes
  // before the world and lifecycle it points into.
  void TearDown() override {
    scene.reset();
    screen.reset();
  }
  void openScene() {
    RecordingsScreenServices s;
    s.view.notifier = world.notifier;
    s.view.clock = &world.clock;
    s.view.toast = [this](const QString& message) { toasts << message; };
    s.currentProfileId = [] { return std::optional<std::string>("p1"); };
    s.lifecycle = &lifecycle;
    s.play = [this](PlaybackRequest r) { played.push_back(std::move(r)); };
    screen = std::make_unique<RecordingsScreenModel>(std::move(s));
    screen->start();
    // The QVariant carries the model's address without owning it, so `screen` must stay alive as
    // long as the scene.
    scene = std::make_unique<test::QuickScene>(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Ombrix/Recordings/RecordingsScreen.qml")), 1280,
        800, QVariantMap{{"model", QVariant::fromValue(screen.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  // Finds the card before the control, so a control name shared by several cards resolves to the
  // right one. Gives null when either is absent.
  QQuickItem* inCard(const QString& card, const QString& name) {
    QQuickItem* root = scene->find(card);
    return root ? test::QuickScene::findUnder(root, name) : nullptr;
  }
  // Presses nothing if the control already has focus. The check after the loop also counts focus
  // that arrives with the 30th Tab.
  bool tabTo(const QString& name) {
    for (int i = 0; i < 30 && scene->focusedName() != name; ++i) scene->tap(Qt::Key_Tab);
    return scene->focusedName() == name;
  }

  RecordingWorld world;
  AppLifecycleTracker lifecycle;
  QQmlEngine engine;
  QStringList toasts;
  std::vector<PlaybackRequest> played;
  std::unique_ptr<RecordingsScreenModel> screen;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(RecordingsScene, StopARunningRecordingThenPlayWhatWasKept) {
  auto running = world.job("live", "recording", -10, 60);
  running["path"] = "/data/recordings/live.ts";
  // 3 * 1048576 is 3145728 bytes, enough for the card to give its size in MB.
  running["bytes"] = 3 * 1048576;
  world.recorder->putJob(running);
  openScene();
  ASSERT_TRUE(inCard("recordingJob_live", "recordingStop"));
  EXPECT_TRUE(inCard("recordingJob_live", "recordingStop")->isVisible());
  EXPECT_FALSE(inCard("recordingJob_live", "recordingPlay")->isVisible());
  EXPECT_TRUE(
      inCard("recordingJob_live", "recordingSize")->property("text").toString().endsWith(" MB"));

  // The mouse asks; the confirm action of the dialog (focused) answers.
  scene->click(inCard("recordingJob_live", "recordingStop"));
  scene->settle();
  ASSERT_TRUE(scene->find("recordingConfirmAccept"));
  EXPECT_EQ(scene->find("recordingConfirmMessage")->property("text").toString(),
            "The part already recorded will be kept.");
  scene->click(scene->find("recordingConfirmAccept"));
  // The button is looked up again on each round, so no pointer from before the stop is relied on.
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    QQuickItem* play = inCard("recordingJob_live", "recordingPlay");
    return play && play->isVisible();
  }));
  EXPECT_EQ(RecordingJob(*world.recorder->job("live")).status(), "stopped");
  EXPECT_TRUE(inCard("recordingJob_live", "recordingDelete")->isVisible());

  // The keyboard plays it.
  ASSERT_TRUE(tabTo("recordingPlay"));
  scene->tap(Qt::Key_Space);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].streamUrl(), "/data/recordings/live.ts");
}

TEST_F(RecordingsScene, EmptyTabsShowTheirStatesAndTheSetupCard) {
  openScene();
  scene->frame();
  QQuickItem* noVideos = scene->find("recordingsVideosEmpty");
  ASSERT_TRUE(noVideos);
  EXPECT_TRUE(noVideos->isVisible());
  // The click below at 0.75 of the width hits the middle of the right half: x = 300 on a bar 400
  // wide.
  QQuickItem* bar = scene->find("pageTabBar");
  ASSERT_TRUE(bar);
  // The mouse picks "Scheduled", the right half of the tab bar.
  scene->click(bar, Qt::LeftButton, QPointF(bar->width() * 0.75, bar->height() / 2));
  scene->frame();
  QQuickItem* empty = scene->find("recordingsPlannedEmpty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  // An item can be visible and still have no height, so this is checked separately.
  EXPECT_GT(empty->height(), 0);
  // Inside the list's window, not scrolled away above it.
  QQuickItem* list = scene->find("recordingsPlanned");
  ASSERT_TRUE(list);
  // In the list's coordinates 0 is its top edge; a y of -40 would mean scrolled out above.
  const QPointF top = empty->mapToItem(list, QPointF(0, 0));
  EXPECT_GE(top.y(), 0);
  EXPECT_LT(top.y(), list->height());
  QStringList texts;
  for (QQuickItem* child : empty->childItems()) texts << child->property("text").toString();
  EXPECT_TRUE(texts.contains("No scheduled recordings")) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains("Choose a programme in the TV guide to record it."));
  QQuickItem* setup = test::QuickScene::findUnder(list, "recordingsSetupCard");
  ASSERT_TRUE(setup);
  EXPECT_TRUE(setup->isVisible());
  // The whole header is in view: the list stays at its top as it grows.
  EXPECT_GE(setup->mapToItem(list, QPointF(0, 0)).y(), 0);

  scene->click(test::QuickScene::findUnder(list, "recordingsFinishSetup"));
  // `setup` is read again on each round, which relies on the card being hidden rather than
  // destroyed.
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    return !setup->isVisible();
  }));
  EXPECT_FALSE(world.recorder->callsOf(recorder::kRequestPermissions).empty());
}

}  // namespace
}  // namespace ombrix
