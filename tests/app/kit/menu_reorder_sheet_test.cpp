// The menu reorder sheet: its model's rows and requests without views, and
// the real sheet in a scene, by mouse and keys on the desktop and by keys
// alone as TV cards.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include <QQmlEngine>
#include <QSignalSpy>

#include "app/kit/draggable_sheet_extent.h"
#include "app/kit/kit_style.h"
#include "app/kit/menu_reorder_sheet_model.h"
#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/menu_customization_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/memory_app_meta.h"
#include "support/menu_profiles.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using enum AppMenuItem;
using test::await;
using test::kMenuP1;
using test::kMenuP2;
using test::kMenuPrefOfP1;
using test::kMenuPrefOfP2;
using test::processEventsUntil;
using test::QuickScene;
using test::TvModeOverride;

// Records what the sheet asks of the notifier, then does it.
class MenuCallRecorder : public MenuCustomizationNotifier {
 public:
  // It records and forwards without being a coroutine itself, so the pair is in `reorders` as soon
  // as the caller's call is made, whatever the returned task still has to do. A test can therefore
  // check the request before running the event loop.
  QCoro::Task<void> reorder(int oldIndex, int newIndex, std::vector<AppMenuItem> items) override {
    reorders.emplace_back(oldIndex, newIndex);
    return MenuCustomizationNotifier::reorder(oldIndex, newIndex, std::move(items));
  }
  QCoro::Task<void> toggleVisibility(AppMenuItem item, std::vector<AppMenuItem> offered,
                                     bool defaultHidden) override {
    // The size is taken before `offered` is moved into the base call; after the move the vector
    // could no longer be counted. Only the number of offered items is kept, enough to tell the
    // desktop's 5 from the TV's 7.
    toggles.emplace_back(item, offered.size(), defaultHidden);
    return MenuCustomizationNotifier::toggleVisibility(item, std::move(offered), defaultHidden);
  }
  std::vector<std::pair<int, int>> reorders;
  std::vector<std::tuple<AppMenuItem, std::size_t, bool>> toggles;
};

