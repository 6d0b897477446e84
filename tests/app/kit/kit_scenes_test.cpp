// The kit's flows in real QML scenes, driven with key and mouse events:
// dialogs, the action menu, toast actions, keyboard reordering and the
// controls' edge cases.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/kit_style.h"
#include "app/kit/snack_bar_host.h"
#include "app/kit/toaster.h"
#include "app/qml_modules.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/theme.h"
#include "support/qml_engine.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

// Runs the kit's QML components in an on-screen window and checks what users would see, where the
// focus lands and what the scene reports back. Each test hands a QML string to load, which builds
// the scene, mounts it in a window and waits until that is exposed. The test then finds items by
// object name, sends key and mouse events to the window, and reads properties or counters that the
// scene's handlers keep. The input helpers end by settling, so a check can follow them directly.
// Locale, text scale and reduced motion are process-wide, so a test that changes one affects those
// after it unless it is put back.
class KitScenes : public ::testing::Test {
 protected:
  // Runs once, before the first scene. The graphics API has to be chosen before any window is
  // created, and the software renderer lets grabWindow work on the offscreen platform, where no
  // GPU surface exists.
  static void SetUpTestSuite() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ombrix::registerQmlModules();
    KitStyle::instance().setReducedMotion(true);  // modal surfaces open at once
  }
  // The scene goes before the window it is shown in. The locale is put back to English because it
  // lives in a singleton and would otherwise leak from a right-to-left test into the next one.
  void TearDown() override {
    root.reset();
    window.reset();
    AppLocalizations::instance().setLocale({"en", ""});
  }

  // Shows `qml` (written as if it were a file among the shared widgets) in a
  // window of `width` × `height`.
  QQuickItem* load(const QString& qml, int width = 800, int height = 600) {
    QQmlComponent component(&engine);
    // The URL gives the string a place in the source tree, so relative names in the QML resolve as
    // they would for a file in that folder. No file of that name needs to be there.
    component.setData(qml.toUtf8(), QUrl::fromLocalFile(QStringLiteral(
                                        OMBRIX_SOURCE_DIR "/tests/app/kit/KitSceneUnderTest.qml")));
    root.reset(component.create());
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. A
    // QML error is reported here with its text, then the null return below lets the caller stop
    // its own test.
    EXPECT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) return nullptr;
    window = std::make_unique<QQuickWindow>();
    window->resize(width, height);
    // As the application's window: right-to-left layouts mirror the views.
    const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // The window's content item is made in C++ and has no QML context, so the attached
    // LayoutMirroring type is looked up through the scene's imports. The scene inherits the
    // setting once it becomes a child of the content item.
    for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"}) {
      QQmlProperty(window->contentItem(), QString::fromLatin1(name), qmlContext(item))
          .write(mirrored);
    }
    // This sets the visual parent only; root still owns the item. The size is then forced to the
    // window's, whatever the scene asked for.
    item->setParentItem(window->contentItem());
    item->setSize(QSizeF(width, height));
    window->show();
    window->requestActivate();
    // Rendering and active focus depend on a window that is really shown, so no event is sent
    // before it is exposed.
    EXPECT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));
    settle();
    return item;
  }
  // Lets queued work run and the window lay out and draw one frame.
  void settle() {
    // One pass may queue more work, such as a deferred focus change or a binding that starts a
    // layout, so several are run. Grabbing the window then forces polish and a render, after which
    // positions and sizes are up to date.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (window) (void)window->grabWindow();
  }
  // Searches the visual tree depth first and returns the first match, hidden items included, so a
  // found item is not necessarily a visible one. Where a name occurs more than once, pass the
  // subtree to search. A null start means the whole window.
  QQuickItem* find(const char* name, QQuickItem* from = nullptr) {
    QQuickItem* start = from ? from : window->contentItem();
    if (start->objectName() == QLatin1String(name)) return start;
    for (QQuickItem* child : start->childItems()) {
      if (QQuickItem* found = find(name, child)) return found;
    }
    return nullptr;
  }
  // Sends the event to the window, which passes it to the item with active focus. An auto-repeated
  // press gets no release, as when a key is held down; an ordinary one is a full press and
  // release.
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers, QString(), autoRepeat);
    QGuiApplication::sendEvent(window.get(), &press);
    if (!autoRepeat) {
      QKeyEvent release(QEvent::KeyRelease, k, modifiers);
      QGuiApplication::sendEvent(window.get(), &release);
    }
    settle();
  }
  // The buttons argument is the state after the event: left is down for the press, none for the
  // release. Scene positions serve as window positions, because the content item fills the window
  // from its origin.
  void clickAt(QPointF scenePos) {
    QMouseEvent press(QEvent::MouseButtonPress, scenePos, window->mapToGlobal(scenePos),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, scenePos, window->mapToGlobal(scenePos),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window.get(), &release);
    settle();
  }
  // The point is given as fractions of the item's size: 0.5 across an item 400 wide is 200 from
  // its left edge. A null item fails the test, but the assertion leaves only this helper, so the
  // caller goes on.
  void click(QQuickItem* item, qreal fx = 0.5, qreal fy = 0.5) {
    ASSERT_NE(item, nullptr);
    clickAt(item->mapToScene(QPointF(item->width() * fx, item->height() * fy)));
  }
  QQuickItem* focused() const { return window->activeFocusItem(); }

  // Declared first and so destroyed last: the objects in root and window must not outlive the
  // engine that made them.
  test::QmlEngine engine;
  std::unique_ptr<QObject> root;
  std::unique_ptr<QQuickWindow> window;
};

