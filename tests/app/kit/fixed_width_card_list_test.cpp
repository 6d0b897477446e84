// The list under every row of cards: a row still at its start keeps its
// first card at the inset when the inset changes (the window's padding
// arrives after the row was built), and it starts at the inset from the
// reading start in either direction.
#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include <QQuickItem>

#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

const char* kCardListScene = R"(
import QtQuick
import Ombrix.Kit
Item {
    id: root
    property real padding: 16
    property real later: 16
    // The window's padding arrives once the row is built.
    Component.onCompleted: root.padding = root.later
    FixedWidthCardList {
        objectName: "cardList"
        width: root.width
        height: 160
        cardWidth: 100
        horizontalPadding: root.padding
        model: 30
        delegate: Rectangle { objectName: "listCard-" + index; width: 100; height: 150 }
    }
}
)";

TEST(FixedWidthCardList, TheFirstCardFollowsANewInset) {
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kCardListScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/CardListUnderTest.qml")),
      800, 200, QVariantMap{{"later", 32}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* list = scene.find("cardList");
  ASSERT_TRUE(list);
  // A missing first card fails the test instead of ending the program.
  const auto firstCardX = [&] {
    QQuickItem* card = scene.find("listCard-0");
    if (!card) {
      ADD_FAILURE() << "the list shows no first card";
      return std::numeric_limits<double>::quiet_NaN();
    }
    return card->mapToScene(QPointF(0, 0)).x();
  };
  EXPECT_DOUBLE_EQ(firstCardX(), 32) << "the inset that came after the row was built";
  scene.root()->setProperty("padding", 48);
  scene.frame();
  EXPECT_DOUBLE_EQ(firstCardX(), 48) << "the first card moves to the new inset";
}

// The first card sits at the inset from the reading start: the left edge,
// or the right one of a mirrored row (where the end inset, on the left,
// adds nothing before it).
TEST(FixedWidthCardList, TheFirstCardSitsAtTheInsetFromTheReadingStart) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    const bool rtl = std::string_view(language) == "ar";
    AppLocalizations::instance().setLocale({language, ""});
    test::QmlEngine qml;
    test::QuickScene scene(qml, QByteArray(kCardListScene),
                           QUrl::fromLocalFile(QStringLiteral(
                               OMBRIX_SOURCE_DIR "/tests/app/kit/CardListUnderTest.qml")),
                           800, 200, QVariantMap{{"padding", 32}, {"later", 32}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    scene.frame();
    QQuickItem* first = scene.find("listCard-0");
    ASSERT_TRUE(first);
    const QRectF r = first->mapRectToScene(QRectF(0, 0, first->width(), first->height()));
    EXPECT_DOUBLE_EQ(rtl ? 800 - r.right() : r.left(), 32);
  }
  AppLocalizations::instance().setLocale({"en", ""});
}

}  // namespace
}  // namespace ombrix