// A fixture that builds the model over a real container and a recording notifier. A test calls
// open() first, then show() if it needs the views, since show() hands the model from open() to the
// scene.
class MenuReorderSheet : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    test::TokenStorageTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    StartupCache::setProfileId(kMenuP1);
    TokenStorage::selectPreferenceProfile(kMenuP1);
  }
  void TearDown() override {
    // The order follows the raw pointers: the scene's QML holds the model, and the model holds the
    // container. Each holder goes before what it points to.
    scene.reset();
    sheet.reset();
    // The container is null here when a test has already disposed of it, as the table-driven tests
    // do after each case.
    if (container) await(container->dispose());
    container.reset();
    StartupCache::setProfileId(std::nullopt);
    test::TokenStorageTest::TearDown();
  }
  // The sheet's model over the profile's stored `menu`.
  void open(bool tv, const MenuCustomization& menu = {}) {
    // The stored menu is written before the container exists, so the notifier's first load finds
    // it. A default menu writes nothing, which leaves the preference absent instead of storing an
    // empty one.
    if (menu != MenuCustomization{}) await(store->set(kMenuPrefOfP1, menu.toJson()));
    std::vector<state::ProviderOverride> overrides;
    // The override hands out the fixture's own `meta`, so a test can read in `meta->rows` what the
    // notifier wrote, even after the container is gone.
    overrides.push_back(menuCustomizationAppMetaProvider.overrideWith(
        [m = meta](state::Ref&) -> std::shared_ptr<AppMetaStorage> { return m; }));
    overrides.push_back(menuCustomizationProvider.overrideWith([this] {
      auto made = std::make_shared<MenuCallRecorder>();
      // A plain pointer to an object the container's side owns. It is set when the provider is
      // first built and must not be used once the container is disposed of; each open() gives a
      // new recorder with empty lists.
      recorder = made.get();
      return made;
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    sheet = std::make_unique<MenuReorderSheetModel>(container.get(), tv);
    // Waiting for the first value means that rows() and value() see the loaded menu from here on.
    await(container->read(menuCustomizationProvider.future()));
  }
  // The rows' keys, with "-" before a hidden one.
  std::vector<QString> rows() const {
    std::vector<QString> out;
    for (const QVariant& row : sheet->rows()) {
      const QVariantMap m = row.toMap();
      // A row with key "lists" that is hidden gives "-lists", so one list comparison checks both
      // order and visibility.
      out.push_back((m["hidden"].toBool() ? "-" : "") + m["key"].toString());
    }
    return out;
  }
  MenuCustomization value() const {
    // valueOrNull() is dereferenced unchecked, so a value must already be loaded. open() sees to
    // that by awaiting the provider's future.
    return *container->read(menuCustomizationProvider).valueOrNull();
  }
  // The sheet on the model, opened in a window of `width` × `height`.
  void show(int width, int height) {
    // The model cannot be made in QML here, so it comes in as the root's `given` property, set
    // through the scene's initial properties. The `sheet` alias is how C++ reaches the popup
    // again.
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\nItem {\n"
        "  property alias sheet: s\n"
        "  property MenuReorderSheetModel given\n"
        "  DirectionalFocusTraversal {}\n"
        "  MenuReorderSheet { id: s; model: parent.given }\n}\n";
    scene = std::make_unique<QuickScene>(
        engine, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/MenuSheetScene.qml")),
        width, height, QVariantMap{{"given", QVariant::fromValue(sheet.get())}});
    // ASSERT_ macros return from the function they stand in, which must therefore return void;
    // open scenes are checked by the error text the scene keeps.
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    QObject* popup = scene->root()->property("sheet").value<QObject*>();
    QMetaObject::invokeMethod(popup, "showMenuReorderSheet");
    // The popup is opened through the event loop, so `opened` is polled first; only then are a
    // frame drawn and the scene settled, and items have positions that mouse events can aim at.
    ASSERT_TRUE(processEventsUntil([&] { return popup->property("opened").toBool(); }));
    scene->frame();
    scene->settle();
  }

  std::shared_ptr<test::MemoryAppMeta> meta = std::make_shared<test::MemoryAppMeta>();
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<MenuReorderSheetModel> sheet;
  MenuCallRecorder* recorder = nullptr;
  test::QmlEngine engine;
  // Declared after `engine`, because members are destroyed in reverse order and the scene must not
  // outlive the engine it was made with.
  std::unique_ptr<QuickScene> scene;
};

TEST_F(MenuReorderSheet, RowsOfferSearchAndCalendarOnlyOnTv) {
  MenuCustomization stored;
  // Search and calendar stand first on purpose: the desktop has to leave them out and still keep
  // the rest in stored order, so `live`, third here, becomes its first row.
  stored.order = {search, calendar, live, home, movies, series, lists};
  // Both items are hidden by default somewhere: lists on the desktop, the calendar on TV. Naming
  // them here overrides that default, so neither has a "-" in the stored cases.
  stored.explicitlyShown = {calendar, lists};
  struct Case {
    bool tv;
    MenuCustomization menu;
    std::vector<QString> rows;
  };
  const Case cases[] = {
      {false, {}, {"home", "movies", "series", "live", "-lists"}},
      {true, {}, {"home", "movies", "series", "live", "lists", "search", "-calendar"}},
      {false, stored, {"live", "home", "movies", "series", "lists"}},
      {true, stored, {"search", "calendar", "live", "home", "movies", "series", "lists"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tv);
    open(c.tv, c.menu);
    EXPECT_EQ(rows(), c.rows);
    const QVariantList list = sheet->rows();
    // The ends are those of the offered rows, not of the stored order. With `stored` on the
    // desktop, `live` cannot move up although search and calendar precede it in the menu.
    EXPECT_FALSE(list.front().toMap()["canMoveUp"].toBool());
    EXPECT_TRUE(list.front().toMap()["canMoveDown"].toBool());
    EXPECT_TRUE(list.back().toMap()["canMoveUp"].toBool());
    EXPECT_FALSE(list.back().toMap()["canMoveDown"].toBool());
    sheet.reset();
    await(container->dispose());
    container.reset();
    // The preference is removed so that a following case with a default menu, for which open()
    // writes nothing, does not load this one's.
    await(store->remove(kMenuPrefOfP1));
  }
}

TEST_F(MenuReorderSheet, RequestsReachTheNotifierInItsConventionAndShowAtOnce) {
  struct Case {
    const char* name;
    bool tv;
    std::function<void(MenuReorderSheetModel&)> act;
    // The new index is an insertion point counted before the item is taken out. Moving down
    // therefore adds one: move(0, 4) gives (0, 5), and moveDown(1) gives (1, 3). Moving up needs
    // no change: move(3, 1) stays (3, 1).
    std::vector<std::pair<int, int>> reorders;
    // Item, number of offered items and whether the item is hidden by default. Lists gives true on
    // the desktop and false on TV, so the same eye shows it in one case and hides it in the other.
    std::vector<std::tuple<AppMenuItem, std::size_t, bool>> toggles;
    std::vector<QString> rows;
  };
  const Case cases[] = {
      {"a drop of the first of five on the last place",
       false,
       [](auto& m) { m.move(0, 4); },
       {{0, 5}},
       {},
       {"movies", "series", "live", "-lists", "home"}},
      {"a drop upwards",
       false,
       [](auto& m) { m.move(3, 1); },
       {{3, 1}},
       {},
       {"home", "live", "movies", "series", "-lists"}},
      {"Down on a card",
       true,
       [](auto& m) { m.moveDown(1); },
       {{1, 3}},
       {},
       {"home", "series", "movies", "live", "lists", "search", "-calendar"}},
      {"Up on a card",
       true,
       [](auto& m) { m.moveUp(6); },
       {{6, 5}},
       {},
       {"home", "movies", "series", "live", "lists", "-calendar", "search"}},
      {"Up on the first card and Down on the last do nothing",
       true,
       [](auto& m) {
         // With seven cards the indices run from 0 to 6, so both calls would leave the list.
         // Neither may reach the notifier, hence the empty `reorders`.
         m.moveUp(0);
         m.moveDown(6);
       },
       {},
       {},
       {"home", "movies", "series", "live", "lists", "search", "-calendar"}},
      {"the eye of lists on the desktop",
       false,
       [](auto& m) { m.toggleVisibility(4); },
       {},
       {{lists, 5, true}},
       {"home", "movies", "series", "live", "lists"}},
      {"the eye of the calendar on TV",
       true,
       [](auto& m) { m.toggleVisibility(6); },
       {},
       {{calendar, 7, true}},
       {"home", "movies", "series", "live", "lists", "search", "calendar"}},
      {"the eye of lists on TV",
       true,
       [](auto& m) { m.toggleVisibility(4); },
       {},
       {{lists, 7, false}},
       {"home", "movies", "series", "live", "-lists", "search", "-calendar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.tv);
    c.act(*sheet);
    // The rows show the change before anything is written.
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(recorder->reorders, c.reorders);
    EXPECT_EQ(recorder->toggles, c.toggles);
    // Storing finishes later than the change on screen, so the case waits for the key before it
    // takes the container down. The case without a request expects no write and goes straight on.
    ASSERT_TRUE(processEventsUntil([&] {
      return c.reorders.empty() && c.toggles.empty()
                 ? true
                 : meta->rows.count(kMenuCustomizationMetaKey) == 1;
    }));
    sheet.reset();
    await(container->dispose());
    container.reset();
    // Left in place, the old key would satisfy the next case's wait before its own write had
    // happened.
    meta->rows.clear();
    await(store->remove(kMenuPrefOfP1));
  }
}

TEST_F(MenuReorderSheet, TheLastVisibleTabStaysAndResetRestoresAtOnce) {
  MenuCustomization menu;
  menu.order = {lists, live, home, movies, series, search, calendar};
  // With lists hidden by default, `live` is the only visible desktop row. Search and calendar are
  // not in `hidden`, but the desktop does not offer them, so they do not count as remaining tabs.
  menu.hidden = {home, movies, series};
  open(false, menu);
  EXPECT_EQ(rows(), (std::vector<QString>{"-lists", "live", "-home", "-movies", "-series"}));
  sheet->toggleVisibility(1);  // live, the last tab: refused without a word
  EXPECT_EQ(value(), menu);
  // This is the model's own reset(), called through the pointer. `sheet.reset()` with a dot would
  // destroy the model instead.
  sheet->reset();
  EXPECT_EQ(rows(), (std::vector<QString>{"home", "movies", "series", "live", "-lists"}));
  // The reset leaves an empty customization, not the default order written out.
  EXPECT_EQ(value(), MenuCustomization{});
}

TEST(DraggableSheetExtent, FollowsTheHandleBetweenItsBoundsAndClosesAtTheBottom) {
  DraggableSheetExtent extent;
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.6);
  int dismissed = 0;
  QObject::connect(&extent, &DraggableSheetExtent::dismissRequested, [&] { ++dismissed; });
  // A drag changes the fraction by its distance over the window's height, with up negative: 0.6 +
  // 100 / 1000 = 0.7.
  extent.dragBy(-100, 1000);  // up: taller
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.7);
  // 0.7 + 0.5 would be 1.2, so it stops at the upper bound of 0.9. The excess is not remembered:
  // the next 300 down start from 0.9 and give 0.6.
  extent.dragBy(-500, 1000);
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.9);
  extent.dragBy(300, 1000);
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.6);
  EXPECT_EQ(dismissed, 0);
  // 0.6 - 0.25 = 0.35 lies below the minimum of 0.4.
  extent.dragBy(250, 1000);  // past the minimum: it stops there and closes
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.4);
  EXPECT_EQ(dismissed, 1);
  extent.restart();
  EXPECT_DOUBLE_EQ(extent.fraction(), 0.6);
}

// The desktop sheet: the grip drags the first of five onto the last place
// (the list reports (0, 4), the notifier gets (0, 5)); a focused row moves
// with Alt+Up, Enter on it toggles its eye, and "Reset" restores.
TEST_F(MenuReorderSheet, DesktopRowsMoveByDragAndByKeys) {
  open(false);
  show(1280, 800);
  EXPECT_FALSE(scene->find("menuReorderCards")->isVisible());
  QQuickItem* list = scene->find("menuReorderList");
  ASSERT_TRUE(list && list->isVisible());
  QQuickItem* first = scene->find("menuReorderRow-home");
  QQuickItem* last = scene->find("menuReorderRow-lists");
  ASSERT_TRUE(first && last);
  QQuickItem* grip = QuickScene::findUnder(first, "reorderGrip");
  ASSERT_TRUE(grip);
  QObject* logic = list->property("reorder").value<QObject*>();
  ASSERT_TRUE(logic);
  // The string form of SIGNAL is needed because `logic` is known here only as a QObject, without
  // its C++ type.
  QSignalSpy dropped(logic, SIGNAL(reordered(int, int)));
  const QPointF from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2));
  // Both points are taken before the drag, while the rows are still at rest. The target keeps the
  // grip's x and lies 6 above the last row's bottom edge, in its lower part, so the drop counts as
  // the last place.
  const QPointF to = last->mapToScene(QPointF(grip->x() + grip->width() / 2, last->height() - 6));
  scene->drag(from, to);
  ASSERT_TRUE(processEventsUntil([&] { return !recorder->reorders.empty(); }));
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.first(), (QVariantList{0, 4}));
  EXPECT_EQ(recorder->reorders, (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_EQ(rows(), (std::vector<QString>{"movies", "series", "live", "-lists", "home"}));

  // Keys: the moved row keeps the focus; Alt+Up moves it back one place.
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* f = scene->focused();
    return f && f->objectName() == "menuReorderEye" &&
           scene->find("menuReorderRow-home")->isAncestorOf(f);
  })) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Up, Qt::AltModifier);
  // `back()` is used because the drag's (0, 5) is still the first entry. Home goes from place 4 to
  // 3, and an upward move is passed on unchanged.
  EXPECT_EQ(recorder->reorders.back(), (std::pair<int, int>{4, 3}));
  EXPECT_EQ(rows(), (std::vector<QString>{"movies", "series", "live", "home", "-lists"}));
  scene->settle();
  // Down to the lists row; Enter shows it.
  scene->tap(Qt::Key_Down);
  scene->settle();
  ASSERT_TRUE(scene->find("menuReorderRow-lists")->isAncestorOf(scene->focused()))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(rows(), (std::vector<QString>{"movies", "series", "live", "home", "lists"}));
  ASSERT_TRUE(processEventsUntil([&] {
    return scene->find("menuReorderRow-lists")->isAncestorOf(scene->focused());
  })) << scene->focusedName().toStdString();
  QQuickItem* label =
      QuickScene::findUnder(scene->find("menuReorderRow-lists"), "menuReorderLabel");
  EXPECT_FALSE(label->property("font").value<QFont>().strikeOut());
  // Reset restores the default at once.
  scene->click(scene->find("menuReorderReset"));
  EXPECT_EQ(rows(), (std::vector<QString>{"home", "movies", "series", "live", "-lists"}));
  // The label is looked up again instead of reused, so the check does not depend on the row's item
  // surviving the reset.
  label = QuickScene::findUnder(scene->find("menuReorderRow-lists"), "menuReorderLabel");
  EXPECT_TRUE(label->property("font").value<QFont>().strikeOut());

  // The handle: 60 % of the window at first, taller when dragged up, and
  // dragged down to its minimum the sheet closes.
  QObject* popup = scene->root()->property("sheet").value<QObject*>();
  EXPECT_NEAR(popup->property("height").toReal(), 800 * 0.6, 1);
  QQuickItem* handle = scene->find("menuReorderHandle");
  const QPointF grab = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
  // 160 of 800 is 0.2, which takes the sheet from 0.6 to 0.8 of the window.
  scene->drag(grab, grab - QPointF(0, 160));
  EXPECT_NEAR(popup->property("height").toReal(), 800 * 0.8, 2);
  // The handle has risen with the sheet, so its place is mapped afresh. 500 of 800 down is 0.625,
  // which from 0.8 goes well past the minimum of 0.4.
  const QPointF raised = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
  scene->drag(raised, raised + QPointF(0, 500));
  EXPECT_TRUE(processEventsUntil([&] { return !popup->property("visible").toBool(); }));
}