// Three dialogs: one with two actions, one with none, one with a text field. The aliases let the
// tests reach them as properties of the scene. The counters hang on the accepted and rejected
// signals, not on the buttons, so a rejection by Escape is counted as well.
const char* const kDialogScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
ComponentKitScope {
    id: scope
    property int accepted: 0
    property int rejected: 0
    property alias dialog: dialog
    property alias bare: bare
    OmbrixFilledButton { id: opener; objectName: "opener"; text: "Open"; onClicked: dialog.open() }
    OmbrixAlertDialog {
        id: dialog
        title: "Delete this list?"
        text: "Its titles stay in your library."
        onAccepted: scope.accepted++
        onRejected: scope.rejected++
        actions: [
            OmbrixTextButton { objectName: "cancel"; text: "Keep the list"; onClicked: dialog.reject() },
            OmbrixFilledButton { objectName: "confirm"; text: "Delete it"; onClicked: dialog.accept() }
        ]
    }
    OmbrixAlertDialog { id: bare; title: "Nothing to do" }
    property alias named: named
    OmbrixAlertDialog {
        id: named
        title: "New list"
        TvTextField { objectName: "listName"; autofocus: true }
        actions: [
            OmbrixTextButton { objectName: "namedCancel"; text: "Cancel"; onClicked: named.reject() },
            OmbrixFilledButton { objectName: "namedCreate"; text: "Create"; onClicked: named.accept() }
        ]
    }
}
)";

// The horizontal scale of an icon's glyph: -1 while it is drawn turned.
qreal glyphScale(QQuickItem* icon) {
  // Returns 0 when the icon has no child to draw, which matches neither expected value, and 1 when
  // the glyph carries no transform at all.
  QQuickItem* glyph = icon->childItems().value(0);
  if (!glyph) return 0;
  QQmlListReference transforms(glyph, "transform");
  return transforms.count() > 0 ? transforms.at(0)->property("xScale").toReal() : 1;
}
// The first shown glyph icon (an OmbrixIcon) at or under `item`.
QQuickItem* iconUnder(QQuickItem* item) {
  if (!item->isVisible()) return nullptr;
  // QML types get generated class names with a suffix after an underscore. Matching up to the
  // underscore accepts OmbrixIcon itself but not a type whose name merely begins with the same
  // word.
  if (QString::fromLatin1(item->metaObject()->className()).startsWith("OmbrixIcon_")) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = iconUnder(child)) return found;
  }
  return nullptr;
}

