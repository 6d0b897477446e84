// The settings row kit in a real QML scene: navigation rows answer Enter,
// Space and clicks only when tappable, toggle rows ask for the other value
// from a click on the row or a key on their switch and ignore both while
// disabled, and a grouped section draws one divider between two visible rows.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

const char* kSettingsRowsScene = R"(
import QtQuick
import Ombrix.Kit
Item {
    id: root
    property int taps: 0
    property int inertTaps: 0
    property var toggles: []
    property bool toggleOn: false
    Column {
        width: 480
        SettingsSection {
            objectName: "section"
            width: parent.width
            title: "Sources"
            grouped: true
            compactTop: true
            SettingsNavRow {
                objectName: "nav"
                title: "Automatic refresh"
                subtitle: "Every 7 days"
                trailing: SettingsChevron {}
                onTapped: root.taps++
            }
            SettingsNavRow {
                objectName: "inert"
                tappable: false
                title: "Nothing"
                onTapped: root.inertTaps++
            }
            SettingsNavRow { objectName: "hidden"; visible: false; title: "Hidden" }
        }
        SettingsSection {
            SettingsToggleRow {
                objectName: "toggle"
                title: "Sync in background"
                value: root.toggleOn
                onToggled: (value) => root.toggles = root.toggles.concat([value])
            }
            SettingsToggleRow {
                objectName: "disabledToggle"
                title: "Off"
                enabled: false
                onToggled: (value) => root.toggles = root.toggles.concat(["disabled"])
            }
        }
        SettingsSection {
            grouped: true
            SettingsNavRow { objectName: "alone"; title: "Only row" }
        }
    }
}
)";

TEST(SettingsRows, RowsAnswerKeysAndClicksAsTheirStateAllows) {
  test::QmlEngine engine;
  test::QuickScene scene(
      engine, kSettingsRowsScene,
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/SettingsRowsUnderTest.qml")),
      600, 600);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QQuickItem* nav = scene.find("nav");
  ASSERT_TRUE(nav);
  nav->forceActiveFocus();
  scene.tap(Qt::Key_Return);
  scene.tap(Qt::Key_Space);
  scene.click(nav);
  EXPECT_EQ(scene.root()->property("taps").toInt(), 3);
  // Tab skips the inert row and reaches the toggle's switch.
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(scene.focusedName(), "toggle-switch");
  scene.click(scene.find("inert"));
  EXPECT_EQ(scene.root()->property("inertTaps").toInt(), 0);

  scene.tap(Qt::Key_Space);
  scene.click(scene.find("toggle"), Qt::LeftButton, QPointF(20, 10));
  scene.click(scene.find("disabledToggle"));
  scene.click(scene.find("disabledToggle-switch"));
  const QVariantList toggles = scene.root()->property("toggles").toList();
  ASSERT_EQ(toggles.size(), 2);
  EXPECT_EQ(toggles[0].toBool(), true);
  EXPECT_EQ(toggles[1].toBool(), true);  // the value shown stays off: both ask for on

  // Two visible rows in the grouped card: one divider.
  QQuickItem* section = scene.find("section");
  EXPECT_EQ(section->property("dividerOffsets").toList().size(), 1);

  // The card's outer corners go to its first and last visible rows; a row
  // alone takes all four; rows outside a card keep the row radius.
  const auto corners = [&](const char* name) {
    QQuickItem* row = scene.find(QString::fromLatin1(name));
    return std::pair{row->property("topRadius").toReal(), row->property("bottomRadius").toReal()};
  };
  const qreal card = corners("alone").first;
  const qreal row = corners("toggle").first;
  EXPECT_GT(card, row);
  EXPECT_EQ(corners("alone"), std::pair(card, card));
  EXPECT_EQ(corners("nav"), std::pair(card, row));
  EXPECT_EQ(corners("inert"), std::pair(row, card));
  EXPECT_EQ(corners("toggle"), std::pair(row, row));
}

}  // namespace
}  // namespace ombrix
