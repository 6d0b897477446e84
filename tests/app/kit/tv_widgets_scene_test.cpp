// The focus toolkit's TV forms in a real QML scene under the forced TV
// flag: the focusable wrapper's ring and select hold, the text field's
// read-only frame and on-screen keyboard, and the remote's slider.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <QQmlEngine>
#include <QTimer>

#include "app/kit/kit_style.h"
#include "runtime/focus/tv_focusable.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

const char* kScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Item {
    id: root
    property int selects: 0
    property int longPresses: 0
    property int submits: 0
    property var changes: []
    property real sliderValue: 1.25
    property int formSubmits: 0
    property bool tileChecked: false
    readonly property color primary: Theme.primary
    DirectionalFocusTraversal {}
    TVBackHandler {}
    Column {
        x: 700; y: 40
        spacing: 24
        TvTextField {
            objectName: "first"
            width: 400
            label: "Code"
            textInputAction: "next"
            maxLength: 4
            inputFormatters: [(t) => t.toUpperCase(), (t) => t.replace(/[^A-Z0-9]/g, "")]
            onSubmitted: root.formSubmits++
        }
        TvTextField {
            objectName: "notes"
            width: 400
            label: "Notes"
            maxLines: 3
            onSubmitted: root.formSubmits++
        }
        TvFocusableCheckboxListTile {
            objectName: "tile"
            width: 400
            title: "Remember me"
            checked: root.tileChecked
            onToggled: (on) => root.tileChecked = on
        }
    }
    Column {
        x: 40; y: 40
        spacing: 24
        Row {
            spacing: 24
            TvFocusable {
                objectName: "card"
                width: 120; height: 160
                borderRadius: 12
                onSelect: root.selects++
                onLongPress: root.longPresses++
            }
            TvFocusable {
                objectName: "plain"
                width: 120; height: 160
                onSelect: root.selects++
            }
        }
        TvTextField {
            objectName: "name"
            width: 400
            label: "Name"
            maxLength: 6
            onChanged: (text) => root.changes = root.changes.concat([text])
            onSubmitted: root.submits++
        }
        TvTextField {
            objectName: "code"
            width: 400
            label: "Code"
            capitalization: "characters"
            maxLength: 8
        }
        TvTextField {
            objectName: "password"
            width: 400
            label: "Password"
            isPassword: true
            text: "pw"
        }
        ListView {
            objectName: "row"
            width: 300; height: 60
            orientation: ListView.Horizontal
            model: 20
            delegate: TvFocusable {
                required property int index
                objectName: "cell" + index
                width: 100; height: 60
                onActiveFocusChanged: if (activeFocus) FocusToolkit.centerFocusedElement(this)
            }
        }
        TvFocusable { objectName: "unlaid"; width: 0; height: 0 }
        TvFocusSlider {
            objectName: "slider"
            width: 400
            value: root.sliderValue
            minimum: 0.5
            maximum: 1.3
            divisions: 16
            onChangeRequested: (v) => root.sliderValue = v
        }
    }
}
)";

