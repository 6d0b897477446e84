#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>

#include "app/sources/source_priority_nav_row_model.h"
#include "app/sources/source_priority_sheet_model.h"
#include "backend/routes.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

constexpr const char* kSheetProfile = "7c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";
// A scene beside the widgets, which hosts the sheet.
const QUrl kSheetFile = QUrl::fromLocalFile(
    QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/sources/PrioritySheetScene.qml"));

// Only the creation day differs between test sources, and it alone decides the oldest-first order
// of unranked ones.
Source sheetSource(const char* id, const char* name, int createdDay) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = true;
  s.createdAt = DateTime::utc(2026, 1, createdDay);
  return s;
}

// The profile's sources (oldest "Attic", then "Bay", then "Cove") over the
// stand-in's ranking routes.
class SourcePrioritySheet : public BackendTest {
 protected:
  // The base class goes first, since the sign-up and the insert need its backend. The stored
  // profile has the id that open() gives the current profile, so path() names a profile that this
  // account owns.
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("ada@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSheetProfile}, {"name", "P"}}, 1000);
  }
  void TearDown() override {
    // The model works on a raw pointer to the container, so it is destroyed before the container
    // is disposed of, and the backend goes last.
    sheet.reset();
    // Null when a test ended before open() made a container.
    if (container) await(container->dispose());
    BackendTest::TearDown();
  }
  // The source list is copied into the provider override, so it comes from the test and not over
  // HTTP; the ranking still goes through the backend. The function returns void because gtest's
  // ASSERT macros need that, and a timeout here ends open() but not the calling test.
  void open(std::vector<Source> sources) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSheetProfile, "P"};
        }));
    overrides.push_back(sourcesProvider.overrideWith(
        [sources](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, sources);
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    SourcePrioritySheetServices services;
    services.container = container.get();
    services.showSnackBar = [this](const QString& m) { snacks.push_back(m); };
    sheet = std::make_unique<SourcePrioritySheetModel>(services);
    sheet->start();
    ASSERT_TRUE(processEventsUntil(
        [&] { return sheet->view() != SourcePrioritySheetModel::View::Loading; }));
  }
  // The sheet on the model, opened in a scene of `width` × `height`; null
  // (with a failure) when the scene does not load.
  std::unique_ptr<QuickScene> openSheetScene(QQmlEngine& engine, int width, int height) {
    // The alias on the root lets C++ reach the sheet with property("sheet"), and the model enters
    // through `given`, filled from the map below.
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Sources\nItem {\n"
        "  property alias sheet: s\n"
        "  property SourcePrioritySheetModel given\n"
        "  ManageSourcePrioritySheet { id: s; model: parent.given }\n}\n";
    auto scene =
        std::make_unique<QuickScene>(engine, qml, kSheetFile, width, height,
                                     QVariantMap{{"given", QVariant::fromValue(sheet.get())}});
    if (!scene->root()) {
      ADD_FAILURE() << scene->error().toStdString();
      return nullptr;
    }
    scene->frame();
    QMetaObject::invokeMethod(scene->root()->property("sheet").value<QObject*>(), "open");
    return scene;
  }
  // A missing order gives an empty list, so a comparison fails cleanly instead of reading an empty
  // optional.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    const std::optional<std::vector<PriorityItem>> order = sheet->order();
    if (order) {
      for (const PriorityItem& item : *order) out.push_back(item.name);
    }
    return out;
  }
  std::string path() const {
    return std::string("/profiles/") + kSheetProfile + "/source-priorities";
  }
  // Replaces the whole ranking table, then numbers the ids from 1. rank({"c"}) leaves one row, c
  // at 1, and a and b unranked. It writes to the database directly, so no request is recorded for
  // it.
  void rank(const std::vector<std::string>& ids) {
    backend->db().run("DELETE FROM profile_source_priorities");
    int64_t order = 1;
    for (const auto& id : ids) {
      backend->db().run(
          "INSERT INTO profile_source_priorities (profile_id, source_id, priority_order) VALUES "
          "(?, ?, ?)",
          {std::string(kSheetProfile), id, order++});
    }
  }
  const std::vector<Source> three{sheetSource("a", "Attic", 1), sheetSource("b", "Bay", 2),
                                  sheetSource("c", "Cove", 3)};
  // Declared before the model, so that even without TearDown the model would be destroyed first.
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<SourcePrioritySheetModel> sheet;
  std::vector<QString> snacks;
};

