/*
 * Loads a small QML object that binds to Theme and AppLocalizations by name, then reads the
 * results back as properties in C++. The modules must be registered before the component is
 * created. No theme is applied here, so the expected values depend on what the shared Theme holds
 * at that point; tests elsewhere that switch it finish on origin dark.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariant>

#include "app/qml_modules.h"
#include "runtime/theme/text_theme.h"
#include "support/qml_engine.h"

namespace ombrix {
namespace {

TEST(CoreQmlModule, ThemeAndMessagesAreSingletons) {
  ombrix::registerQmlModules();
  test::QmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Ombrix.Runtime
QtObject {
  property color surface: Theme.surface
  property real radius: Theme.radiusLarge
  property real size: Theme.bodyMedium.font.pointSize
  property real lineHeight: Theme.bodyMedium.lineHeight
  property string title: AppLocalizations.settingsSearch
  property string count: AppLocalizations.rpRatingCount(3)
}
)",
                    QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("surface").value<QColor>(), QColor::fromRgba(0xFF101114));
  EXPECT_EQ(object->property("radius").toDouble(), 16.0);
  // The style is 16 pixels high, but the QML font is read in points, so the expectation goes
  // through the same conversion.
  EXPECT_DOUBLE_EQ(object->property("size").toDouble(), pointSizeForPixels(16));
  EXPECT_DOUBLE_EQ(object->property("lineHeight").toDouble(), 1.48);
  EXPECT_EQ(object->property("title").toString(), "Search settings");
  EXPECT_EQ(object->property("count").toString(), "3 ratings");
}

}  // namespace
}  // namespace ombrix
