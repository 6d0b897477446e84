// The manage-categories sheet's model against the stand-in: the working
// order from the stored tables, Save as one upload, Reset, visibility per
// member at once, failures that keep what is shown, and single-place moves
// of categories, sections and add-on rails.
#include <gtest/gtest.h>

#include "app/catalogue/category_list_rules.h"
#include "app/catalogue/category_list_world.h"
#include "app/catalogue/manage_categories_sheet_model.h"
#include "providers/catalogue_section_cells.h"
#include "providers/category_order_cells.h"

namespace ombrix::test {
namespace {

using Sec = CatalogueSection;

// Adds one sheet to the world and records what it tells its owner. Reports and close requests add
// up over a whole test and are not cleared by a second show().
class ManageCategoriesSheet : public CategoryListWorld {
 protected:
  // The sheet works on the container by plain pointer, so it must be gone before close() disposes
  // of that container.
  void closing() override { sheet.reset(); }
  // Returns once the sheet shows its content, so tests can read the rows straight away. Inputs are
  // taken by value, so one set can be reused or moved in.
  void show(const std::string& type, CategoryListInputs in = {}) {
    open(std::move(in));
    ManageCategoriesSheetModel::Services s;
    s.container = container.get();
    s.report = [this](const QString& m) { reports.push_back(m.toStdString()); };
    sheet = std::make_unique<ManageCategoriesSheetModel>(std::move(s), type, false);
    // Connected before events are processed, so no early request to close is missed. The
    // connection ends with the sheet.
    QObject::connect(sheet.get(), &ManageCategoriesSheetModel::closeRequested,
                     [this] { ++closes; });
    // A failed assertion here leaves show() but not the calling test, which then goes on with a
    // sheet that is still loading.
    ASSERT_TRUE(processEventsUntil(
        [&] { return sheet->kind() == ManageCategoriesSheetModel::Kind::content; }));
  }
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (const ManageableCategory& c : sheet->categories()->categories()) out.push_back(c.id);
    return out;
  }
  // The body's "orders" of the one recorded PUT as (id, position) pairs.
  std::vector<std::pair<std::string, int64_t>> uploaded(const std::string& type) {
    // Pairs from several uploads would be appended one after another, so a doubled save shows as a
    // list that is too long.
    std::vector<std::pair<std::string, int64_t>> out;
    for (const standin::RecordedCall& call : backend->calls()) {
      if (call.method != "PUT" || call.path != ordersPath(type)) continue;
      // Parsing with exceptions off turns a broken body into a value that is no object. The check
      // below then reports it with its text instead of ending the test with an exception.
      const nlohmann::json body = nlohmann::json::parse(call.body, nullptr, false);
      if (!body.is_object() || !body.contains("orders")) {
        ADD_FAILURE() << "body: " << call.body;
        continue;
      }
      for (const auto& o : body["orders"]) {
        out.emplace_back(o["category_id"].get<std::string>(), o["custom_order"].get<int64_t>());
      }
    }
    return out;
  }
  // Reads the row through the model's role, the way a view does, and not from the category itself.
  bool hiddenRow(int index) const {
    return sheet->categories()
        ->data(sheet->categories()->index(index), ManageCategoryRows::HiddenRole)
        .toBool();
  }

