// A file whose components are bound loads one of them through the kit's
// BoundLoader: the item is made while the loader is active, reads the
// file's own ids, fills the loader and has the focus within it.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

const char* kBoundLoaderScene = R"(
pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit
FocusScope {
    id: root
    property string label: "first"
    focus: true
    BoundLoader {
        id: layer
        objectName: "layer"
        anchors.fill: parent
        active: false
        focus: layer.active
        sourceComponent: Item {
            objectName: "loaded"
            property string label: root.label
        }
    }
}
)";

TEST(BoundLoader, MakesABoundComponentWhileActiveWithTheSizeAndFocus) {
  test::QmlEngine qml;
  test::QuickScene scene(qml, QByteArray(kBoundLoaderScene),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/app/kit/BoundLoaderUnderTest.qml")),
                         300, 200);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* layer = scene.find("layer");
  ASSERT_TRUE(layer);
  EXPECT_FALSE(scene.find("loaded")) << "nothing is made while inactive";
  EXPECT_EQ(layer->property("item").value<QObject*>(), nullptr);

  for (const QString& label : {QStringLiteral("first"), QStringLiteral("second")}) {
    SCOPED_TRACE(label.toStdString());
    scene.root()->setProperty("label", label);
    layer->setProperty("active", true);
    scene.frame();
    QQuickItem* loaded = scene.find("loaded");
    ASSERT_TRUE(loaded) << "the bound component is made";
    EXPECT_EQ(layer->property("item").value<QObject*>(), loaded);
    EXPECT_EQ(loaded->property("label").toString(), label);
    EXPECT_DOUBLE_EQ(loaded->width(), 300);
    EXPECT_DOUBLE_EQ(loaded->height(), 200);
    EXPECT_TRUE(loaded->hasActiveFocus());
    layer->setProperty("active", false);
    scene.frame();
    EXPECT_FALSE(scene.find("loaded")) << "the item goes with the loader's activity";
  }
}

}  // namespace
}  // namespace ombrix