// In Arabic the glyphs marked as mirrored turn (the app bar's back arrow,
// the forward chevron) and the back button stands at the right; others
// never turn. Another language turns them back.
TEST_F(KitScenes, MirroredGlyphsTurnInRightToLeftLanguages) {
  const QString qml = QStringLiteral(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Column {
    OmbrixAppBar { objectName: "bar"; width: 400; canGoBack: true; title: "Title" }
    OmbrixSymbolIcon { objectName: "chevron"; symbol: Symbols.ChevronRight }
    OmbrixSymbolIcon { objectName: "search"; symbol: Symbols.Search }
}
)");
  // The locale is set before load, which reads the layout direction once while it builds the
  // window. Each round therefore gets a fresh scene, and the old one is gone before the locale
  // changes again.
  for (const bool arabic : {true, false}) {
    AppLocalizations::instance().setLocale({arabic ? "ar" : "en", ""});
    ASSERT_TRUE(load(qml, 400, 300));
    QQuickItem* back = find("appBarBack");
    ASSERT_TRUE(back);
    // The horizontal middle of the button is the same point whether or not it is mirrored. The bar
    // is 400 wide, so a value above 200 means the button stands in the right half.
    const qreal middle = back->mapToScene(QPointF(back->width() / 2, 0)).x();
    EXPECT_EQ(middle > 200, arabic);
    ASSERT_TRUE(iconUnder(back));
    EXPECT_EQ(glyphScale(iconUnder(back)), arabic ? -1 : 1);
    EXPECT_EQ(glyphScale(find("chevron")), arabic ? -1 : 1);
    EXPECT_EQ(glyphScale(find("search")), 1);
    root.reset();
    window.reset();
  }
}

// A vector icon without inputs takes its size, colour and opacity from the
// icon themes around it (the nearer one winning, each value on its own), is
// scaled like text where a theme asks for it, and follows a theme's change;
// given inputs win; outside every theme it is 24 square and black.
TEST_F(KitScenes, VectorIconsFollowTheIconThemeAroundThem) {
  const QString qml = QStringLiteral(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Rectangle {
    color: "white"
    property alias outer: outer
    Item {
        id: outer
        IconTheme.size: 18
        IconTheme.color: "#ff0000"
        IconTheme.opacity: 0.5
        OmbrixVectorIcon { objectName: "themed"; source: ":/ombrix/icons/lucide/pause-filled.svg" }
        Item {
            x: 100
            IconTheme.size: 30
            IconTheme.applyTextScaling: true
            OmbrixVectorIcon { objectName: "scaled"; source: ":/ombrix/icons/lucide/pause-filled.svg" }
        }
        OmbrixVectorIcon {
            objectName: "given"
            x: 200
            size: 40
            color: "#0000ff"
            source: ":/ombrix/icons/lucide/pause-filled.svg"
        }
    }
    OmbrixVectorIcon { objectName: "bare"; y: 100; source: ":/ombrix/icons/lucide/pause-filled.svg" }
}
)");
  // Only the icon whose theme asks for text scaling should react: 30 × 1.25 gives 37.5, while the
  // 18 of the outer theme stays 18.
  Theme::setPlatformTextScale(1.25);
  QQuickItem* top = load(qml, 400, 300);
  ASSERT_TRUE(top);
  // The expected colours are blends with the white background. Red at opacity 0.5 keeps its red at
  // 255 and lifts green and blue to about 128. The inner theme sets only a size and scaling, so
  // its icon still takes colour and opacity from the outer one.
  struct Case {
    const char* name;
    qreal size;
    QColor color;  // over white
  } cases[] = {
      {"themed", 18, QColor(255, 128, 128)},
      {"scaled", 37.5, QColor(255, 128, 128)},
      {"given", 40, QColor(128, 128, 255)},
      {"bare", 24, QColor(0, 0, 0)},
  };
  // Captures the table by reference, so the second call sees the expectations edited in between.
  // An assertion inside it leaves the lambda only, not the test.
  const auto check = [&] {
    const QImage picture = window->grabWindow();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      QQuickItem* icon = find(c.name);
      ASSERT_TRUE(icon);
      EXPECT_DOUBLE_EQ(icon->implicitWidth(), c.size);
      EXPECT_DOUBLE_EQ(icon->implicitHeight(), c.size);
      // The left bar of the pause symbol, a third of the way in.
      const QPointF at = icon->mapToScene(QPointF(c.size * 0.33, c.size / 2));
      const QColor seen = picture.pixelColor(at.toPoint());
      EXPECT_NEAR(seen.red(), c.color.red(), 3);
      EXPECT_NEAR(seen.green(), c.color.green(), 3);
      EXPECT_NEAR(seen.blue(), c.color.blue(), 3);
    }
  };
  check();
  QObject* outer = top->property("outer").value<QObject*>();
  ASSERT_TRUE(outer);
  QQmlProperty(outer, QStringLiteral("IconTheme.size"), qmlContext(outer)).write(20);
  QQmlProperty(outer, QStringLiteral("IconTheme.color"), qmlContext(outer))
      .write(QColor(0, 255, 0));
  settle();
  // Only the outer size and colour were rewritten. The nested icon keeps its own 37.5 but takes
  // the new green, still at opacity 0.5, and the other two must not change at all.
  cases[0] = {"themed", 20, QColor(128, 255, 128)};
  cases[1].color = QColor(128, 255, 128);
  check();
  Theme::setPlatformTextScale(1.0);
}