TEST_F(SourcePrioritySheet, ListsInPriorityOrderAndSavesTheNewOrder) {
  // Ranked sources lead and the others follow by age: c, then a (day 1) and b (day 2).
  rank({"c"});
  open(three);
  EXPECT_EQ(sheet->view(), SourcePrioritySheetModel::View::List);
  EXPECT_EQ(names(), (std::vector<std::string>{"Cove", "Attic", "Bay"}));
  EXPECT_FALSE(sheet->dirty());
  EXPECT_EQ(sheet->rows()[0].toMap()["key"].toString(), "src:c");
  EXPECT_TRUE(sheet->rows()[0].toMap()["first"].toBool());

  sheet->move(0, 2);  // a drop: Cove lands last
  EXPECT_EQ(names(), (std::vector<std::string>{"Attic", "Bay", "Cove"}));
  // Index 1 is Bay at this point, and it changes places with Attic at 0.
  sheet->moveUp(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bay", "Attic", "Cove"}));
  EXPECT_TRUE(sheet->dirty());
  // A spy counts only what is emitted after it is made, so it has to exist before the save.
  QSignalSpy closed(sheet.get(), &SourcePrioritySheetModel::closeRequested);
  await(sheet->saveNow());
  EXPECT_EQ(closed.count(), 1);
  std::vector<nlohmann::json> puts;
  // Every PUT is collected, so a second, unwanted save fails the size check as well.
  for (const auto& call : backend->calls()) {
    if (call.method == "PUT") puts.push_back(nlohmann::json::parse(call.body));
  }
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0], (nlohmann::json{{"source_ids", {"b", "a", "c"}}}));
}

TEST_F(SourcePrioritySheet, OneSourceAsksForAnother) {
  open({sheetSource("a", "Attic", 1)});
  EXPECT_EQ(sheet->view(), SourcePrioritySheetModel::View::NeedMore);
}

TEST_F(SourcePrioritySheet, ResetForgetsTheRankingAndRebuildsOldestFirst) {
  rank({"c", "b", "a"});
  open(three);
  EXPECT_EQ(names(), (std::vector<std::string>{"Cove", "Bay", "Attic"}));
  // Makes the order dirty on purpose: the clean state and the oldest-first list afterwards show
  // that the reset also drops a move that was not saved.
  sheet->moveDown(0);
  await(sheet->resetNow());
  EXPECT_EQ(backend->count("DELETE", path()), 1u);
  EXPECT_FALSE(sheet->dirty());
  EXPECT_EQ(names(), (std::vector<std::string>{"Attic", "Bay", "Cove"}));
  EXPECT_TRUE(snacks.empty());
}

TEST_F(SourcePrioritySheet, AFailedSaveKeepsTheOrderAndTheSaveAction) {
  open(three);
  standin::Fault down;
  down.status = 500;
  // Scripted after open() and for PUT alone, so loading is untouched and only the save meets the
  // 500.
  backend->script("PUT", path(), down);
  // With no ranking the list starts as Attic, Bay, Cove; taking index 2 to 0 gives Cove, Attic,
  // Bay, which has to survive the failure.
  sheet->move(2, 0);
  QSignalSpy closed(sheet.get(), &SourcePrioritySheetModel::closeRequested);
  await(sheet->saveNow());
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(snacks, std::vector<QString>{"Something went wrong"});
  EXPECT_TRUE(sheet->dirty());
  EXPECT_FALSE(sheet->saving());
  EXPECT_EQ(names(), (std::vector<std::string>{"Cove", "Attic", "Bay"}));
}

// In the scene: Alt+Down moves the focused row, the save button appears and
// saves.
TEST_F(SourcePrioritySheet, TheSheetMovesARowByKeyboardAndSaves) {
  rank({"c"});
  open(three);
  QmlEngine engine;
  auto shown = openSheetScene(engine, 1280, 800);
  ASSERT_TRUE(shown);
  QuickScene& scene = *shown;
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "sourcePriorityRow-0"; }))
      << scene.focusedName().toStdString();
  // Nothing has moved yet, so there is nothing to save.
  EXPECT_FALSE(scene.find("sourcePrioritySave")->isVisible());
  // Reset asks first; confirming forgets the ranking.
  scene.click(scene.find("sourcePriorityReset"));
  QObject* dialog = scene.root()->findChild<QObject*>("sourcePriorityResetDialog");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  EXPECT_EQ(dialog->property("text").toString(), "Reset source order to default (oldest first)?");
  scene.click(scene.find("sourcePriorityResetConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("DELETE", path()) == 1; }));
  // The list keeps its rows while the reset runs; the rebuilt oldest-first
  // order shows that it ended (a move made before that would be dropped).
  ASSERT_TRUE(processEventsUntil([&] {
    return names() == std::vector<std::string>{"Attic", "Bay", "Cove"};
  }));
  ASSERT_TRUE(
      processEventsUntil([&] { return sheet->view() == SourcePrioritySheetModel::View::List; }));
  scene.settle();
  // Looked up again after the reset, since the list was rebuilt and an earlier pointer could
  // belong to an old row. The focus is then set by hand, as the clicks on the dialog came in
  // between.
  QQuickItem* first = scene.find("sourcePriorityRow-0");
  ASSERT_TRUE(first);
  first->forceActiveFocus(Qt::TabFocusReason);
  scene.tap(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bay", "Attic", "Cove"}));
  scene.settle();
  QQuickItem* save = scene.find("sourcePrioritySave");
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->isVisible());
  scene.click(save);
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("PUT", path()) == 1; }));
}

