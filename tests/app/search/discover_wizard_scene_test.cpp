// The discover wizard's real scene: walked by keys (arrows, Enter, Escape)
// and by mouse to the results and back, and on TV by the remote's keys.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/search/discover_wizard_model.h"
#include "providers/discover_cells.h"
#include "support/card_cell_overrides.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

// Page 1 holds six numbered films for any type, and later pages are empty. The short wait gives
// the scene a loading state to pass through.
state::ProviderOverride wizardScenePages() {
  return discoverProvider.overrideWith(
      state::FutureProvider<std::vector<DiscoverItem>>::family<DiscoverQuery>(
          [](state::Ref&, DiscoverQuery q) -> QCoro::Task<std::vector<DiscoverItem>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            std::vector<DiscoverItem> items;
            if (q.page == 1)
              for (int64_t id = 1; id <= 6; ++id)
                items.push_back(
                    {.tmdbId = id, .type = "movie", .title = "Film " + std::to_string(id)});
            co_return items;
          }));
}

class DiscoverWizardScene : public ::testing::Test {
 protected:
  // The wizard is started before the scene exists, so its first focus request is still waiting
  // when the scene draws.
  void open(bool tv, int width = 1280, int height = 800) {
    std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
    overrides.push_back(wizardScenePages());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    wizard = std::make_unique<DiscoverWizardModel>(DiscoverWizardModel::Services{
        .container = container.get(), .tv = tv, .push = [](const std::string&) {}});
    QObject::connect(wizard.get(), &DiscoverWizardModel::closeRequested, [this] { ++closes; });
    wizard->start();
    // The wizard arrives as the initial property "given", so the dialog's model is set from the
    // beginning. TVBackHandler sits beside the dialog, as the remote's back key is tested too.
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Search\nItem {\n"
        "  property DiscoverWizardModel given\n"
        "  TVBackHandler {}\n"
        "  DiscoverWizard { anchors.fill: parent; model: parent.given }\n"
        "}\n";
    scene = std::make_unique<test::QuickScene>(
        engine, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/search/Scene.qml")), width,
        height, QVariantMap{{"given", QVariant::fromValue(wizard.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  void TearDown() override {
    // Torn down from the outside in: the scene shows the wizard, and the wizard points to the
    // container.
    scene.reset();
    wizard.reset();
    if (container) test::await(container->dispose());
  }
  // The focus once the next frame is drawn (focus requests wait for it).
  std::string focusedName() {
    scene->frame();
    scene->settle();
    // The item with the focus may be an unnamed inner part, so the loop climbs to the nearest
    // ancestor whose name starts with "discover". Without one, the result is empty.
    QQuickItem* item = scene->window().activeFocusItem();
    while (item && !item->objectName().startsWith("discover")) item = item->parentItem();
    return item ? item->objectName().toStdString() : "";
  }
  QQuickItem* find(const char* name) { return scene->find(name); }
  bool resultsShown() {
    // The scene settles on each poll so that it follows the model while the page loads; the result
    // is false if the grid never comes.
    return test::processEventsUntil([&] {
      scene->settle();
      return wizard->resultsKind() == DiscoverWizardModel::ResultsKind::grid;
    });
  }

  // Declared before the scene, which uses it and so must be destroyed first.
  QQmlEngine engine;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<DiscoverWizardModel> wizard;
  std::unique_ptr<test::QuickScene> scene;
  int closes = 0;
};

TEST_F(DiscoverWizardScene, KeysWalkTheStepsToTheResultsAndBack) {
  open(false);
  EXPECT_EQ(focusedName(), "discover.type.any");
  // The choices run movie, series, any, so two steps up from "any" reach "movie". Three steps down
  // later pass series and any to the Next button.
  scene->tap(Qt::Key_Up);
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(focusedName(), "discover.type.movie");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(wizard->type(), "movie");
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(focusedName(), "discoverNext");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(wizard->step(), 2);
  EXPECT_EQ(focusedName(), "discover.mood.35");
  // Arrow keys only move the focus; the mood is picked by Space afterwards.
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(focusedName(), "discover.mood.10749");
  scene->tap(Qt::Key_Space);
  EXPECT_EQ(wizard->pickedMoods(), (std::vector<int64_t>{10749}));
  // Escape goes back one step, and focus returns to the chosen type and not to the default.
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_EQ(focusedName(), "discover.type.movie");
  // Jumps over step 2 by calling the model; since the type is movie, the step opens on the runtime
  // choices.
  wizard->goToStep(3);
  EXPECT_EQ(focusedName(), "discover.runtime.any");
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(wizard->runtime(), "short");
  wizard->seeResults();
  ASSERT_TRUE(resultsShown());
  EXPECT_EQ(focusedName(), "discoverCard-0");
  // From the results, Escape leads to step 3 with the chosen runtime kept and focused.
  scene->tap(Qt::Key_Escape);
  EXPECT_FALSE(wizard->showResults());
  EXPECT_EQ(wizard->step(), 3);
  EXPECT_EQ(wizard->runtime(), "short");
  EXPECT_EQ(focusedName(), "discover.runtime.short");
}

TEST_F(DiscoverWizardScene, AMouseWalkMovesNoFocusUntilAKeyIsPressed) {
  // After a click the dialog keeps the keyboard on none of its controls.
  const std::string kNoControl = "discoverDialog";
  open(false, 500, 900);
  EXPECT_EQ(focusedName(), "discover.type.any");
  // The click makes the choice and also starts pointer mode, which drops the keyboard focus.
  scene->click(find("discover.type.series"));
  EXPECT_EQ(wizard->type(), "series");
  EXPECT_TRUE(wizard->pointerMode());
  EXPECT_EQ(focusedName(), kNoControl);
  // Two clicks lead from step 1 to step 3; the same button then opens the results.
  scene->click(find("discoverNext"));
  scene->click(find("discoverNext"));
  EXPECT_EQ(wizard->step(), 3);
  EXPECT_EQ(focusedName(), kNoControl);
  scene->click(find("discoverNext"));
  ASSERT_TRUE(resultsShown());
  EXPECT_EQ(focusedName(), kNoControl);
  // Refining returns to step 3, like going back from the results.
  scene->click(find("discoverRefineAction"));
  EXPECT_EQ(wizard->step(), 3);
  // Shift changes no answer but counts as a key press, so it ends pointer mode and the focus
  // checks below find a control again.
  scene->tap(Qt::Key_Shift);
  EXPECT_FALSE(wizard->pointerMode());
  // A click on the barrier is a back request, outside the dialog.
  scene->click(find("discoverBarrier"), Qt::LeftButton, QPointF(5, 5));
  EXPECT_EQ(wizard->step(), 2);
  EXPECT_EQ(focusedName(), "discover.mood.35");
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(focusedName(), "discover.type.series");
  // The wizard is on step 1 by now, so this Escape asks to close.
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

TEST_F(DiscoverWizardScene, TheRemoteWalksTheWizardWhichWidensFromStepTwo) {
  // Set before open(), so that the scene is built in TV mode, and kept for the whole test.
  test::TvModeOverride tvMode;
  open(true, 1920, 1080);
  QQuickItem* dialog = find("discoverDialog");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->width(), 520);
  EXPECT_EQ(focusedName(), "discover.type.any");
  // "any" is the last choice, so a single step down reaches the Next button.
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(focusedName(), "discoverNext");
  scene->tap(Qt::Key_Enter);
  EXPECT_EQ(wizard->step(), 2);
  // The new width is waited for, as it need not be there at once when the step changes.
  EXPECT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    return dialog->width() == 760;
  }));
  EXPECT_EQ(focusedName(), "discover.mood.35");
  // A mouse press changes nothing on TV.
  scene->click(find("discover.mood.28"));
  EXPECT_FALSE(wizard->pointerMode());
  // The remote's back key does here what Escape does on a keyboard. No type was chosen, so focus
  // returns to "any".
  scene->tap(Qt::Key_Back);
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_EQ(focusedName(), "discover.type.any");
}

}  // namespace
}  // namespace ombrix