// Opens the same dialog three times and leaves it by Escape, by Return on the main action and by
// Space on the other one. The counters carry over between openings, so they end at one acceptance
// and two rejections.
TEST_F(KitScenes, DialogOpensConfirmsAndEscapesWithTheKeyboard) {
  QQuickItem* scene = load(kDialogScene);
  ASSERT_NE(scene, nullptr);
  QObject* dialog = scene->property("dialog").value<QObject*>();
  find("opener")->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  ASSERT_TRUE(dialog->property("opened").toBool());
  // The full width, as 440 fits easily in a window of 800. The narrow window of the stacking test
  // shows the other case, where the dialog is the window's width less 48.
  EXPECT_EQ(dialog->property("width").toReal(), 440);
  // The popup stands in the kit's scope: its buttons draw with the kit.
  EXPECT_TRUE(find("confirm")->property("kitRendering").toBool());
  EXPECT_FALSE(find("alertDialogActions")->property("stacked").toBool());
  // Keyboard users start on the main action.
  EXPECT_EQ(focused(), find("confirm"));

  key(Qt::Key_Escape);
  EXPECT_FALSE(dialog->property("visible").toBool());
  EXPECT_EQ(scene->property("rejected").toInt(), 1);
  EXPECT_EQ(scene->property("accepted").toInt(), 0);

  QMetaObject::invokeMethod(dialog, "open");
  settle();
  key(Qt::Key_Return);
  EXPECT_FALSE(dialog->property("visible").toBool());
  EXPECT_EQ(scene->property("accepted").toInt(), 1);

  // Tab reaches the other action; Space presses it.
  QMetaObject::invokeMethod(dialog, "open");
  settle();
  // The main action is the last of the two, so Tab has to wrap round inside the dialog instead of
  // moving on to the opener behind it.
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), find("cancel"));
  key(Qt::Key_Space);
  EXPECT_EQ(scene->property("rejected").toInt(), 2);
}

// A field that takes the focus as it is made keeps it as its dialog opens,
// every time: the keys typed go into it, not to the main action.
TEST_F(KitScenes, DialogLeavesTheFocusOnAFieldThatTookIt) {
  QQuickItem* scene = load(kDialogScene);
  ASSERT_NE(scene, nullptr);
  QObject* dialog = scene->property("named").value<QObject*>();
  // The same dialog object is opened twice, so a focus that was taken on the first opening alone
  // would fail the second round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QMetaObject::invokeMethod(dialog, "open");
    settle();
    ASSERT_TRUE(dialog->property("opened").toBool());
    EXPECT_EQ(focused(), find("listName-input"));
    QMetaObject::invokeMethod(dialog, "close");
    settle();
  }
}