// TV: cards 8 apart with Up, Down and the eye; the first card's Up and the
// last card's Down are closed; Down walks from card to card; after a move
// the pressed button keeps the focus on the card's new place; every change
// reaches the notifier and is stored.
TEST_F(MenuReorderSheet, TvCardsWalkAndMoveByKeysAlone) {
  TvModeOverride tv;
  open(true);
  show(1920, 1080);
  EXPECT_FALSE(scene->find("menuReorderList")->isVisible());
  auto card = [&](const char* key) {
    return scene->find(QStringLiteral("menuReorderCard-%1").arg(QLatin1String(key)));
  };
  auto button = [&](const char* key, const char* name) {
    QQuickItem* c = card(key);
    return c ? QuickScene::findUnder(c, name) : nullptr;
  };
  auto focusedOn = [&](const char* key, const char* name) {
    // Focus and button are both looked up on every pass, so the wait also holds when a move puts
    // another item in the card's place.
    return processEventsUntil([&] { return scene->focused() == button(key, name); });
  };
  ASSERT_TRUE(card("calendar"));
  EXPECT_FALSE(button("home", "tvReorderUp")->isEnabled());
  EXPECT_TRUE(button("home", "tvReorderDown")->isEnabled());
  EXPECT_FALSE(button("calendar", "tvReorderDown")->isEnabled());
  EXPECT_TRUE(button("calendar", "tvReorderUp")->isEnabled());
  EXPECT_EQ(card("movies")->y() - (card("home")->y() + card("home")->height()), 8);
  EXPECT_TRUE(card("calendar")->property("titleStruck").toBool());

  // The first card's Up is closed: the sheet opens on its Down.
  ASSERT_TRUE(focusedOn("home", "tvReorderDown")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Down);
  ASSERT_TRUE(focusedOn("movies", "tvReorderDown")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);  // Movies one down
  EXPECT_EQ(recorder->reorders.back(), (std::pair<int, int>{1, 3}));
  EXPECT_EQ(rows(), (std::vector<QString>{"home", "series", "movies", "live", "lists", "search",
                                          "-calendar"}));
  ASSERT_TRUE(focusedOn("movies", "tvReorderDown")) << scene->focusedName().toStdString();
  // The notifier was given 3, the insertion point, but the card's final place is 2 once Movies has
  // left place 1.
  EXPECT_EQ(card("movies")->property("position").toInt(), 2);
  scene->tap(Qt::Key_Left);
  ASSERT_TRUE(focusedOn("movies", "tvReorderUp"));
  scene->tap(Qt::Key_Return);  // and back up: the Up button stays focused
  EXPECT_EQ(recorder->reorders.back(), (std::pair<int, int>{2, 1}));
  ASSERT_TRUE(focusedOn("movies", "tvReorderUp"));
  EXPECT_EQ(card("movies")->property("position").toInt(), 1);

  // The calendar's eye, by keys: Down to the last card, Right to its eye.
  for (int i = 0; i < 5; ++i) scene->tap(Qt::Key_Down);
  ASSERT_TRUE(focusedOn("calendar", "tvReorderUp")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  ASSERT_TRUE(focusedOn("calendar", "menuReorderEye")) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(recorder->toggles.back(), std::make_tuple(calendar, std::size_t{7}, true));
  EXPECT_FALSE(card("calendar")->property("titleStruck").toBool());
  ASSERT_TRUE(focusedOn("calendar", "menuReorderEye")) << scene->focusedName().toStdString();
  // The change is written to two stores, the app meta and the profile's preference, and both must
  // end with the same JSON as the value in memory.
  ASSERT_TRUE(processEventsUntil([&] {
    return meta->rows[kMenuCustomizationMetaKey] == value().toJson() &&
           stored(kMenuPrefOfP1) == value().toJson();
  }));
  // Showing an item that is hidden by default is kept as an explicit choice. Lists, visible on TV
  // by default, is not added.
  EXPECT_EQ(value().explicitlyShown, MenuItemSet{calendar});
}

}  // namespace
}  // namespace ombrix
