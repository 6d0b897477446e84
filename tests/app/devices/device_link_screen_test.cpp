// The device-link page on the shared text field: it opens with focus in the
// code field, and typed codes come back formatted.
#include <gtest/gtest.h>

#include "app/qml_modules.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

TEST(DeviceLinkScreen, CodeFieldTakesFocusAndFormatsTypedCodes) {
  test::QmlEngine engine;
  test::QuickScene scene(engine,
                         ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Devices"),
                                              QStringLiteral("DeviceLinkScreen.qml")),
                         500, 900);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  EXPECT_EQ(scene.focusedName(), "deviceCodeField-input");
  scene.type("ab-c12 3");
  EXPECT_EQ(scene.find("deviceCodeField-input")->property("text").toString(), "ABC123");
  // The field keeps its label for assistive technologies, not as a caption.
  QQuickItem* caption =
      test::QuickScene::findUnder(scene.find("deviceCodeField"), "tvTextFieldLabel");
  ASSERT_TRUE(caption);
  EXPECT_FALSE(caption->isVisible());
}

}  // namespace
}  // namespace ombrix