// At 260 wide the dialog gets 260 - 48 = 212, too little for both buttons side by side. They then
// stand below each other from the left edge, in the order they were declared.
TEST_F(KitScenes, DialogStacksActionsThatDoNotFitAndHasNoBarWithoutActions) {
  QQuickItem* scene = load(kDialogScene, 260, 600);
  ASSERT_NE(scene, nullptr);
  QObject* dialog = scene->property("dialog").value<QObject*>();
  QMetaObject::invokeMethod(dialog, "open");
  settle();
  EXPECT_EQ(dialog->property("width").toReal(), 260 - 48);
  QQuickItem* bar = find("alertDialogActions");
  EXPECT_TRUE(bar->property("stacked").toBool());
  EXPECT_EQ(find("cancel")->x(), 0);
  EXPECT_GT(find("confirm")->y(), find("cancel")->y());
  key(Qt::Key_Escape);

  QObject* bare = scene->property("bare").value<QObject*>();
  QMetaObject::invokeMethod(bare, "open");
  settle();
  QQuickItem* bareBody = qobject_cast<QQuickItem*>(bare->property("contentItem").value<QObject*>());
  ASSERT_NE(bareBody, nullptr);
  // The other dialog has an action bar of the same name, so the search starts at this dialog's own
  // content. The bar is expected to exist but be hidden, which is why it must be found first.
  QQuickItem* bareBar = find("alertDialogActions", bareBody);
  ASSERT_NE(bareBar, nullptr);
  EXPECT_FALSE(bareBar->isVisible());
  // Title and padding only: 24 + the title + 24.
  QQuickItem* title = find("alertDialogTitle", bareBody);
  EXPECT_NEAR(bare->property("implicitHeight").toReal(), title->height() + 48, 0.5);
}

// The result starts as "none", so it can be told apart from a dismissal, where the handler gets
// undefined, and from a row's own value. Closings are counted separately because a second close
// with the same value would not show in the result.
const char* const kMenuScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
ComponentKitScope {
    id: scope
    property string result: "none"
    property int closings: 0
    property int infoTaps: 0
    property alias menu: menu
    OmbrixActionMenu {
        id: menu
        onClosedWith: (value) => { scope.result = value === undefined ? "dismissed" : value; scope.closings++ }
        OmbrixActionHeader { width: parent.width; title: "Night Train"; metaLine: "2024 · Film"; rating: 7 }
        OmbrixActionGroup {
            OmbrixActionRow { objectName: "rowInfo"; title: "Added yesterday"; interactive: false; onActivated: scope.infoTaps++ }
            OmbrixActionRow { objectName: "rowPlay"; title: "Play"; glyph: Glyphs.check; onActivated: menu.closeWith("play") }
            OmbrixActionRow { objectName: "rowMore"; title: "More"; showChevron: true; onActivated: menu.closeWith("more") }
        }
    }
}
)";

TEST_F(KitScenes, ActionMenuWithTheKeyboardAndTheMouse) {
  QQuickItem* scene = load(kMenuScene);
  ASSERT_NE(scene, nullptr);
  QObject* menu = scene->property("menu").value<QObject*>();
  QMetaObject::invokeMethod(menu, "open");
  settle();
  ASSERT_TRUE(menu->property("opened").toBool());
  EXPECT_EQ(find("actionHeaderRating")->property("text").toString(), "★ 7.0");
  // The information row is skipped: the first row that acts has the focus,
  // with its frame.
  EXPECT_EQ(focused(), find("rowPlay"));
  EXPECT_TRUE(find("actionRowFocusFrame", find("rowPlay"))->isVisible());
  EXPECT_FALSE(find("rowInfo")->isEnabled());
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), find("rowMore"));
  key(Qt::Key_Up);
  EXPECT_EQ(focused(), find("rowPlay"));
  key(Qt::Key_Down);

  // Held Enter: one activation.
  key(Qt::Key_Return, Qt::NoModifier, false);
  key(Qt::Key_Return, Qt::NoModifier, true);
  key(Qt::Key_Return, Qt::NoModifier, true);
  EXPECT_EQ(scene->property("result").toString(), "more");
  EXPECT_EQ(scene->property("closings").toInt(), 1);
  EXPECT_FALSE(menu->property("visible").toBool());

  // The mouse: the information row ignores the tap, another row closes.
  QMetaObject::invokeMethod(menu, "open");
  settle();
  // The row is disabled outside TV mode, yet a tap on it must not count as a tap outside the menu,
  // which would dismiss it.
  click(find("rowInfo"));
  EXPECT_EQ(scene->property("infoTaps").toInt(), 0);
  EXPECT_TRUE(menu->property("visible").toBool());
  click(find("rowPlay"));
  EXPECT_EQ(scene->property("result").toString(), "play");

  // Escape dismisses without a value.
  QMetaObject::invokeMethod(menu, "open");
  settle();
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->property("result").toString(), "dismissed");
  EXPECT_EQ(scene->property("closings").toInt(), 3);
}

