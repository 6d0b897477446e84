// The ratings pill and its panel: the chevron, the panel opened and closed
// by the keyboard, its groups and width, and the marks of the services.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/kit/kit_style.h"
#include "app/kit/rating_marks.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Runs a RatingSummaryPill in a small QML scene with real key taps, then checks the RatingMarks
// functions directly. show() builds the scene from a list of rating maps and gives the pill the
// focus, and the tests then look items up by object name to see what is open or visible. The
// fixture switches the shared KitStyle to reduced motion for the length of a test and back
// afterwards.
const char* kPillScene = R"(
import QtQuick
import Ombrix.Kit
Item {
    id: root
    // Rating maps as the title page gives them.
    property var ratings: []
    RatingSummaryPill { objectName: "pill"; focus: true; ratings: root.ratings; label: "Rating" }
}
)";

// The provider id doubles as the label, and the score is fixed: the scene tests vary the number of
// ratings and their kind.
QVariantMap rating(const char* provider, const char* kind) {
  return {{"provider", provider}, {"label", provider}, {"kind", kind},
          {"score", 7.3},         {"scale", 10},       {"displayScore", "7.3/10"}};
}

class RatingPill : public ::testing::Test {
 protected:
  void SetUp() override { KitStyle::instance().setReducedMotion(true); }
  void TearDown() override {
    // The scene goes first, so none of its items is alive when the shared motion setting changes
    // back.
    scene.reset();
    KitStyle::instance().setReducedMotion(false);
  }
  void show(const QVariantList& ratings, int width = 1280) {
    scene = std::make_unique<test::QuickScene>(
        qml, QByteArray(kPillScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/PillUnderTest.qml")),
        width, 800, QVariantMap{{"ratings", ratings}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    // Key taps go to the item with active focus, so the pill needs it before the first one.
    scene->find("pill")->forceActiveFocus();
    scene->settle();
  }
  // A panel that is missing, hidden or still without a width counts as closed.
  bool panelOpen() const {
    QQuickItem* panel = scene->find("ratings-overlay-panel");
    return panel && panel->isVisible() && panel->width() > 0;
  }
  bool visibleNamed(const QString& name) const {
    QQuickItem* item = scene->find(name);
    return item && item->isVisible();
  }
  test::QmlEngine qml;
  // Declared after the engine it was built with, so it is also destroyed before it.
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(RatingPill, EnterOrSpaceOpensThePanelAndEscapeClosesIt) {
  show({rating("tmdb", "audience"), rating("rotten_tomatoes", "critics")});
  EXPECT_TRUE(visibleNamed("ratingPillChevron"));
  // The Space pass starts from the panel that Escape just closed, so it also shows that the pill
  // answers keys again after closing.
  for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
    scene->tap(key);
    ASSERT_TRUE(test::processEventsUntil([&] { return panelOpen(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(visibleNamed("ratingsPanelHeading-Audience"));
    EXPECT_TRUE(visibleNamed("ratingsPanelHeading-Critics"));
    EXPECT_DOUBLE_EQ(scene->find("ratings-overlay-panel")->width(), 340);
    scene->tap(Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return !panelOpen(); }, std::chrono::seconds(2)));
  }
}

TEST_F(RatingPill, OneRatingHasNoChevronAndCriticsAloneNoAudienceHeading) {
  // A 300 wide window has no room for the usual 340, so the panel takes 300 − 32 = 268.
  show({rating("rotten_tomatoes", "critics")}, 300);
  EXPECT_FALSE(visibleNamed("ratingPillChevron"));
  // The missing chevron is no sign of an inert pill: one rating still opens the panel.
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil([&] { return panelOpen(); }, std::chrono::seconds(2)));
  EXPECT_FALSE(visibleNamed("ratingsPanelHeading-Audience"));
  EXPECT_TRUE(visibleNamed("ratingsPanelHeading-Critics"));
  EXPECT_DOUBLE_EQ(scene->find("ratings-overlay-panel")->width(), 268);
}

TEST(RatingMarks, BrandsAndLetterSizesFollowTheTable) {
  EXPECT_EQ(RatingMarks::brand("imdb")["shortText"].toString(), "IMDb");
  EXPECT_EQ(RatingMarks::brand("rotten_tomatoes_audience")["name"].toString(), "Rotten Tomatoes");
  // A provider outside the table still gets a usable entry, with a general name and no asset.
  const QVariantMap unknown = RatingMarks::brand("kinopoisk");
  EXPECT_EQ(unknown["name"].toString(), "Rating provider");
  EXPECT_EQ(unknown["asset"].toString(), "");
  // Longer marks get smaller letters: two, three and four letters take 0.48, 0.34 and 0.27 of the
  // size 20.
  EXPECT_DOUBLE_EQ(RatingMarks::letterSize("LB", 20), 9.6);
  EXPECT_DOUBLE_EQ(RatingMarks::letterSize("MAL", 20), 6.8);
  EXPECT_DOUBLE_EQ(RatingMarks::letterSize("TMDB", 20), 5.4);
  EXPECT_DOUBLE_EQ(RatingMarks::panelWidth(300), 268);
  // 10 − 32 would be negative, so the width stops at 0.
  EXPECT_DOUBLE_EQ(RatingMarks::panelWidth(10), 0);
  EXPECT_EQ(
      RatingMarks::stripLabel({QVariantMap{{"label", "TMDB"}, {"displayScore", "7.3/10"}},
                               QVariantMap{{"label", "Rotten Tomatoes"}, {"displayScore", "87%"}}}),
      "TMDB 7.3/10, Rotten Tomatoes 87%");
}

}  // namespace
}  // namespace ombrix