  std::unique_ptr<ManageCategoriesSheetModel> sheet;
  std::vector<std::string> reports;
  int closes = 0;
};

TEST_F(ManageCategoriesSheet, SaveUploadsTheWorkingOrderOnceAndCloses) {
  // Drama is last in the catalogue, so finding it first proves that the stored order was applied.
  storeOrder("movie", {"drama"});
  show("movie");
  EXPECT_EQ(sheet->title(), "Manage Movies Categories");
  EXPECT_TRUE(sheet->showSections());
  // The stored one first, then the rest in data order.
  EXPECT_EQ(order(), (std::vector<std::string>{"drama", "action", "comedy"}));
  EXPECT_FALSE(sheet->orderEdited());
  sheet->moveCategory(0, 2);  // dragged to the end
  EXPECT_EQ(order(), (std::vector<std::string>{"action", "comedy", "drama"}));
  EXPECT_TRUE(sheet->orderEdited());
  // Forgets the requests made while opening, so the counts below belong to the save alone.
  backend->clearCalls();
  sheet->save();
  // Read before any event is processed: the flag must already be set when save() returns, since it
  // is what makes the second call do nothing.
  EXPECT_TRUE(sheet->saving());
  sheet->save();  // ignored while saving
  ASSERT_TRUE(processEventsUntil([&] { return closes == 1; }));
  EXPECT_FALSE(sheet->saving());
  EXPECT_EQ(backend->count("PUT", ordersPath("movie")), 1u);
  // The whole list goes up, renumbered from 0, and not just the category that moved.
  EXPECT_EQ(uploaded("movie"), (std::vector<std::pair<std::string, int64_t>>{
                                   {"action", 0}, {"comedy", 1}, {"drama", 2}}));
  EXPECT_EQ(storedOrder("movie"), (std::vector<std::string>{"action", "comedy", "drama"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ManageCategoriesSheet, AFailedSaveKeepsTheSheetAndItsOrder) {
  show("movie");
  // A step past either end must neither change the order nor mark it as edited, or Save would have
  // something to send for nothing.
  sheet->moveCategoryUp(0);    // the first cannot move up
  sheet->moveCategoryDown(2);  // nor the last down
  EXPECT_EQ(order(), (std::vector<std::string>{"action", "comedy", "drama"}));
  EXPECT_FALSE(sheet->orderEdited());
  // Comedy goes from place 1 to 2. A real change is needed here, so that its survival after the
  // refusal can be seen.
  sheet->moveCategoryDown(1);
  const std::vector<std::string> moved{"action", "drama", "comedy"};
  ASSERT_EQ(order(), moved);
  standin::Fault refused;
  refused.status = 500;
  // The fault is tied to this method and path, so the requests that fill the sheet are not
  // touched.
  backend->script("PUT", ordersPath("movie"), refused);
  sheet->save();
  ASSERT_TRUE(processEventsUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports, (std::vector<std::string>{"Something went wrong"}));
  EXPECT_FALSE(sheet->saving()) << "Save is enabled again";
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(order(), moved);
  EXPECT_TRUE(sheet->orderEdited());
  // No order was stored before, so an empty table shows that the refused upload left nothing
  // behind.
  EXPECT_TRUE(storedOrder("movie").empty());
}

TEST_F(ManageCategoriesSheet, ResetDeletesTheOrderAndRebuildsFromTheServer) {
  // Both types get an order, so that a reset reaching beyond its own type would be noticed.
  storeOrder("movie", {"comedy", "drama", "action"});
  storeOrder("series", {"shows"});
  show("movie");
  ASSERT_EQ(order(), (std::vector<std::string>{"comedy", "drama", "action"}));
  // Action goes from place 2 to 0, which gives action, comedy, drama. That is also the order after
  // a reset, so the wait below looks at the request and the edited flag and not at the order.
  sheet->moveCategory(2, 0);
  ASSERT_TRUE(sheet->orderEdited());
  backend->clearCalls();
  sheet->reset();
  // The DELETE is recorded before the sheet has rebuilt itself, so the wait also needs the flag
  // cleared and the content back.
  ASSERT_TRUE(processEventsUntil([&] {
    return backend->count("DELETE", ordersPath("movie")) == 1 && !sheet->orderEdited() &&
           sheet->kind() == ManageCategoriesSheetModel::Kind::content;
  }));
  EXPECT_EQ(order(), (std::vector<std::string>{"action", "comedy", "drama"}));
  EXPECT_EQ(storedOrder("series"), (std::vector<std::string>{"shows"})) << "another type stays";
  EXPECT_TRUE(reports.empty());

  // A failing reset reports and keeps the list.
  sheet->moveCategory(0, 1);
  standin::Fault refused;
  refused.status = 500;
  refused.status = 400;
  backend->script("DELETE", ordersPath("movie"), refused);
  sheet->reset();
  ASSERT_TRUE(processEventsUntil([&] { return !reports.empty(); }));
  // Both the move made before the refused reset and its edited mark are still there, so it can
  // still be saved.
  EXPECT_EQ(order(), (std::vector<std::string>{"comedy", "action", "drama"}));
  EXPECT_TRUE(sheet->orderEdited());
}

TEST_F(ManageCategoriesSheet, TheLiveSheetHidesAndShowsEveryMemberAtOnce) {
  show("live");
  EXPECT_EQ(sheet->title(), "Manage Live TV Categories");
  EXPECT_FALSE(sheet->showSections());
  EXPECT_TRUE(sheet->sections().isEmpty());
  EXPECT_TRUE(sheet->rails().isEmpty());
  // news1, news2 and news3 come from three sources but share a name, so they make one row with
  // three members.
  ASSERT_EQ(sheet->categories()->count(), 1);
  ASSERT_EQ(sheet->categories()->categories()[0].members.size(), 3u);
  EXPECT_EQ(
      sheet->categories()->data(sheet->categories()->index(0), ManageCategoryRows::SubtitleRole),
      "Shown first on home");

  backend->clearCalls();
  // One tap on the merged row sends one POST for each of its three members.
  sheet->toggleCategory(0);
  // The row turns as the change goes out; the members' requests end after.
  EXPECT_TRUE(processEventsUntil(
      [&] { return hiddenRow(0) && backend->count("POST", hiddenPath()) == 3u; }));
  EXPECT_EQ(backend->count("POST", hiddenPath()), 3u);
  EXPECT_FALSE(sheet->orderEdited()) << "visibility is not an order change";
  sheet->toggleCategory(0);
  EXPECT_TRUE(processEventsUntil(
      [&] { return !hiddenRow(0) && backend->count("DELETE", hiddenPath()) == 3u; }));
  EXPECT_EQ(backend->count("DELETE", hiddenPath()), 3u);

  // A refused visibility change reports and leaves the row as it was.
  standin::Fault refused;
  refused.status = 500;
  backend->script("POST", hiddenPath(), refused);
  sheet->toggleCategory(0);
  ASSERT_TRUE(processEventsUntil([&] { return !reports.empty(); }));
  // Looks at the first report alone and leaves open whether the other members add more.
  EXPECT_EQ(reports.front(), "Something went wrong");
  EXPECT_FALSE(hiddenRow(0));
}

TEST_F(ManageCategoriesSheet, DraggingOnePlaceDownMovesExactlyOnePlace) {
  CategoryListInputs in;
  // A rail's key is its add-on id and catalogue id, so these three are a:1, b:2 and c:3 in the
  // preferences below.
  in.rails = {
      StremioCatalogRail{
          .title = "A", .addonId = "a", .installationId = "i", .type = "movie", .catalogId = "1"},
      StremioCatalogRail{
          .title = "B", .addonId = "b", .installationId = "i", .type = "movie", .catalogId = "2"},
      StremioCatalogRail{
          .title = "C", .addonId = "c", .installationId = "i", .type = "movie", .catalogId = "3"}};
  show("movie", in);
  // show() waits for the content, and the rails are awaited separately.
  ASSERT_TRUE(processEventsUntil([&] { return sheet->rails().size() == 3; }));

  // The second number is the place after the move: action goes from 0 to 1. Read as "insert before
  // place 1", the same call would move nothing.
  sheet->moveCategory(0, 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"comedy", "action", "drama"}));

  sheet->moveSection(0, 1);
  // Unlike a category move, which waits for Save, this one is written to the preferences, so the
  // new order is awaited.
  ASSERT_TRUE(processEventsUntil([&] { return sheet->shownSections().front() == Sec::favorites; }));
  EXPECT_EQ(sheet->shownSections(),
            (std::vector<Sec>{Sec::favorites, Sec::popular, Sec::continueWatching,
                              Sec::recentlyAdded, Sec::recommendations, Sec::stremioCatalogs}));
  // Finding the text at position 0 means "starts with"; the rest of the stored order is left open.
  // A missing preference becomes an empty text and fails.
  EXPECT_EQ(pref("catalogue_section_order_movie").value_or("").rfind("favorites,popular,", 0), 0u);

  sheet->moveRail(0, 1);
  ASSERT_TRUE(processEventsUntil([&] { return stremioRailKey(sheet->shownRails()[0]) == "b:2"; }));
  EXPECT_EQ(pref("stremio_catalog_order_movie"), "b:2,a:1,c:3");

  // The eyes write at once and change no order.
  sheet->toggleSection(0);
  sheet->toggleRail(2);
  ASSERT_TRUE(processEventsUntil([&] {
    return pref("hidden_catalogue_sections_movie") == "favorites" &&
           pref("hidden_stremio_catalogs_movie") == "c:3";
  }));
  // A hidden section or rail stays in the sheet with its flag set, since it could not be shown
  // again otherwise.
  EXPECT_TRUE(sheet->sections()[0].toMap()["hidden"].toBool());
  EXPECT_TRUE(sheet->rails()[2].toMap()["hidden"].toBool());
  EXPECT_TRUE(sheet->orderEdited()) << "only the category move counts";
}

}  // namespace
}  // namespace ombrix::test
