// The community view's QML scene driven by the keyboard alone over the
// stand-in backend: reach Your rating, rate and review, save, change the
// language, load more and vote; the same with the TV flag, the review typed
// on the on-screen keyboard. And the standalone form after a claimed prompt.
#include <gtest/gtest.h>

#include <chrono>

#include <QQuickItem>

#include "app/details/ombrix_point_view_model.h"
#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "base/async/async.h"
#include "community_over_standin.h"
#include "core/details/ombrix_point_prompt.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_screen_state.h"
#include "providers/player_screen_cells.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

// The view as the application hosts it: arrows that no item used move the
// focus between neighbours (the window's traversal).
const QByteArray kViewScene =
    "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Details\n"
    "FocusScope {\n"
    "  required property OmbrixPointViewModel model\n"
    "  DirectionalFocusTraversal {}\n"
    "  OmbrixPointView { anchors.fill: parent; focus: true; model: parent.model }\n"
    "}\n";

// Puts the real view model under a QML scene and drives it by keys. The 24 seeded reviews and the
// French one exceed a page of 20, so there is something more to load.
class CommunityScene : public test::CommunityOverStandin {
 protected:
  void SetUp() override {
    CommunityOverStandin::SetUp();
    // A process-wide setting, which is why TearDown puts it back for the tests that follow.
    KitStyle::instance().setReducedMotion(true);
    std::vector<std::string> ids;
    ids.reserve(24);
    for (int i = 0; i < 24; ++i) ids.push_back("k" + std::to_string(i));
    seedReviews(ids);
    standin::seedCommunityReview(
        backend->db(), "movie", test::kFilm,
        {{"id", "fr1"}, {"author_name", "Élise"}, {"text", "Superbe"}, {"language", "fr"}});
  }
  // The scene goes first: its QML holds the view model by plain pointer, and the base class takes
  // down what that model stands on.
  void TearDown() override {
    scene.reset();
    KitStyle::instance().setReducedMotion(false);
    CommunityOverStandin::TearDown();
  }
  // Builds the model and waits until the summary and the reviews are there, so that the scene
  // starts with its content in place.
  void show(bool tv) {
    view = std::make_unique<OmbrixPointViewModel>(
        OmbrixPointViewModel::Services{container.get(), tv}, OmbrixPointKey{test::kFilm, "movie"},
        "Harbour Lights");
    view->start();
    ASSERT_TRUE(processEventsUntil(
        [&] { return view->body() == OmbrixPointViewModel::Body::content && view->loaded(); }, 5s));
    // The scene gets a plain pointer to the model and does not own it, so the view has to outlive
    // the scene.
    scene = std::make_unique<test::QuickScene>(
        qml, kViewScene,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/details/Community.qml")),
        900, 1400, QVariantMap{{"model", QVariant::fromValue(view.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    // The root is a focus scope and hands the focus on to the view inside it; without this the
    // first Tab would have no starting point.
    scene->root()->forceActiveFocus();
    scene->settle();
  }
  // Tab until `name` (a prefix) has the focus.
  bool tabTo(const QString& name, int limit = 60) {
    // Looks before it taps, so an item that already has the focus is not left. A prefix is enough,
    // which lets one name stand for the same button in whichever row comes first.
    for (int i = 0; i < limit; ++i) {
      if (scene->focusedName().startsWith(name)) return true;
      scene->tap(Qt::Key_Tab);
    }
    ADD_FAILURE() << "no focus on " << name.toStdString() << ", it is on "
                  << scene->focusedName().toStdString();
    return false;
  }
  bool waitIdle() {
    return processEventsUntil([&] { return view->loaded() && !view->loading(); }, 5s);
  }
  size_t commentPages(const std::string& key, const std::string& value) const {
    size_t n = 0;
    for (const auto& call : backend->calls()) {
      if (!call.path.ends_with("/comments")) continue;
      // Adds 1 for each matching pair: the two comparisons are made first and their result counts
      // as 0 or 1.
      for (const auto& [k, v] : call.query) n += k == key && v == value;
    }
    return n;
  }

  // The walk both input styles share, each stage building on the last: the review is saved, then
  // the filter widened, then the second page loaded and a vote cast. An ASSERT leaves only this
  // function, so callers do nothing after it.
  void rateReviewAndBrowse(bool tv) {
    show(tv);
    ASSERT_TRUE(tabTo("ombrixPointYourRating"));
    scene->tap(Qt::Key_Return);
    // The form exists only once it has been opened, so the pointer is checked before its state.
    ASSERT_TRUE(processEventsUntil([&] { return view->form() && view->form()->loaded(); }, 5s));
    scene->settle();
    if (tv) {
      // The form opens on the third star; Right goes on to the fourth and
      // choosing it moves the focus to Save.
      ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "rateFormStar3"; }, 2s))
          << scene->focusedName().toStdString();
      scene->tap(Qt::Key_Right);
      ASSERT_EQ(scene->focusedName(), "rateFormStar4");
      scene->tap(Qt::Key_Return);
      scene->settle();
      EXPECT_EQ(scene->focusedName(), "rateFormSave");
    } else {
      // With a keyboard, Tab walks over the stars without choosing any; Space then chooses the
      // fourth.
      ASSERT_TRUE(tabTo("rateFormStar4"));
      scene->tap(Qt::Key_Space);
    }
    ASSERT_EQ(view->form()->chosen(), 4);
    ASSERT_TRUE(tabTo("rateFormAddComment"));
    scene->tap(Qt::Key_Return);
    scene->settle();
    ASSERT_TRUE(view->form()->editorShown());
    if (tv) {
      ASSERT_TRUE(processEventsUntil(
          [&] {
            // The item may not exist yet while the keyboard is opening, so it is looked up anew on
            // each pass and checked before use.
            return scene->find("onScreenKeyboardPreview") &&
                   scene->find("onScreenKeyboardPreview")->isVisible();
          },
          2s))
          << "the keyboard opens at once for a new review";
      enterOnKeyboard("good");
    } else {
      // The inner text field gets the focus shortly after the editor appears; keys typed earlier
      // would go elsewhere.
      ASSERT_TRUE(
          processEventsUntil([&] { return scene->focusedName() == "rateFormEditor-input"; }, 2s))
          << scene->focusedName().toStdString();
      scene->type("Fine film");
    }
    EXPECT_EQ(view->form()->editorText(), tv ? "good" : "Fine film");
    ASSERT_TRUE(tabTo("rateFormSave"));
    // From here on only the save and what follows is counted: one PUT for the rating and one for
    // the new review.
    backend->clearCalls();
    scene->tap(Qt::Key_Return);
    // The form closes by itself only when the save has worked; the list then reloads, which the
    // next wait covers.
    ASSERT_TRUE(processEventsUntil([&] { return !view->formOpen(); }, 5s));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(calls("PUT", base(ana) + "/rating"), 1u);
    EXPECT_EQ(calls("PUT", base(ana) + "/comment"), 1u);
    scene->settle();

    // The language filter: English to all languages.
    scene->root()->forceActiveFocus();
    ASSERT_TRUE(tabTo("ombrixPointLanguage"));
    scene->tap(Qt::Key_Return);
    ASSERT_TRUE(
        processEventsUntil([&] { return scene->focusedName() == "reviewFilterOption-en"; }, 2s))
        << scene->focusedName().toStdString();
    // The list of languages opens on the current one, English, and "all" comes right after it, so
    // one step down reaches it.
    scene->tap(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName(), "reviewFilterOption-all");
    scene->tap(Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(view->language(), "all");
    // At least one, not exactly one: what matters is that the chosen language reached the backend.
    EXPECT_GE(commentPages("language", "all"), 1u);
    ASSERT_TRUE(view->hasMore());
    const int firstPage = view->reviews()->rowCount();

    // Load more, then a vote, which starts over from the first page.
    scene->settle();
    // Twice the usual limit, because the button comes after 20 reviews, and each of them can add
    // stops of its own.
    ASSERT_TRUE(tabTo("ombrixPointLoadMore", 120));
    scene->tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return view->reviews()->rowCount() > firstPage; }, 5s));
    ASSERT_TRUE(waitIdle());
    // No call was dropped since the save, so this also shows that the second page was asked for
    // just once.
    EXPECT_EQ(commentPages("cursor", "20"), 1u);
    // The rows of the second page are placed with the next frame; until then
    // the list's pooled rows take no focus.
    test::drawFrame(&scene->window());
    scene->root()->forceActiveFocus();
    ASSERT_TRUE(tabTo("reviewHelpful", 120));
    // Leaves only the calls of the vote for the count below.
    backend->clearCalls();
    scene->tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil(
        [&] {
          size_t puts = 0;
          for (const auto& call : backend->calls()) {
            puts += call.method == "PUT" && call.path.ends_with("/helpful");
          }
          // Exactly one: if a single key press sent the vote twice, the count would pass 1 and the
          // wait would run out.
          return puts == 1;
        },
        5s));
    // The list starts over: the first page alone again.
    EXPECT_TRUE(processEventsUntil(
        [&] { return !view->loading() && view->reviews()->rowCount() == 20; }, 5s))
        << view->reviews()->rowCount() << " rows";
  }

  // The TV keyboard: each key reached with the arrows, pressed with Enter,
  // then Done.
  void enterOnKeyboard(const QString& text) {
    // The keyboard takes the focus a little after it opens; the arrows need a focused key to start
    // from.
    ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName().startsWith("key-"); }, 2s));
    for (const QChar c : text) {
      // Each key is named after its character, so the text may hold only characters that have a
      // key on the layout shown.
      ASSERT_TRUE(arrowTo(QStringLiteral("key-") + c));
      scene->tap(Qt::Key_Return);
    }
    ASSERT_TRUE(arrowTo(QStringLiteral("key-done")));
    scene->tap(Qt::Key_Return);
    scene->settle();
  }
  // Walks the focus to the named item as a person with a remote would: first up or down to its
  // row, then left or right along it.
  bool arrowTo(const QString& name) {
    QQuickItem* target = scene->find(name);
    if (!target) {
      ADD_FAILURE() << "no " << name.toStdString();
      return false;
    }
    for (int i = 0; i < 40; ++i) {
      // Draws a frame first, so that the positions read below are those of the current layout.
      scene->frame();
      QQuickItem* focused = scene->focused();
      if (focused == target) return true;
      if (!focused) return false;
      // Centres are compared in scene coordinates, since the two items may have different parents
      // and their own x and y would not be comparable.
      const QPointF from =
          focused->mapToScene(QPointF(focused->width() / 2, focused->height() / 2));
      const QPointF to = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
      // Half the target's height is the tolerance: with a key 60 high, centres 29 apart count as
      // one row and 30 apart do not.
      const bool sameRow = std::abs(to.y() - from.y()) < target->height() / 2;
      scene->tap(!sameRow ? (to.y() < from.y() ? Qt::Key_Up : Qt::Key_Down)
                          : (to.x() < from.x() ? Qt::Key_Left : Qt::Key_Right));
      // A tap that moves nothing would do the same on each further pass, so the walk stops here
      // and names the item it is stuck on.
      if (scene->focused() == focused) {
        ADD_FAILURE() << "focus stays on " << focused->objectName().toStdString();
        return false;
      }
    }
    return scene->focused() == target;
  }

  // Declared before the scene and so destroyed after it, as the scene uses this engine.
  test::QmlEngine qml;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(CommunityScene, TheKeyboardAloneRatesReviewsFiltersLoadsMoreAndVotes) {
  rateReviewAndBrowse(false);
}