// TV mode: the menu is a centred dialog (at most 520 wide, every corner
// rounded) over the 54 % black barrier; a row without action takes the
// remote's focus with the 3-wide frame, and Enter on it does nothing.
TEST_F(KitScenes, TvActionMenuIsACentredDialogWhoseInertRowsTakeFocus) {
  // Set before load so that the scene is built in TV mode, and kept alive until the test body
  // ends.
  test::TvModeOverride tv;
  QQuickItem* scene = load(kMenuScene, 1280, 720);
  ASSERT_NE(scene, nullptr);
  QObject* menu = scene->property("menu").value<QObject*>();
  QMetaObject::invokeMethod(menu, "open");
  settle();
  ASSERT_TRUE(menu->property("opened").toBool());
  QQuickItem* dialog = find("actionMenuDialog");
  ASSERT_NE(dialog, nullptr);
  const QRectF box = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
  EXPECT_NEAR(box.center().x(), 640, 1);
  EXPECT_NEAR(box.center().y(), 360, 1);
  EXPECT_DOUBLE_EQ(box.width(), 520);
  EXPECT_DOUBLE_EQ(dialog->property("radius").toReal(), 24);
  // The search also finds hidden items, so null means that the sheet form was not created at all,
  // not just that it is out of sight.
  EXPECT_EQ(find("actionMenuSheet"), nullptr);
  QQuickItem* barrier = find("actionMenuBarrier");
  ASSERT_NE(barrier, nullptr);
  // The alpha 0x8A is 138, and 138 / 255 is about 0.54.
  EXPECT_EQ(barrier->property("color").value<QColor>(), QColor::fromRgba(0x8A000000u));

  EXPECT_EQ(focused(), find("rowPlay"));
  // Up from the first acting row reaches the information row, which is disabled and passed over
  // outside TV mode.
  key(Qt::Key_Up);
  ASSERT_EQ(focused(), find("rowInfo"));
  QQuickItem* frame = find("actionRowFocusFrame", find("rowInfo"));
  EXPECT_TRUE(frame->isVisible());
  EXPECT_DOUBLE_EQ(frame->property("border").value<QObject*>()->property("width").toReal(), 3);
  key(Qt::Key_Return);
  EXPECT_EQ(scene->property("infoTaps").toInt(), 0);
  EXPECT_TRUE(menu->property("opened").toBool());
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->property("result").toString(), "dismissed");
}

// With a toaster mounted, both messages become toasts and the snack bar host shows nothing itself.
// The action's callback notes how many toasts are left as it runs: 1 means its own toast had
// already gone, 2 would mean it ran too early, and -1 that it never ran.
TEST_F(KitScenes, AToastsActionDismissesItThenRuns) {
  QQuickItem* scene = load(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
ComponentKitScope {
    OmbrixToaster { anchors.fill: parent }
}
)");
  ASSERT_NE(scene, nullptr);
  auto* toaster = qobject_cast<Toaster*>(find("ombrixToaster"));
  ASSERT_EQ(Toaster::mounted(), toaster);
  int toastsWhenRun = -1;
  SnackBarOptions options;
  options.action = SnackBarAction{"Undo", [&] { toastsWhenRun = toaster->toasts()->count(); }};
  showSnackBar("Removed from your list", options);
  showSnackBar("Second message");
  settle();
  EXPECT_EQ(toaster->toasts()->count(), 2);
  EXPECT_FALSE(SnackBarHost::instance().shown());
  EXPECT_EQ(find("ombrixToastText")->property("text").toString(), "Removed from your list");

  // The action by keyboard: focus it and press Space.
  QQuickItem* action = find("ombrixToastAction");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->property("text").toString(), "Undo");
  action->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  EXPECT_EQ(toastsWhenRun, 1);
  EXPECT_EQ(toaster->toasts()->count(), 1);
  ToastMessenger::hideCurrentToast(&SnackBarHost::instance());
  EXPECT_EQ(toaster->toasts()->count(), 0);
}

