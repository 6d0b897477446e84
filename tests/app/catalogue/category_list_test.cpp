// The films and series tab's category list and its rules without views:
// which sections show and in what order, the add-on rails in the profile's
// order, the empty state, and category rows that read their preview only
// when built and take no space without one.
#include <gtest/gtest.h>

#include "app/catalogue/category_list_model.h"
#include "app/catalogue/category_list_rules.h"
#include "app/catalogue/category_list_world.h"
#include "app/catalogue/category_row_model.h"
#include "app/home/content_row_model.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_section_cells.h"

namespace ombrix::test {
namespace {

using Sec = CatalogueSection;

// Builds a movie rail whose key is "addon:catalogue", so listRail("a", "1") is "a:1" in the saved
// orders and hidden sets below. Preview ids append the index to both parts, as in "a10", which
// keeps them distinct within a rail.
StremioCatalogRail listRail(const std::string& addon, const std::string& catalogue,
                            const std::string& installation = "inst", size_t previews = 1) {
  StremioCatalogRail r;
  r.title = "Rail " + addon + ":" + catalogue;
  r.addonId = addon;
  r.installationId = installation;
  r.type = "movie";
  r.catalogId = catalogue;
  for (size_t i = 0; i < previews; ++i) {
    r.previews.push_back(StremioMetaPreview{
        .id = addon + catalogue + std::to_string(i), .type = "movie", .name = "P"});
  }
  return r;
}

// The installation id is put in front because two installations of one add-on share a rail key;
// "one/b:2" and "two/b:2" can then be told apart.
std::vector<std::string> railKeysOf(const std::vector<StremioCatalogRail>& rails) {
  std::vector<std::string> out;
  for (const StremioCatalogRail& r : rails)
    out.push_back(r.installationId + "/" + stremioRailKey(r));
  return out;
}

TEST(CategoryListRules, OrderedRailsFollowTheSavedKeysOnceEach) {
  const std::vector<StremioCatalogRail> rails{listRail("a", "1"), listRail("b", "2"),
                                              listRail("c", "3")};
  struct Case {
    const char* name;
    std::vector<std::string> hidden;
    std::vector<std::string> order;
    std::vector<StremioCatalogRail> rails;
    std::vector<std::string> shown;
  };
  // A rail kept off the tab by its own flag, without being in the hidden set.
  StremioCatalogRail offTab = listRail("d", "4");
  offTab.showInCatalogue = false;
  const Case cases[] = {
      {"saved order first", {}, {"b:2", "a:1"}, rails, {"inst/b:2", "inst/a:1", "inst/c:3"}},
      {"a hidden rail", {"a:1"}, {"b:2", "a:1"}, rails, {"inst/b:2", "inst/c:3"}},
      {"unknown keys ignored", {}, {"x:9", "c:3"}, rails, {"inst/c:3", "inst/a:1", "inst/b:2"}},
      {"off the tab", {}, {}, {rails[0], offTab}, {"inst/a:1"}},
      {"two installations of one key in its place",
       {},
       {"b:2"},
       {listRail("a", "1"), listRail("b", "2", "one"), listRail("b", "2", "two")},
       {"one/b:2", "two/b:2", "inst/a:1"}},
      {"one identity once", {}, {"a:1", "a:1"}, {rails[0], rails[0]}, {"inst/a:1"}},
  };
  // In the first case the saved keys b:2 and a:1 come first, and c:3, which has no saved place,
  // follows in data order. A saved key that matches two installations places both, and a repeated
  // key or rail still gives one entry.
  for (const Case& c : cases) {
    EXPECT_EQ(railKeysOf(orderedRails(c.hidden, c.order, c.rails)), c.shown) << c.name;
  }
  // The sheet keeps hidden and off-tab rails, saved ones first.
  EXPECT_EQ(railKeysOf(sheetRailOrder({"c:3", "x:1"}, rails)),
            (std::vector<std::string>{"inst/c:3", "inst/a:1", "inst/b:2"}));
}

TEST(CategoryListRules, SectionRowsFollowOrderHiddenSetAndContent) {
  // Everything has content here, so only the order and the hidden set decide the rows. The rails
  // field is a count: 2 gives two rows.
  CatalogueSectionContent all{.popular = true,
                              .favorites = true,
                              .continueWatching = true,
                              .recentlyAdded = true,
                              .recommendations = true,
                              .addonsInstalled = true,
                              .rails = 2};
  const std::vector<Sec> order{Sec::stremioCatalogs, Sec::recommendations,  Sec::popular,
                               Sec::favorites,       Sec::continueWatching, Sec::recentlyAdded};
  using Row = CatalogueSectionRow;
  // Six sections less two hidden leaves four, and the rails section expands into one row per rail,
  // so five rows result. Only rail rows carry an index; the others have nullopt.
  EXPECT_EQ(catalogueSectionRows(order, {Sec::favorites, Sec::recentlyAdded}, all),
            (std::vector<Row>{{Sec::stremioCatalogs, 0},
                              {Sec::stremioCatalogs, 1},
                              {Sec::recommendations, std::nullopt},
                              {Sec::popular, std::nullopt},
                              {Sec::continueWatching, std::nullopt}}));
  // Without an installed add-on the rails section is skipped, hidden or not.
  CatalogueSectionContent noAddon = all;
  // The rail count stays at 2, which shows that the missing add-on alone removes the section.
  noAddon.addonsInstalled = false;
  EXPECT_EQ(catalogueSectionRows({Sec::stremioCatalogs, Sec::popular}, {}, noAddon),
            (std::vector<Row>{{Sec::popular, std::nullopt}}));
  // Sections with nothing to show take no row.
  EXPECT_TRUE(
      catalogueSectionRows(order, {}, CatalogueSectionContent{.addonsInstalled = true}).empty());
}

TEST(CategoryListRules, StoredPositionsSortTheSheetsCategories) {
  const auto cat = [](const char* id, const char* name) {
    return ManageableCategory{.id = id, .name = name, .type = "movie", .members = {}};
  };
  const std::vector<ManageableCategory> data{cat("a", "A"), cat("b", "B"), cat("c", "C"),
                                             cat("d", "D")};
  const auto ids = [](const std::vector<ManageableCategory>& list) {
    std::string out;
    for (const ManageableCategory& c : list) out += c.id;
    return out;
  };
  EXPECT_EQ(ids(sortManageableCategories(data, {}, {})), "abcd") << "no position";
  // c has position 1 by id and d position 0 by its "name|type" key, so they sort as d, c; a and b
  // have no position and come after them.
  EXPECT_EQ(ids(sortManageableCategories(data, {{"c", 1}}, {{"D|movie", 0}})), "dcab")
      << "some have one; the rest follow in data order";
  // b has 5 by id and 0 by name, and a has 1 by name. With the id winning, a (1) precedes b (5);
  // had the name won, the result would be "bacd".
  EXPECT_EQ(ids(sortManageableCategories(data, {{"b", 5}}, {{"B|movie", 0}, {"A|movie", 1}})),
            "abcd")
      << "the id table wins over the name";

  // A merged category is hidden only when every member is.
  ManageableCategory merged{.id = "m", .name = "M", .type = "live", .members = {}};
  for (const char* id : {"x", "y", "z"}) merged.members.push_back({id, "s", "M", "live"});
  // Two of the three members are hidden, which is not enough to hide the merged category.
  EXPECT_FALSE(manageableCategoryHidden(merged, {"x", "y"}));
  EXPECT_TRUE(manageableCategoryHidden(merged, {"x", "y", "z"}));
  // This category has no members, so it does not count as hidden even though its own id is in the
  // set.
  EXPECT_FALSE(manageableCategoryHidden(cat("e", "E"), {"e"}));

  // Index 2 is the last that animates in, and either flag being true stops the animation even for
  // index 0.
  EXPECT_TRUE(categoryListRowAnimatesIn(2, false, false));
  EXPECT_FALSE(categoryListRowAnimatesIn(3, false, false));
  EXPECT_FALSE(categoryListRowAnimatesIn(0, true, false));
  EXPECT_FALSE(categoryListRowAnimatesIn(0, false, true));
  EXPECT_EQ(categoryListEntranceMs(2), 560);
}

// Fixture that runs the list model without QML. A test calls open() to set up the data and show()
// to create the model, and uses build() to stand in for the view creating a category row.
class CategoryListView : public CategoryListWorld {
 protected:
  // The preview rows were handed a plain pointer to the list, so they are destroyed before it.
  void closing() override {
    previews.clear();
    list.reset();
  }
  void show(const std::string& kind = "movie") {
    list = std::make_unique<CategoryListModel>(services(), kind);
    // Leaving the loading state is not enough: the sections, the hidden set and the add-ons arrive
    // through providers of their own, and the rows depend on them. The wait after this has a
    // condition that is never met, so it simply runs the event loop for 30 ms to let late updates
    // land.
    ASSERT_TRUE(processEventsUntil([&] {
      return list->kind() != CategoryListModel::Kind::loading &&
             container->read(catalogueSectionsProvider(kind)).hasValue() &&
             container->read(hiddenCatalogueSectionsProvider(kind)).hasValue() &&
             container->read(stremioAddonsProvider).hasValue();
    }));
    (void)processEventsUntil([] { return false; }, std::chrono::milliseconds(30));
  }
  // The entries' keys in order.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& item : list->rows()->items()) out.push_back(item.key);
    return out;
  }
  // Sets the list, id and type before start(), as the read needs them. The fixture owns the row,
  // and the returned pointer stays valid until closing(), because growth of the vector moves the
  // unique_ptrs and not the rows.
  CategoryPreviewRow* build(const std::string& id) {
    auto row = std::make_unique<CategoryPreviewRow>();
    row->setList(list.get());
    row->setCategoryId(QString::fromStdString(id));
    row->setCategoryType(QStringLiteral("movie"));
    row->start();
    previews.push_back(std::move(row));
    return previews.back().get();
  }

