// A list in a file whose components are bound takes its footer through the
// kit's view edge: the footer is made, follows its bindings into the bound
// file, and is made again when the model is reset.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

const char* kBoundListScene = R"(
pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit
Item {
    id: root
    property bool more: true
    property int rows: 3
    ItemViewEdge {
        id: edge
        content: Item { objectName: "listFooter"; width: list.width; height: root.more ? 56 : 8 }
    }
    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        model: root.rows
        footer: edge.component
        delegate: Rectangle { required property int index; width: list.width; height: 40 }
    }
}
)";

TEST(ItemViewEdge, ABoundFilesListShowsItsFooterThroughModelResets) {
  test::QmlEngine qml;
  test::QuickScene scene(qml, QByteArray(kBoundListScene),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/app/kit/BoundListUnderTest.qml")),
                         400, 600);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* list = scene.find("list");
  ASSERT_TRUE(list);
  for (const auto& [rows, more, footerHeight] :
       std::vector<std::tuple<int, bool, double>>{{3, true, 56}, {3, false, 8}, {5, true, 56}}) {
    SCOPED_TRACE(testing::Message() << rows << " rows, more " << more);
    scene.root()->setProperty("rows", rows);
    scene.root()->setProperty("more", more);
    scene.frame();
    QQuickItem* footer = scene.find("listFooter");
    ASSERT_TRUE(footer) << "the list shows its footer";
    EXPECT_DOUBLE_EQ(footer->height(), footerHeight);
    EXPECT_DOUBLE_EQ(footer->width(), 400);
    EXPECT_DOUBLE_EQ(list->property("contentHeight").toDouble(), rows * 40 + footerHeight);
  }
}

}  // namespace
}  // namespace ombrix