// The view only reports a move as from and to; the scene's handler changes the model. The test
// therefore checks both the log of reports and the resulting order. The keyboard part leaves pear,
// plum, apple, which is where the drag starts.
TEST_F(KitScenes, ReorderByKeyboardAndByTheGrip) {
  QQuickItem* scene = load(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
ComponentKitScope {
    id: scope
    property string moves: ""
    function names() { let s = []; for (let i = 0; i < fruits.count; ++i) s.push(fruits.get(i).name); return s.join(","); }
    ListModel {
        id: fruits
        ListElement { name: "apple" }
        ListElement { name: "pear" }
        ListElement { name: "plum" }
    }
    OmbrixReorderableListView {
        objectName: "list"
        anchors.fill: parent
        model: fruits
        delegate: OmbrixReorderableItem {
            id: entry
            required property string name
            objectName: "item-" + name
            Text { height: 48; text: entry.name }
        }
        onReordered: (from, to) => { scope.moves += from + ">" + to + ";"; fruits.move(from, to, 1) }
    }
}
)");
  ASSERT_NE(scene, nullptr);
  auto names = [&] {
    QVariant out;
    QMetaObject::invokeMethod(scene, "names", Q_RETURN_ARG(QVariant, out));
    return out.toString();
  };
  QQuickItem* apple = find("item-apple");
  ASSERT_NE(apple, nullptr);
  apple->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(scene->property("moves").toString(), "0>1;");
  EXPECT_EQ(names(), "pear,apple,plum");
  // The focus must travel with the moved item, or the next Alt+Down would move a different one.
  EXPECT_EQ(focused(), apple);
  key(Qt::Key_Down, Qt::AltModifier);
  key(Qt::Key_Down, Qt::AltModifier);  // already last: nothing
  EXPECT_EQ(names(), "pear,plum,apple");
  // The announced position counts from 1, so index 2 is read out as 3. The ignored key press must
  // not add a move either, which the full log at the end of the test confirms.
  EXPECT_EQ(find("reorderAnnouncement")->property("text").toString(), "Moved to position 3 of 3");

  // The grip: "grab" at rest; dragging the last item onto the first.
  QQuickItem* grip = find("reorderGrip", find("item-apple"));
  ASSERT_NE(grip, nullptr);
  // Takes the grip's last child as the item that carries the cursor, so a child added after it
  // would break the two cursor checks.
  QQuickItem* area = grip->childItems().last();
  EXPECT_EQ(area->cursor().shape(), Qt::OpenHandCursor);
  const QPointF from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2));
  const QPointF to = find("item-pear")->mapToScene(QPointF(10, 10));
  // The events are sent by hand because clickAt would release at once, and the closed hand can
  // only be seen while the button is down.
  QMouseEvent press(QEvent::MouseButtonPress, from, window->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window.get(), &press);
  const QPointF mid(from.x(), (from.y() + to.y()) / 2);
  // Two steps, so that the drag begins and then continues as with a real mouse. In a move event no
  // button changes, hence NoButton, while the left one is still held. The x stays on the grip.
  for (QPointF p : {mid, QPointF(from.x(), to.y())}) {
    QMouseEvent move(QEvent::MouseMove, p, window->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QGuiApplication::sendEvent(window.get(), &move);
  }
  settle();
  EXPECT_EQ(area->cursor().shape(), Qt::ClosedHandCursor);
  const QPointF end(from.x(), to.y());
  QMouseEvent release(QEvent::MouseButtonRelease, end, window->mapToGlobal(end), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window.get(), &release);
  settle();
  // The drag passes plum on its way to the top but is reported as a single move from 2 to 0, which
  // also brings the list back to its first order.
  EXPECT_EQ(scene->property("moves").toString(), "0>1;1>2;2>0;");
  EXPECT_EQ(names(), "apple,pear,plum");
}

