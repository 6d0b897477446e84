/*
 * Checks the colours that the component kit derives from a theme and the scope that decides
 * whether a control uses the kit. The first test compares whole KitColors values with a table. The
 * second builds a small QML tree with one item inside a scope and one outside, then asks the same
 * question through the attached property and through the C++ function. It changes the process-wide
 * TV override and theme, and sets both again before it ends.
 */
#include "app/qml_modules.h"
#include "runtime/theme/component_kit_scope.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"
#include "support/qml_engine.h"

namespace ombrix {
namespace {

using Id = VisualThemeId;

TEST(KitColors, FollowTheBridgeTableForDarkOriginAndLightClay) {
  struct Case {
    const ThemeData& theme;
    // Filled by position with 0xAARRGGBB colours, so a change in the order of KitColors' fields
    // has to be repeated in the table.
    KitColors expected;
  };
  const Case cases[] = {
      {ThemeBuilder::dark(Id::origin),
       {0xFF090A0C, 0xFF626570, 0xFF1C1D22, 0xFFCD4A2C, 0xFFFAFAFC, 0xFFCD4A2C, 0xFFFAFAFC,
        0xFF282A30, 0xFFB5B7BF, 0xFFF5F5F7, 0xFF111216, 0xFF282A30, 0xFFFAFAFC, Brightness::dark,
        true,       0x7A000000, 0xFFFAFAFA, 0.075,      0.05,       0.5,        0xFFB5B7BF,
        0xFF111216}},
      {ThemeBuilder::light(Id::clay),
       {0xFFFFFAF6, 0xFF9E644C, 0xFFF0DCD0, 0xFFA63220, 0xFF26130F, 0xFFA63220, 0xFF26130F,
        0xFFE6C8B8, 0xFF58382F, 0xFF9A482F, 0xFFFFF5EE, 0xFFE6C8B8, 0xFF26130F, Brightness::light,
        false,      0x33000000, 0xFFFAFAFA, 0.075,      0.05,       0.5,        0xFF58382F,
        0xFFFFF5EE}},
  };
  for (const Case& c : cases) {
    const KitColors kit = KitColors::fromTheme(c.theme);
    EXPECT_EQ(kit, c.expected);
    // The switch thumb: on-surface-variant, on-primary on, half alpha disabled.
    EXPECT_EQ(kit.switchThumb(false, true), c.expected.switchThumbOff);
    EXPECT_EQ(kit.switchThumb(true, true), c.expected.switchThumbOn);
    EXPECT_EQ(kit.switchThumb(true, false), withOpacity(c.expected.switchThumbOn, 0.5));
    // The shift leaves the alpha byte: half of 255 is 127.5, which rounds to 128, or 0x80.
    EXPECT_EQ(kit.switchThumb(false, false) >> 24, 0x80u);
  }
}

TEST(ComponentKitScope, ControlsUseTheKitOnlyInsideTheScope) {
  // The QML modules have to be registered before the component is compiled, or its import would
  // not resolve.
  ombrix::registerQmlModules();
  test::QmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Ombrix.Runtime
Item {
  property alias inner: inner
  property alias outer: outer
  ComponentKitScope {
    id: scope
    Item { Item { id: inner; property bool kit: ComponentKitScope.useForControl
                  property bool kitOnTv: ComponentKitScope.useForTvControl } }
  }
  Item { id: outer; property bool kit: ComponentKitScope.useForControl }
}
)",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* inner = root->property("inner").value<QQuickItem*>();
  auto* outer = root->property("outer").value<QQuickItem*>();
  EXPECT_TRUE(inner->property("kit").toBool());
  EXPECT_FALSE(outer->property("kit").toBool());
  EXPECT_TRUE(ComponentKitScope::useForControl(inner));
  EXPECT_FALSE(ComponentKitScope::useForControl(outer, true));

  // On a TV the answers swap: an ordinary control in the scope leaves the kit, and one that asks
  // as a TV control gets it.
  PlatformUtils::setTVOverride(true);
  EXPECT_FALSE(ComponentKitScope::useForControl(inner));
  EXPECT_TRUE(ComponentKitScope::useForControl(inner, true));
  // The override is static state and would carry over into later tests.
  PlatformUtils::setTVOverride(std::nullopt);

  // The colour set follows the application's theme.
  auto* scope = ComponentKitScope::of(inner);
  // The item sits two levels below the scope, so the lookup has to pass through a plain Item.
  ASSERT_NE(scope, nullptr);
  Theme::instance().apply(Id::clay, Brightness::light);
  EXPECT_EQ(scope->primary(), QColor::fromRgba(0xFF9A482F));
  // Besides testing a second change, this leaves the shared theme at origin dark for the tests
  // that follow.
  Theme::instance().apply(Id::origin, Brightness::dark);
  EXPECT_EQ(scope->primary(), QColor::fromRgba(0xFFF5F5F7));
}

}  // namespace
}  // namespace ombrix