class TvWidgetsScene : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUtils::setTVOverride(true);
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    load();
  }
  void TearDown() override {
    scene.reset();
    PlatformUtils::setTVOverride(std::nullopt);
    AppLocalizations::instance().setLocale({"en", ""});
  }
  void load() {
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/TvWidgetsUnderTest.qml")),
        1280, 900);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
  }
  QQuickItem* item(const QString& name) {
    QQuickItem* found = scene->find(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  int count(const char* property) { return scene->root()->property(property).toInt(); }
  QObject* keyboardOf(const char* field) {
    return item(field)->property("keyboard").value<QObject*>();
  }
  // Focuses `name` and draws a frame; the row then scrolls (150 ms) to
  // `contentX` when given.
  void focusAndDraw(const QString& name, std::optional<double> contentX = std::nullopt) {
    item(name)->forceActiveFocus(Qt::TabFocusReason);
    scene->frame();
    if (!contentX) return;
    EXPECT_TRUE(test::processEventsUntil([&] {
      return std::abs(item("row")->property("contentX").toDouble() - *contentX) < 0.5;
    })) << name.toStdString()
        << " at " << item("row")->property("contentX").toDouble();
  }
  bool opened(QObject* dialog) { return dialog->property("opened").toBool(); }
  void waitOpened(QObject* dialog) {
    ASSERT_TRUE(test::processEventsUntil([&] { return opened(dialog); }));
    scene->frame();
    scene->settle();
  }
  // A key of the open keyboard `dialog`.
  QQuickItem* key(QObject* dialog, const QString& name) {
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    QQuickItem* found = content ? test::QuickScene::findUnder(content, name) : nullptr;
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  void press(QObject* dialog, const QString& name) {
    key(dialog, name)->forceActiveFocus(Qt::TabFocusReason);
    scene->tap(Qt::Key_Return);
  }

  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(TvWidgetsScene, FocusRingAndSelectHold) {
  auto* card = qobject_cast<TvFocusable*>(item("card"));
  ASSERT_TRUE(card);
  card->forceActiveFocus(Qt::TabFocusReason);
  scene->settle();
  // A ring instead of the scale.
  EXPECT_TRUE(card->ringShown());
  EXPECT_EQ(card->focusScale(), 1.0);
  EXPECT_EQ(card->scale(), 1.0);
  auto* timer = card->findChild<QTimer*>("selectHoldTimer");
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->interval(), 550);

  // Released within 550 ms: one activation, on release.
  scene->press(Qt::Key_Return);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(count("selects"), 0);
  scene->press(Qt::Key_Return, Qt::NoModifier, true);  // repeats change nothing
  scene->release(Qt::Key_Return);
  EXPECT_EQ(count("selects"), 1);
  EXPECT_EQ(count("longPresses"), 0);

  // Held 550 ms: the long press, and nothing on release.
  scene->press(Qt::Key_Select);
  card->selectHoldElapsed();  // the timer's end
  EXPECT_EQ(count("longPresses"), 1);
  scene->release(Qt::Key_Select);
  EXPECT_EQ(count("selects"), 1);
  EXPECT_EQ(count("longPresses"), 1);

  // Focus moving while the key is held cancels both.
  scene->press(Qt::Key_Return);
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "plain");
  EXPECT_FALSE(timer->isActive());
  scene->release(Qt::Key_Return);
  EXPECT_EQ(count("selects"), 1);
  EXPECT_EQ(count("longPresses"), 1);

  // Without a long press, Enter activates at once on key-down.
  scene->press(Qt::Key_Return);
  EXPECT_EQ(count("selects"), 2);
  scene->release(Qt::Key_Return);
  EXPECT_EQ(count("selects"), 2);
}

TEST_F(TvWidgetsScene, TextFieldFrameTypesAndTheKeyboardReplacesOrKeeps) {
  QQuickItem* field = item("name");
  item("name-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->settle();
  // A read-only frame that a physical keyboard types into.
  EXPECT_FALSE(item("name-input")->isEnabled());
  scene->type("ab c");
  EXPECT_EQ(field->property("text").toString(), "ab c");
  scene->tap(Qt::Key_Backspace);
  scene->tap(Qt::Key_Tab);  // not typed: Tab moves on
  EXPECT_EQ(field->property("text").toString(), "ab ");

  // Enter opens the keyboard on the text; "Done" replaces it and submits.
  item("name-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->settle();
  QObject* keyboard = keyboardOf("name");
  scene->tap(Qt::Key_Return);
  waitOpened(keyboard);
  EXPECT_EQ(scene->focusedName(), "key-1");  // the first key takes focus
  press(keyboard, "key-x");
  press(keyboard, "key-backspace");
  press(keyboard, "key-z");
  EXPECT_EQ(key(keyboard, "onScreenKeyboardPreview")->property("text").toString(), "ab z");
  press(keyboard, "key-done");
  EXPECT_FALSE(opened(keyboard));
  EXPECT_EQ(field->property("text").toString(), "ab z");
  EXPECT_EQ(count("submits"), 1);
  EXPECT_EQ(scene->focusedName(), "name-frame");

  // "Cancel" (and the back key) keep the text.
  const QStringList changesBefore = scene->root()->property("changes").toStringList();
  scene->tap(Qt::Key_Return);
  waitOpened(keyboard);
  press(keyboard, "key-clear");
  scene->type("q");  // a physical keyboard types into the dialog too
  EXPECT_EQ(key(keyboard, "onScreenKeyboardPreview")->property("text").toString(), "q");
  press(keyboard, "key-cancel");
  EXPECT_FALSE(opened(keyboard));
  scene->tap(Qt::Key_Return);
  waitOpened(keyboard);
  scene->tap(Qt::Key_Escape);
  EXPECT_FALSE(opened(keyboard));
  EXPECT_EQ(field->property("text").toString(), "ab z");
  EXPECT_EQ(scene->root()->property("changes").toStringList(), changesBefore);
  EXPECT_EQ(count("submits"), 1);
}

TEST_F(TvWidgetsScene, KeyboardLayoutsAndThePasswordFrame) {
  // An upper-case field of at most 8 characters: the code layout.
  item("code-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  QObject* code = keyboardOf("code");
  waitOpened(code);
  EXPECT_EQ(key(code, "key-A")->parentItem()->objectName(), "onScreenKeyboardRow-1");
  EXPECT_TRUE(key(code, "key-/"));
  press(code, "key-A");
  press(code, "key-7");
  press(code, "key-done");
  EXPECT_EQ(item("code")->property("text").toString(), "A7");

  // A password shows bullets in the frame.
  EXPECT_EQ(test::QuickScene::findUnder(item("password"), "tvTextFieldShown")
                ->property("text")
                .toString(),
            QString(2, QChar(0x2022)));
  EXPECT_FALSE(item("password-toggle")->isVisible());

  // French: AZERTY letter rows.
  AppLocalizations::instance().setLocale({"fr", ""});
  item("name-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  QObject* name = keyboardOf("name");
  waitOpened(name);
  // The first letter row starts "a z e"; "w" opens the third.
  QQuickItem* a = key(name, "key-a");
  QQuickItem* z = key(name, "key-z");
  EXPECT_EQ(a->parentItem()->objectName(), "onScreenKeyboardRow-1");
  EXPECT_EQ(z->parentItem()->objectName(), "onScreenKeyboardRow-1");
  EXPECT_LT(a->x(), z->x());
  EXPECT_EQ(key(name, "key-w")->parentItem()->objectName(), "onScreenKeyboardRow-3");
}

TEST_F(TvWidgetsScene, FocusedRowCardsCentreAndArrowsWaitForLayout) {
  // A card of a horizontal row that gains focus is centred in its row.
  focusAndDraw("cell5", 500 + 50 - 150);
  focusAndDraw("cell0", 0);  // clamped at the row's start
  // An arrow while the focused item is not laid out yet is dropped.
  focusAndDraw("unlaid");
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "unlaid");
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "unlaid");
}

TEST_F(TvWidgetsScene, SliderStepsWithinItsRange) {
  item("slider")->forceActiveFocus(Qt::TabFocusReason);
  scene->settle();
  scene->tap(Qt::Key_Right);
  EXPECT_NEAR(scene->root()->property("sliderValue").toDouble(), 1.3, 1e-9);
  scene->tap(Qt::Key_Right);  // at the end: used up, focus stays
  EXPECT_NEAR(scene->root()->property("sliderValue").toDouble(), 1.3, 1e-9);
  EXPECT_EQ(scene->focusedName(), "slider");
  scene->tap(Qt::Key_Left);
  EXPECT_NEAR(scene->root()->property("sliderValue").toDouble(), 1.25, 1e-9);
  scene->tap(Qt::Key_Up);  // Up moves focus as usual
  EXPECT_NE(scene->focusedName(), "slider");
}

TEST_F(TvWidgetsScene, TextFieldFormattersNextActionAndMultiLineFrame) {
  // Typed text passes the formatters in order, then the maximum length.
  QQuickItem* first = item("first");
  item("first-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->settle();
  scene->type("a-b");
  EXPECT_EQ(first->property("text").toString(), "AB");
  scene->type("c d e");
  EXPECT_EQ(first->property("text").toString(), "ABCD");

  // "Done" formats the keyboard's text and, with "next", moves focus on to
  // the next field instead of submitting.
  QObject* keyboard = keyboardOf("first");
  scene->tap(Qt::Key_Return);
  waitOpened(keyboard);
  press(keyboard, "key-clear");
  press(keyboard, "key-x");
  press(keyboard, "key-.");
  press(keyboard, "key-7");
  press(keyboard, "key-done");
  EXPECT_FALSE(opened(keyboard));
  EXPECT_EQ(first->property("text").toString(), "X7");
  EXPECT_EQ(scene->focusedName(), "notes-frame");
  EXPECT_EQ(count("formSubmits"), 0);

  // Several lines: a taller frame and preview; any other action submits.
  EXPECT_GE(item("notes-frame")->height(), 120);
  EXPECT_LT(item("name-frame")->height(), 120);
  QObject* notes = keyboardOf("notes");
  scene->tap(Qt::Key_Return);
  waitOpened(notes);
  EXPECT_GE(key(notes, "onScreenKeyboardPreviewBox")->height(), 84);
  press(notes, "key-q");
  press(notes, "key-done");
  EXPECT_EQ(item("notes")->property("text").toString(), "q");
  EXPECT_EQ(scene->focusedName(), "notes-frame");
  EXPECT_EQ(count("formSubmits"), 1);
  QObject* single = keyboardOf("name");
  item("name-frame")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  waitOpened(single);
  EXPECT_EQ(key(single, "onScreenKeyboardPreviewBox")->height(), 40);
}

TEST_F(TvWidgetsScene, CheckboxTileFocusLook) {
  QQuickItem* tile = item("tile");
  QQuickItem* background = test::QuickScene::findUnder(tile, "tvCheckboxTileBackground");
  ASSERT_TRUE(background);
  auto border = [&] { return background->property("border").value<QObject*>(); };
  const QColor primary = scene->root()->property("primary").value<QColor>();
  // Unfocused: no tint, a transparent border of the same width.
  EXPECT_EQ(background->property("color").value<QColor>().alpha(), 0);
  EXPECT_EQ(border()->property("width").toDouble(), 2.5);
  EXPECT_EQ(border()->property("color").value<QColor>().alpha(), 0);

  // Focused: the primary colour at 16 % inside a primary border.
  tile->forceActiveFocus(Qt::TabFocusReason);
  QColor tint = primary;
  tint.setAlphaF(0.16f);
  EXPECT_TRUE(test::processEventsUntil([&] {
    return background->property("color").value<QColor>() == tint;
  })) << background->property("color").value<QColor>().name(QColor::HexArgb).toStdString();
  EXPECT_EQ(border()->property("color").value<QColor>(), primary);
  EXPECT_EQ(border()->property("width").toDouble(), 2.5);
  scene->tap(Qt::Key_Return);
  EXPECT_TRUE(scene->root()->property("tileChecked").toBool());
}

}  // namespace
}  // namespace ombrix