// The scene's handlers only record what the controls ask for and never write it back. This shows
// that a control requests a change and goes on displaying the value it was given.
TEST_F(KitScenes, ControlsEdgeCases) {
  QQuickItem* scene = load(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Item {
    id: page
    property real reported: -1
    property int toggles: 0
    property string pillAsked
    ComponentKitScope {
        anchors.fill: parent
        Column {
            OmbrixSlider {
                objectName: "slider"; width: 400
                value: 2.0; minimum: 0.5; maximum: 1.3; divisions: 16
                onChangeRequested: (v) => page.reported = v
            }
            OmbrixSwitch { objectName: "deafSwitch"; enabled: false; onChangeRequested: page.toggles++ }
            OmbrixSwitch { objectName: "liveSwitch"; checked: true; onChangeRequested: (v) => page.toggles += v ? 10 : 100 }
            OmbrixFilledButton { objectName: "styled"; styled: true; look: KitStyle.filledButton; text: "A" }
            OmbrixFilledButton { objectName: "kitButton"; text: "B" }
            OmbrixChoicePill {
                objectName: "pill"; text: "HD"; selected: true; showCheckmark: true
                onSelectionRequested: (s) => page.pillAsked = s ? "on" : "off"
            }
        }
    }
    OmbrixFilledButton { objectName: "outside"; y: 500; text: "C" }
}
)");
  ASSERT_NE(scene, nullptr);
  QQuickItem* control = find("ombrixSliderControl");
  // The inner control runs from 0 to 1, so the value 2.0, held to the maximum of 1.3, becomes (1.3
  // - 0.5) / 0.8 = 1.
  EXPECT_DOUBLE_EQ(control->property("value").toDouble(), 1.0);  // 2.0 sits at the end
  QQuickItem* slider = find("slider");
  click(slider, 0.5, 0.5);
  // Half way along is 0.5 + 0.5 × 0.8 = 0.9, which is also the eighth of the 16 steps of 0.05, so
  // snapping does not shift it.
  EXPECT_NEAR(scene->property("reported").toDouble(), 0.9, 1e-9);

  QQuickItem* deaf = find("deafSwitch");
  deaf->forceActiveFocus(Qt::TabFocusReason);
  EXPECT_FALSE(deaf->hasActiveFocus());
  click(deaf);
  EXPECT_EQ(scene->property("toggles").toInt(), 0);
  QQuickItem* live = find("liveSwitch");
  live->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  // The handler adds 10 for on and 100 for off, so exactly 100 means one request, and that for
  // off.
  EXPECT_EQ(scene->property("toggles").toInt(), 100);  // asks for off
  EXPECT_TRUE(live->property("checked").toBool());     // shows what it is given

  // The kit draws a button that stands inside its scope, unless the button is marked as styled;
  // one outside the scope is not drawn by the kit either.
  EXPECT_FALSE(find("styled")->property("kitRendering").toBool());
  EXPECT_TRUE(find("kitButton")->property("kitRendering").toBool());
  EXPECT_FALSE(find("outside")->property("kitRendering").toBool());

  // A selected pill with its check mark asks to be unselected.
  QQuickItem* pill = find("pill");
  EXPECT_FALSE(pill->property("glyph").toString().isEmpty());
  click(pill);
  EXPECT_EQ(scene->property("pillAsked").toString(), "off");
}

// An empty view that its page only centres takes the width of its text
// column (360 and its margins), within its parent: its title and message
// keep lines of readable length, on a phone too.
TEST_F(KitScenes, CentredEmptyStateTakesItsColumnsWidthWithinItsParent) {
  QQuickItem* scene = load(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
Item {
    Item {
        width: 800; height: 300
        EmptyState {
            objectName: "wide"; anchors.centerIn: parent
            title: "Empty list"; message: "Add titles from their page"
        }
    }
    Item {
        y: 300; width: 300; height: 300
        EmptyState {
            objectName: "narrow"; anchors.centerIn: parent
            title: "Empty list"; message: "Add titles from their page"
        }
    }
}
)",
                           800, 600);
  ASSERT_NE(scene, nullptr);
  // The wide view gets 360 plus 64 of margins, 424 in all, although its parent offers 800. The
  // narrow one is held to its parent's 300, which leaves 300 - 64 = 236 for the title, still
  // enough for one line.
  for (const auto& [name, width] : {std::pair{"wide", 424.0}, std::pair{"narrow", 300.0}}) {
    QQuickItem* view = find(name);
    ASSERT_NE(view, nullptr) << name;
    EXPECT_DOUBLE_EQ(view->width(), width) << name;
    QQuickItem* title = find("emptyStateTitle", view);
    ASSERT_NE(title, nullptr) << name;
    EXPECT_DOUBLE_EQ(title->width(), width - 64) << name;
    EXPECT_EQ(title->property("lineCount").toInt(), 1) << name;
  }
}

}  // namespace
}  // namespace ombrix
