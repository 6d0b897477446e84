// A films tab's category list in a real scene with its manage-categories
// sheet: by keyboard the manager's entry opens the sheet, a category moves
// with the list's move keys, its eye hides it and Save uploads the order;
// under the TV flag the remote moves a card with its Up button and the
// focus stays on that button.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/catalogue/category_list_model.h"
#include "app/catalogue/category_list_world.h"
#include "app/catalogue/manage_categories_sheet_model.h"
#include "app/kit/kit_style.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

// Fixture that loads both models into one QML scene. A test calls show() first, then
// openSheetByKeys(), and from there finds items by name, sends them keys or clicks, and checks the
// result in the sheet model, the scene or the backend's call counts.
class CategoryListScene : public CategoryListWorld {
 protected:
  // The scene goes first because its QML holds plain pointers to both models; deleting a model
  // earlier would leave live bindings on a dead object.
  void closing() override {
    scene.reset();
    sheet.reset();
    list.reset();
  }
  void show(bool tv) {
    KitStyle::instance().setReducedMotion(true);
    open();
    CatalogueServices s = services();
    // The list takes the flag through its services and the sheet through its constructor, so both
    // get the same value here.
    s.tv = tv;
    list = std::make_unique<CategoryListModel>(s, "movie");
    ManageCategoriesSheetModel::Services m;
    m.container = container.get();
    m.report = [this](const QString& message) { reports.push_back(message.toStdString()); };
    sheet = std::make_unique<ManageCategoriesSheetModel>(std::move(m), "movie", tv);
    QObject::connect(sheet.get(), &ManageCategoriesSheetModel::closeRequested,
                     [this] { ++closes; });
    // Both models must have their content before the scene is built, so the first layout already
    // has rows.
    ASSERT_TRUE(processEventsUntil([&] {
      return list->kind() == CategoryListModel::Kind::content &&
             sheet->kind() == ManageCategoriesSheetModel::Kind::content;
    }));
    // Created before the scene so that warnings raised while the QML loads are collected too; they
    // are checked once the scene has settled.
    QmlWarnings warnings(qml);
    scene = std::make_unique<QuickScene>(
        qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/catalogue/CategoryListScene.qml")),
        1280, 800,
        QVariantMap{{"list", QVariant::fromValue(list.get())},
                    {"sheetModel", QVariant::fromValue(sheet.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
  }
  // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. A missing
  // name is recorded as a failure and null is returned.
  QQuickItem* item(const QString& name) {
    QQuickItem* found = scene->find(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // True when the named item or anything inside it has the focus. isAncestorOf() is false for the
  // item itself, hence the separate comparison. It uses find() and not item(), so polling for an
  // item that is not there yet records no failure.
  bool focusedUnder(const QString& name) {
    QQuickItem* under = scene->find(name);
    QQuickItem* f = scene->focused();
    return under && f && (f == under || under->isAncestorOf(f));
  }
  // Reads the order from the sheet model, not from item positions, so it shows a move before any
  // save.
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (const ManageableCategory& c : sheet->categories()->categories()) out.push_back(c.id);
    return out;
  }
  void openSheetByKeys() {
    // The built rows read their previews; the empty category takes no room.
    ASSERT_TRUE(processEventsUntil([&] { return scene->find("manageCategoriesEntry"); }));
    scene->find("manageCategoriesEntry")->forceActiveFocus(Qt::TabFocusReason);
    scene->tap(Qt::Key_Return);
    QObject* popup = scene->root()->property("sheet").value<QObject*>();
    // A popup's "opened" turns true only after its enter transition has ended, so keys sent
    // afterwards reach a sheet that is fully open.
    ASSERT_TRUE(processEventsUntil([&] { return popup->property("opened").toBool(); }));
    scene->frame();
    scene->settle();
  }

  QmlEngine qml;
  std::unique_ptr<CategoryListModel> list;
  std::unique_ptr<ManageCategoriesSheetModel> sheet;
  std::unique_ptr<QuickScene> scene;
  std::vector<std::string> reports;
  int closes = 0;
};

TEST_F(CategoryListScene, KeysOpenTheSheetMoveHideAndSave) {
  show(false);
  // One preview read for each of the three categories: action, comedy and drama.
  ASSERT_TRUE(processEventsUntil([&] { return list->previewReads() == 3; }));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* comedy = scene->find("categoryListEntry-category:comedy");
    return comedy && comedy->height() == 0;
  })) << "the empty category takes no space";
  openSheetByKeys();
  EXPECT_EQ(item("manageCategoriesTitle")->property("text").toString(), "Manage Movies Categories");
  EXPECT_TRUE(focusedUnder("manageSection-popular")) << scene->focusedName().toStdString();

  // A category moves one place down with Alt+Down and keeps the focus.
  item("manageCategory-action")->forceActiveFocus(Qt::TabFocusReason);
  // From action, comedy, drama the move takes action from index 0 to index 1, giving comedy,
  // action, drama.
  scene->tap(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(order(), (std::vector<std::string>{"comedy", "action", "drama"}));
  // The row is looked up by name on each poll, so the check holds even if the move gives the
  // category a new item. The Return key below depends on this focus.
  ASSERT_TRUE(processEventsUntil([&] { return focusedUnder("manageCategory-action"); }))
      << scene->focusedName().toStdString();
  ASSERT_TRUE(item("manageCategoriesSave")->isVisible());

  // Its eye (Enter on the row) hides it on the backend at once.
  backend->clearCalls();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("POST", hiddenPath()) == 1; }));
  ASSERT_TRUE(processEventsUntil([&] {
    // A struck-out label is the visible sign of a hidden category; it is found afresh on each
    // poll.
    QQuickItem* label =
        QuickScene::findUnder(scene->find("manageCategory-action"), "manageCategoriesLabel");
    return label && label->property("font").value<QFont>().strikeOut();
  }));