TEST_F(CommunityScene, TheRemoteRatesAndTheOnScreenKeyboardTypesTheReview) {
  // Stands before the scene is built; the argument true tells the view model the same, as it gets
  // the flag through its services.
  test::TvModeOverride tv;
  rateReviewAndBrowse(true);
}

TEST_F(CommunityScene, AFilmEndedInThePlayerOpensTheClaimedFormAndFourStarsSave) {
  // One prompt for the whole process: what the closing player claims is what the dialog in the
  // scene shows, though the two are never connected here.
  OmbrixPointPromptModel& prompt = OmbrixPointPromptModel::instance();
  // The film plays to 95 % and the player closes: the prompt is claimed.
  PersistentPlayerPresentation presentation;
  // Stands in for the real engine and plays nothing. The test sends its signals by hand, so the
  // stream address is never opened.
  auto engine = std::make_shared<test::FakeUnifiedPlayer>();
  PlayerScreenServices services = playerScreenServices(*container);
  // The services take the fixture's clock in place of their own.
  services.clock = &clock;
  PlayerScreenState* player = test::openPlayerScreen(
      presentation, std::move(services), engine,
      PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
                                    {"title", std::string("Harbour Lights")},
                                    {"channelId", "tmdb:" + std::to_string(test::kFilm)}}),
      5s);
  ASSERT_TRUE(player);
  // The length has to be known before the position means anything: 95 s of 100 s is 95 %.
  emit engine->durationChanged(100s);
  emit engine->playingChanged(true);
  emit engine->positionChanged(95s);
  // The window's dialog stands before the prompt comes, as in the
  // application's window.
  scene = std::make_unique<test::QuickScene>(
      qml, QByteArray("import QtQuick\nimport Ombrix.Main\nItem { OmbrixPointPromptDialog {} }\n"),
      QUrl(QStringLiteral("qrc:/prompt-host.qml")), 900, 900);
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  // Leaving the player runs on unawaited; the wait below turns the event loop that carries it
  // forward until the prompt shows.
  detach(player->lifecycle().exit(), "test");
  ASSERT_TRUE(processEventsUntil([&] { return prompt.shown(); }, 10s));
  EXPECT_EQ(prompt.title(), "Harbour Lights");
  // The claim is itself a request to the backend, and it is made once.
  EXPECT_EQ(calls("PUT", base(ana) + "/prompt"), 1u);
  QQuickItem* star = nullptr;
  // The star can be in the scene while still disabled, and a click on it would then have no
  // effect, so both are waited for.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        star = scene->find("rateFormStar4");
        return star && star->isEnabled();
      },
      5s));
  backend->clearCalls();
  scene->click(star);
  QQuickItem* save = scene->find("rateFormSave");
  ASSERT_TRUE(save);
  scene->click(save);
  // The prompt goes away when the save is through, so the request count after it is final.
  ASSERT_TRUE(processEventsUntil([&] { return !prompt.shown(); }, 5s));
  EXPECT_EQ(calls("PUT", base(ana) + "/rating"), 1u);
  // Reads back from the backend itself: the rating is stored as 4, and the prompt is marked as
  // seen for this film.
  const nlohmann::json summary = await(api().get(base(ana))).json();
  EXPECT_EQ(summary["my_rating"]["value"], 4);
  EXPECT_EQ(summary["prompt_seen"], true);
  presentation.discard();
}

}  // namespace
}  // namespace ombrix