// TV mode: cards with Up and Down buttons instead of dragging. The first
// card's Up and the last card's Down are closed; after a move the pressed
// button keeps the focus on the card's new place (the other button of the
// card when that way is now closed); saving sends the new order.
TEST_F(SourcePrioritySheet, TvCardsMoveWithTheirButtonsAndKeepTheFocus) {
  // Declared first and so destroyed last: TV mode is in force while the model, engine and scene
  // are made and while the scene is torn down.
  TvModeOverride tv;
  open(three);
  QmlEngine engine;
  auto shown = openSheetScene(engine, 1920, 1080);
  ASSERT_TRUE(shown);
  QuickScene& scene = *shown;
  QObject* prioritySheet = scene.root()->property("sheet").value<QObject*>();
  // The kit's sheet is off in TV mode: the frosted sheet.
  EXPECT_FALSE(prioritySheet->property("kitRendering").toBool());
  auto card = [&](int i) { return scene.find(QStringLiteral("sourcePriorityCard-%1").arg(i)); };
  // Finds the button afresh at each call, because a move changes which item sits at a place; null
  // when the card is not there.
  auto button = [&](int i, bool up) {
    QQuickItem* c = card(i);
    return c ? QuickScene::findUnder(c, up ? "tvReorderUp" : "tvReorderDown") : nullptr;
  };
  // The check for a focused item comes first: without it, no focus and a missing button would both
  // be null and compare equal.
  auto focusedOn = [&](int i, bool up) {
    return processEventsUntil([&] { return scene.focused() && scene.focused() == button(i, up); });
  };
  // The first card's Up is closed: the sheet opens on its Down.
  ASSERT_TRUE(focusedOn(0, false)) << scene.focusedName().toStdString();
  EXPECT_EQ(scene.find("sourcePriorityHint")->property("text").toString(),
            "Use the Up and Down buttons to reorder sections with your remote.");
  EXPECT_EQ(scene.find("sourcePriorityList")->isVisible(), false);
  struct Open {
    int card;
    bool up, down;
  };
  for (const Open& o : {Open{0, false, true}, Open{1, true, true}, Open{2, true, false}}) {
    EXPECT_EQ(button(o.card, true)->isEnabled(), o.up) << o.card;
    EXPECT_EQ(button(o.card, false)->isEnabled(), o.down) << o.card;
  }

  scene.tap(Qt::Key_Return);  // Attic one down
  EXPECT_EQ(names(), (std::vector<std::string>{"Bay", "Attic", "Cove"}));
  ASSERT_TRUE(focusedOn(1, false));
  scene.tap(Qt::Key_Return);  // and down again: now last, its Down closed
  EXPECT_EQ(names(), (std::vector<std::string>{"Bay", "Cove", "Attic"}));
  ASSERT_TRUE(focusedOn(2, true));
  scene.tap(Qt::Key_Return);  // Up: the pressed button stays focused
  EXPECT_EQ(names(), (std::vector<std::string>{"Bay", "Attic", "Cove"}));
  ASSERT_TRUE(focusedOn(1, true));
  EXPECT_EQ(card(1)->property("title").toString(), "Attic");

  QQuickItem* save = scene.find("sourcePrioritySave");
  ASSERT_TRUE(save && save->isVisible());
  // Return acts on the focused item, which is still a card's Up button here, so the focus has to
  // go to the save button first.
  save->forceActiveFocus(Qt::TabFocusReason);
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("PUT", path()) == 1; }));
  // The wait above found exactly one PUT, so this body check runs once and cannot pass by finding
  // nothing.
  for (const auto& call : backend->calls()) {
    if (call.method == "PUT") {
      EXPECT_EQ(nlohmann::json::parse(call.body),
                (nlohmann::json{{"source_ids", {"b", "a", "c"}}}));
    }
  }
}

TEST(SourcePriorityNavRow, ShowsWithSomethingToOrderOrWhenOpenedForIt) {
  struct Case {
    int sources, addons;
    bool target;
    SourcePriorityRowMode expected;
  };
  // A source and an add-on together make two things to order, as two sources do. One source alone
  // hides the row, unless it was opened as the target, which makes it inert. Two add-ons without a
  // source are inert for a target too.
  for (const Case& c : std::vector<Case>{{2, 0, false, SourcePriorityRowMode::row},
                                         {1, 1, false, SourcePriorityRowMode::row},
                                         {1, 0, false, SourcePriorityRowMode::hidden},
                                         {1, 0, true, SourcePriorityRowMode::inert},
                                         {0, 2, true, SourcePriorityRowMode::inert}}) {
    EXPECT_EQ(sourcePriorityRowMode(c.sources, c.addons, c.target), c.expected)
        << c.sources << " " << c.addons << " " << c.target;
  }
}

}  // namespace
}  // namespace ombrix::test