  // Save uploads the order once and closes the sheet.
  scene->click(item("manageCategoriesSave"));
  ASSERT_TRUE(processEventsUntil([&] { return closes == 1; }));
  // The calls were cleared before the hide, so this count covers the hide and the save only.
  EXPECT_EQ(backend->count("PUT", ordersPath("movie")), 1u);
  EXPECT_EQ(storedOrder("movie"), (std::vector<std::string>{"comedy", "action", "drama"}));
  QObject* popup = scene->root()->property("sheet").value<QObject*>();
  ASSERT_TRUE(processEventsUntil([&] { return !popup->property("visible").toBool(); }));
  EXPECT_TRUE(reports.empty());
}

TEST_F(CategoryListScene, ResetAsksFirstAndCancelChangesNothing) {
  show(false);
  openSheetByKeys();
  item("manageCategory-action")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Down, Qt::AltModifier);
  // There must be an unsaved edit here, otherwise Cancel would have nothing to preserve.
  ASSERT_TRUE(sheet->orderEdited());
  scene->click(item("manageCategoriesReset"));
  QObject* dialog = scene->root()->findChild<QObject*>("manageCategoriesResetDialog");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  EXPECT_EQ(dialog->property("text").toString(),
            "This will remove your custom category order. Continue?");
  backend->clearCalls();
  scene->click(item("manageCategoriesResetCancel"));
  ASSERT_TRUE(processEventsUntil([&] { return !dialog->property("visible").toBool(); }));
  EXPECT_EQ(backend->count("DELETE", ordersPath("movie")), 0u);
  // Cancel sends no DELETE and also leaves the unsaved move in the sheet.
  EXPECT_TRUE(sheet->orderEdited());

  scene->click(item("manageCategoriesReset"));
  ASSERT_TRUE(processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  scene->click(item("manageCategoriesResetConfirm"));
  // Confirming has three effects to wait for: the DELETE is sent, the edit flag clears and the
  // sheet is back to showing content. Checking the order sooner could read the old one.
  ASSERT_TRUE(processEventsUntil([&] {
    return backend->count("DELETE", ordersPath("movie")) == 1 && !sheet->orderEdited() &&
           sheet->kind() == ManageCategoriesSheetModel::Kind::content;
  }));
  scene->settle();
  EXPECT_FALSE(item("manageCategoriesSave")->isVisible());
  EXPECT_EQ(order(), (std::vector<std::string>{"action", "comedy", "drama"}));
}

TEST_F(CategoryListScene, OnTvTheUpButtonMovesACardAndKeepsTheFocus) {
  // Set before show(), which passes its own flag only to the two models.
  TvModeOverride tv;
  show(true);
  openSheetByKeys();
  EXPECT_FALSE(item("manageCategoriesScroll")->isVisible());
  EXPECT_EQ(item("manageCategoriesDescription")->property("text").toString(),
            "Use the Up and Down buttons to reorder sections with your remote.");
  // The button's name does not say which category it belongs to, so it is searched for inside the
  // drama card.
  QQuickItem* up = QuickScene::findUnder(item("manageCategoryCard-drama"), "tvReorderUp");
  ASSERT_TRUE(up);
  up->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_EQ(scene->focused(), up) << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  // Drama goes from index 2 to index 1 and changes places with comedy.
  EXPECT_EQ(order(), (std::vector<std::string>{"action", "drama", "comedy"}));
  // The button is looked up again instead of reusing the earlier pointer, since the move may have
  // rebuilt the card.
  ASSERT_TRUE(processEventsUntil([&] {
    return scene->focused() ==
           QuickScene::findUnder(scene->find("manageCategoryCard-drama"), "tvReorderUp");
  })) << scene->focusedName().toStdString();
  scene->settle();
  // Checked again after settling, to catch a late layout or focus change that takes the focus
  // away.
  EXPECT_EQ(scene->focused(),
            QuickScene::findUnder(scene->find("manageCategoryCard-drama"), "tvReorderUp"));

  // Show/Hide on the card hides the category.
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  // Two Right presses lead from Up to the visibility button; this makes sure Return will not press
  // something else.
  ASSERT_EQ(scene->focusedName(), "manageCardVisibility");
  backend->clearCalls();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("POST", hiddenPath()) == 1; }));
}

}  // namespace
}  // namespace ombrix::test