  std::unique_ptr<CategoryListModel> list;
  std::vector<std::unique_ptr<CategoryPreviewRow>> previews;
};

TEST_F(CategoryListView, SectionsFollowTheStoredOrderAndHiddenSet) {
  CategoryListInputs in;
  in.popular = {listTitle("p1"), listTitle("p2")};
  in.favorites = {listTitle("f1")};
  in.watching = {
      WatchHistoryItem{.channelId = "w1",
                       .channel = std::make_shared<const Channel>(listTitle("w1"))},
      WatchHistoryItem{.channelId = "w2",
                       .channel = std::make_shared<const Channel>(listTitle("w2", "series"))}};
  in.recent = {listTitle("r1")};
  in.recommended = {listTitle("c1")};
  // 25 previews, more than the 20 cards a rail shows, so that the cut is visible.
  in.rails = {listRail("a", "1", "inst", 25)};
  // The stored order names only three sections. Continue watching and recently added are not in it
  // and follow after popular, while favorites is hidden and gets no row.
  in.prefs = {{"catalogue_section_order_movie", "recommendations,stremioCatalogs,popular"},
              {"hidden_catalogue_sections_movie", "favorites"}};
  open(in);
  show();
  EXPECT_EQ(list->kind(), CategoryListModel::Kind::content);
  // No add-on installed: the rails are skipped, though not hidden.
  EXPECT_EQ(keys(),
            (std::vector<std::string>{"recommendations", "popular", "movie_continue_watching",
                                      "recentlyAdded", "category:action", "category:comedy",
                                      "category:drama", "manage-categories"}));
  EXPECT_EQ(list->managerLabel(), "Manage Movies Categories");

  // With an add-on, the rail takes its place: 20 of 25 previews and a
  // see-all to the add-on's catalogue.
  in.addon = true;
  // Opens the world again with the same inputs plus the add-on; show() then replaces the list
  // model.
  open(in);
  show();
  // The rail is second, just as stored after recommendations. Its key holds installation, type and
  // catalogue.
  ASSERT_EQ(keys().at(1), "stremio-catalog:inst:movie:1");
  // The cast gives null if the row is a model of another type, which the next check catches.
  auto* rail = qobject_cast<ContentRowModel*>(list->rows()->items()[1].row.data());
  ASSERT_TRUE(rail);
  EXPECT_EQ(rail->cards()->count(), 20);
  EXPECT_TRUE(rail->seeAllInHeader());
  rail->seeAll();
  // The route carries the add-on, type and catalogue in its path, and the installation as a query
  // so that the right one of several is opened.
  EXPECT_EQ(pushed, (std::vector<std::string>{"/stremio-catalog/a/movie/1?installation=inst"}));

  // A hidden section leaves at once; the rows after it keep their models.
  QObject* popular = list->rows()->items()[2].row.data();
  // Toggling a visible section hides it. Recommendations was the first row, so the rail moves to
  // the front and popular from index 2 to 1.
  await(container->read(hiddenCatalogueSectionsProvider("movie").notifier())
            .toggle(Sec::recommendations));
  ASSERT_TRUE(processEventsUntil([&] { return keys().front() == "stremio-catalog:inst:movie:1"; }));
  // The same pointer means that the row model was kept, not rebuilt with equal content.
  EXPECT_EQ(list->rows()->items()[1].row.data(), popular);

  list = std::make_unique<CategoryListModel>(services(), "series");
  EXPECT_EQ(list->managerLabel(), "Manage Series Categories");
}

TEST_F(CategoryListView, HiddenSectionsAndNoCategoriesShowTheEmptyState) {
  CategoryListInputs in;
  in.popular = {listTitle("p1")};
  // All six sections are hidden, so the popular title given above does not produce a row.
  in.prefs = {{"hidden_catalogue_sections_series",
               "popular,favorites,continueWatching,recentlyAdded,recommendations,stremioCatalogs"}};
  open(in);
  // The series category of the catalogue hidden on the backend: none left.
  standin::Fault hidden;
  // The scripted reply is a successful one; it is used to supply the body, not to make the request
  // fail.
  hidden.status = 200;
  hidden.body = {{"hidden",
                  {{{"id", "h1"},
                    {"name", "Shows"},
                    {"type", "series"},
                    {"source_id", "s1"},
                    {"local_category_id", "shows"}}}}};
  // Scripted before show() creates the list model, so the model's first read of the hidden
  // categories already gets this reply.
  backend->script("GET", std::string("/profiles/") + kListProfile + "/hidden-categories", hidden);
  show("series");
  EXPECT_EQ(list->kind(), CategoryListModel::Kind::empty);
  EXPECT_EQ(list->rows()->count(), 0) << "no manager entry either";
  EXPECT_EQ(list->emptyTitle(), "No series");
  EXPECT_EQ(list->emptyMessage(), "Add a source with series content to get started");
}

TEST_F(CategoryListView, RowsReadTheirPreviewOnlyWhenBuiltAndEmptyOnesTakeNoSpace) {
  open();
  show();
  // The list has reached its content without reading a preview, since those reads belong to the
  // rows.
  EXPECT_EQ(list->previewReads(), 0);
  CategoryPreviewRow* action = build("action");
  CategoryPreviewRow* comedy = build("comedy");
  // Both rows must leave the loading state, whether they end with cards or with nothing.
  ASSERT_TRUE(processEventsUntil([&] {
    return action->status() != CategoryPreviewRow::Status::loading &&
           comedy->status() != CategoryPreviewRow::Status::loading;
  }));
  // One read for each of the two built rows; drama is in the list but was never built, so it adds
  // none.
  EXPECT_EQ(list->previewReads(), 2);
  ASSERT_EQ(action->status(), CategoryPreviewRow::Status::shown);
  EXPECT_EQ(action->row()->name(), "Action");
  EXPECT_EQ(action->row()->cards()->count(), 2);
  // An empty category ends as "nothing" with a null row, a state distinct from loading, so a view
  // can give it no height.
  EXPECT_EQ(comedy->status(), CategoryPreviewRow::Status::nothing);
  EXPECT_EQ(comedy->row(), nullptr);
}

// The descriptors fail once: the error view, and its retry reads them again.
class CategoryListFailure : public CategoryListView {
 protected:
  // Replaces the movie descriptors with a task that fails on its first run and afterwards returns
  // the action category alone.
  std::vector<state::ProviderOverride> extraOverrides() override {
    std::vector<state::ProviderOverride> o;
    o.push_back(moviesCategoryDescriptorsProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<CategoryDescriptorList> {
          // The post-increment makes only the first read throw. As this is a coroutine, the
          // exception is kept in the task and reaches whoever awaits it.
          if (reads++ == 0) throw std::runtime_error("disk gone");
          co_return CategoryDescriptorList{
              {.id = "action", .sourceId = "s1", .name = "Action", .type = "movie"}};
        }));
    return o;
  }
  // Kept in the fixture, not in the lambda, so the count carries over from the failed read to the
  // retry.
  int reads = 0;
};

TEST_F(CategoryListFailure, FailedCategoriesShowTheErrorWithARetry) {
  open();
  // show() waits only for the list to stop loading, so it also returns when the list ends in an
  // error.
  show();
  EXPECT_EQ(list->kind(), CategoryListModel::Kind::error);
  EXPECT_EQ(list->errorText(), "Failed to load content");
  // The retry runs the override a second time; reads is now 1, so it returns its data.
  list->retry();
  ASSERT_TRUE(processEventsUntil([&] { return list->kind() == CategoryListModel::Kind::content; }));
  // Only action is listed, as the override replaces the usual descriptors, and the manager's entry
  // is back with the content.
  EXPECT_EQ(keys(), (std::vector<std::string>{"category:action", "manage-categories"}));
}

}  // namespace
}  // namespace ombrix::test
