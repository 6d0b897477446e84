// The category picker and the hidden-categories row over the stand-in
// backend: sections and tabs, single and bulk writes through the registry,
// failures, and the closing steps that restore categories shown again.
#include "category_picker_world.h"

#include "app/sources/hidden_categories_row_model.h"
#include "core/sync/sync_coordinator.h"
#include "models/category_id.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/category_picker_cells.h"
#include "providers/hidden_category_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix::test {
namespace {

using PickerView = CategoryPickerModel::View;
using tools::XtreamPanel;

// Hidden rows go straight into the server's database, so they are written before openPicker()
// reads the profile's list; written later, they would not be in the counts read at opening.
TEST_F(CategoryPickerWorld, SectionsFollowTheSourceAndTheTypeChosen) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  addPlaylist("m2", "Other", "http://o.example/list.m3u");
  auto live = numbered("m1", "live", "News", 10);
  auto groups = numbered("m1", "m3u_group", "Group", 3);
  auto other = numbered("m2", "series", "Show", 2);
  std::vector<CategorySummary> all = live;
  all.insert(all.end(), groups.begin(), groups.end());
  all.insert(all.end(), other.begin(), other.end());
  seed(all);
  // Names count from 1 and indexes from 0, so live[2] is "News 3" and live[7] is "News 8". That
  // gives "2/10 hidden" on the live tab and a hidden third row next to a visible fourth one.
  hiddenOnServer(live[2]);
  hiddenOnServer(live[7]);

  CategoryPickerModel& p = openPicker();
  ASSERT_EQ(p.view(), PickerView::Content);
  // Two sources own categories: the choice shows, the first is taken.
  EXPECT_TRUE(p.showSourceChoice());
  EXPECT_EQ(p.sourceNames(), (QStringList{"Playlist", "Other"}));
  EXPECT_EQ(p.sourceIndex(), 0);
  // Playlist groups are listed under films.
  EXPECT_EQ(tabTexts(), (QStringList{"Live TV 2/10 hidden", "Movies 0/3 hidden"}));
  EXPECT_EQ(p.headerTitle(), "Live TV");
  EXPECT_EQ(p.headerHiddenText(), "2/10 hidden");
  EXPECT_EQ(p.headerActionText(), "Hide all");
  EXPECT_EQ(shownRows()[2], (std::pair<std::string, bool>{"News 3", true}));
  EXPECT_EQ(shownRows()[3], (std::pair<std::string, bool>{"News 4", false}));

  // Counts how often the model asks for the list to start over. Choosing films makes it 1,
  // choosing films again leaves it at 1, and changing the source makes it 2.
  int restarts = 0;
  QObject::connect(&p, &CategoryPickerModel::listRestarted, [&] { ++restarts; });
  p.selectType(1);
  EXPECT_EQ(p.headerTitle(), "Movies");
  EXPECT_EQ(shownRows().size(), 3u);
  EXPECT_EQ(restarts, 1);
  p.selectType(1);
  EXPECT_EQ(restarts, 1);

  // Another source resets the type to its first section.
  p.selectSource(1);
  EXPECT_EQ(p.sourceIndex(), 1);
  EXPECT_EQ(tabTexts(), (QStringList{"Series 0/2 hidden"}));
  EXPECT_EQ(p.shownSource(), std::optional<std::string>("m2"));
  EXPECT_EQ(restarts, 2);
  // Films was the last type chosen for this source, yet coming back lands on its first section:
  // the type is not remembered per source.
  p.selectSource(0);
  EXPECT_EQ(p.headerTitle(), "Live TV");
}

// Covers both ends in one container: first a source without categories, then the same source with
// two films.
TEST_F(CategoryPickerWorld, OneSourceNeedsNoChoiceAndNoCategoriesShowTheEmptyView) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  CategoryPickerModel& empty = openPicker();
  EXPECT_EQ(empty.view(), PickerView::Empty);
  picker.reset();

  seed(numbered("m1", "movie", "Film", 2));
  // seed() writes directly to the database after the first picker has already seen an empty list.
  // The cell is invalidated and read to the end so that the second picker starts from the two
  // films.
  container->invalidate(allCategoriesProvider);
  await(container->read(allCategoriesProvider.future()));
  CategoryPickerModel& p = openPicker();
  ASSERT_EQ(p.view(), PickerView::Content);
  // With a single source owning categories there is nothing to choose, but shownSource() must
  // still name it because the sections are built for that source.
  EXPECT_FALSE(p.showSourceChoice());
  EXPECT_EQ(p.shownSource(), std::optional<std::string>("m1"));
  EXPECT_EQ(tabTexts(), (QStringList{"Movies 0/2 hidden"}));
}

TEST_F(CategoryPickerWorld, TappingARowTwiceQuicklySendsOneRequest) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  const auto films = numbered("m1", "movie", "Film", 3);
  seed(films);
  CategoryPickerModel& p = openPicker();
  // Drops the calls made while opening, so the counts below cover the taps alone.
  server->clearCalls();

  p.toggleRow(rowOf(films[1].id));
  // The row shows its new state and its spinner while the write runs.
  EXPECT_TRUE(p.rows()->shownHidden(1));
  EXPECT_TRUE(p.rows()->pending(1));
  // This tap comes while the first write is pending and must be dropped, not queued as an undo. If
  // it were queued, a DELETE would follow and the server's set would end up empty.
  p.toggleRow(rowOf(films[1].id));
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  EXPECT_EQ(callsTo("POST", "/hidden-categories/by-local"), 1);
  EXPECT_EQ(hiddenOnServer(), (std::set<std::string>{films[1].id}));
  // An idle change registry does not mean that the header has its new count yet, so the text is
  // waited for separately. The row must then stay hidden without its pending state to hold it up.
  ASSERT_TRUE(processEventsUntil([&] { return p.headerHiddenText() == "1/3 hidden"; }));
  EXPECT_FALSE(p.rows()->pending(1));
  EXPECT_TRUE(p.rows()->shownHidden(1));

  // Once it has ended the next tap shows it again.
  p.toggleRow(rowOf(films[1].id));
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  // The log has not been cleared since before the first tap, so exactly one DELETE also proves
  // that the ignored second tap sent none.
  EXPECT_EQ(callsTo("DELETE", "/hidden-categories/by-local"), 1);
  EXPECT_TRUE(hiddenOnServer().empty());
  EXPECT_TRUE(snacks.empty());
}

TEST_F(CategoryPickerWorld, TheBulkActionHidesOrShowsTheWholeSectionOfTheSource) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  addPlaylist("m2", "Other", "http://o.example/list.m3u");
  const auto mine = numbered("m1", "live", "News", 5);
  const auto theirs = numbered("m2", "live", "Sport", 2);
  std::vector<CategorySummary> all = mine;
  all.insert(all.end(), theirs.begin(), theirs.end());
  seed(all);
  // Four of five are hidden, which still offers "Hide all". The action turns to "Show all" only
  // when the whole section is hidden, as the 5/5 check further down shows.
  for (int i = 0; i < 4; ++i) hiddenOnServer(mine[size_t(i)]);

  CategoryPickerModel& p = openPicker();
  EXPECT_EQ(p.headerActionText(), "Hide all");
  // Pressed while single writes run, it is ignored.
  server->script("POST", "/profiles/*", {.delay = std::chrono::milliseconds(200), .times = 1});
  // mine[0] is already hidden, so this tap shows it again. The test runs no event loop before
  // toggleAll(), so the single write is still open when the bulk action is pressed.
  p.toggleRow(rowOf(mine[0].id));
  p.toggleAll();
  // A bulk write sets headerBusy() at once, as the accepted press below shows, so false here means
  // that this press started nothing.
  EXPECT_FALSE(p.headerBusy());
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  server->clearScripts();
  // mine[0] was shown again: 3 of 5 hidden; pressed again it hides the
  // source's five, and only them.
  ASSERT_TRUE(processEventsUntil([&] { return p.headerHiddenText() == "3/5 hidden"; }));
  p.toggleAll();
  EXPECT_TRUE(p.headerBusy());
  ASSERT_TRUE(processEventsUntil([&] { return !p.headerBusy(); }));
  // Three were hidden and the bulk action adds the missing two. Exactly five in total also rules
  // out both categories of the other source, although only the first is looked up by id.
  EXPECT_EQ(hiddenOnServer().size(), 5u);
  EXPECT_FALSE(hiddenOnServer().contains(theirs[0].id));
  EXPECT_EQ(p.headerHiddenText(), "5/5 hidden");
  EXPECT_EQ(p.headerActionText(), "Show all");

  p.toggleAll();
  // Waits for the header as well as the registry, because the checks that follow read both the
  // server's state and the header's text.
  ASSERT_TRUE(processEventsUntil([&] { return !p.headerBusy() && p.changes()->idle(); }));
  EXPECT_TRUE(hiddenOnServer().empty());
  EXPECT_EQ(p.headerHiddenText(), "0/5 hidden");
  EXPECT_TRUE(snacks.empty());
}

TEST_F(CategoryPickerWorld, AFailedHideSaysSoAndShowsTheCategoryVisibleAgain) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  const auto films = numbered("m1", "movie", "Film", 2);
  seed(films);
  CategoryPickerModel& p = openPicker();
  // One POST is answered with a 500 and later ones would go through, so the failure belongs to the
  // single hide below.
  server->script("POST", "/profiles/*",
                 {.status = 500, .body = {{"error", "Database unavailable"}}, .times = 1});
  p.toggleRow(rowOf(films[0].id));
  // The row turns hidden before the server has answered. The same check after the failure expects
  // false, which shows that the early state is taken back.
  EXPECT_TRUE(p.rows()->shownHidden(0));
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  ASSERT_EQ(snacks.size(), 1u);
  EXPECT_TRUE(snacks[0].startsWith("Failed: ")) << snacks[0].toStdString();
  EXPECT_FALSE(p.rows()->shownHidden(0));
  EXPECT_FALSE(p.rows()->pending(0));
  EXPECT_TRUE(hiddenOnServer().empty());
}

TEST_F(CategoryPickerWorld, TheRowCountsHiddenCategoriesThatStillExist) {
  addPlaylist("m1", "Playlist", "http://m.example/list.m3u");
  const auto live = numbered("m1", "live", "News", 22);
  seed(live);
  // One row model lives through all the cases, so each new subtitle has to come from an update and
  // not from a fresh start.
  HiddenCategoriesRowModel row(*container);
  ASSERT_TRUE(processEventsUntil([&] { return row.subtitle() == "No categories hidden"; }));
  struct Case {
    size_t hidden;
    const char* subtitle;
  };
  // A hidden id whose category is gone is not counted.
  hiddenOnServer({"gone", "m1", "Gone", "live"});
  // Carries over between the cases so that no category is inserted twice: the first case adds
  // live[0], the second live[1] to live[21]. With the "gone" entry the server then holds 2 and 23
  // rows, while the subtitle says 1 and 22.
  size_t done = 0;
  for (const Case& c : {Case{1, "1 category hidden"}, Case{22, "22 categories hidden"}}) {
    for (; done < c.hidden; ++done) hiddenOnServer(live[done]);
    // The rows were added behind the model's back, so the cell has to be read again before the
    // subtitle can change.
    container->invalidate(hiddenCategoriesProvider);
    EXPECT_TRUE(processEventsUntil([&] { return row.subtitle() == c.subtitle; }))
        << row.subtitle().toStdString();
  }
}

// Two Xtream sources on panels of their own, with their panels' categories
// in the local catalogue.
class CategoryPickerClosingTest : public CategoryPickerWorld {
 protected:
  // Builds the local rows for a panel's categories. Their ids come from name, source and type and
  // are not the panel's own ids, which is why panelIdOf() is needed to compare them with requests.
  std::vector<CategorySummary> panelCategories(const XtreamPanel& panel,
                                               const std::string& source) {
    std::vector<CategorySummary> out;
    // Live comes before films. The tests rely on this order when they take the first entry as a
    // live category and the last as a film.
    const std::pair<tools::PanelKind, const char*> kinds[] = {{tools::PanelKind::live, "live"},
                                                              {tools::PanelKind::movie, "movie"}};
    for (const auto& [kind, type] : kinds) {
      for (const auto& c : panel.catalogue().categories(kind)) {
        out.push_back({canonicalCategoryId(c.name, source, type), source, c.name, type});
      }
    }
    return out;
  }
  // The category ids the panel was asked streams for.
  static std::set<std::string> askedCategories(const XtreamPanel& panel) {
    std::set<std::string> out;
    for (const auto& r : const_cast<XtreamPanel&>(panel).server().requests()) {
      // Requests without a category are skipped, and the set folds repeated requests for one
      // category into a single entry.
      if (!r.param("category_id").empty()) out.insert(r.param("category_id"));
    }
    return out;
  }
  static std::string panelIdOf(const XtreamPanel& panel, tools::PanelKind kind,
                               const std::string& name) {
    for (const auto& c : panel.catalogue().categories(kind))
      if (c.name == name) return c.id;
    // An unknown name gives an empty id. askedCategories() never contains one, so a wrong name
    // fails the comparison instead of matching by chance.
    return {};
  }
};

TEST_F(CategoryPickerClosingTest, ClosingRestoresEachSourcesCategoriesShownAgainAfterThePageLeft) {
  XtreamPanel first(tinyPanel()), second(tinyPanel());
  addXtream("x1", "Living room", first.baseUrl());
  addXtream("x2", "Kitchen", second.baseUrl());
  const auto mine = panelCategories(first, "x1");
  const auto theirs = panelCategories(second, "x2");
  std::vector<CategorySummary> all = mine;
  all.insert(all.end(), theirs.begin(), theirs.end());
  seed(all);
  // Hidden: a live and a film category of the first, a live one of the
  // second, and one more of the second that stays hidden.
  const CategorySummary& live1 = mine[0];
  const CategorySummary& film1 = mine[mine.size() - 1];
  const CategorySummary& live2 = theirs[0];
  const CategorySummary& kept = theirs[1];
  for (const auto* c : {&live1, &film1, &live2, &kept}) hiddenOnServer(*c);

  openPage();
  CategoryPickerModel& p = openPicker();
  ASSERT_EQ(p.before().size(), 4u);
  // rowOf() looks in the section shown, so the type and then the source are switched before each
  // category that lies elsewhere is toggled.
  p.toggleRow(rowOf(live1.id));
  p.selectType(1);
  p.toggleRow(rowOf(film1.id));
  p.selectSource(1);
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  // The last one is still being written when the sheet closes and the
  // user leaves the sources page.
  p.toggleRow(rowOf(live2.id));
  // Only what happens from closing onwards should count towards the credential reads checked at
  // the end.
  server->clearCalls();
  p.closed();
  // Picker and page are destroyed straight after closed(), so the open write and the restore have
  // to finish without either of them.
  picker.reset();
  page.reset();

  std::shared_ptr<SyncCoordinator> coordinator = container->read(syncCoordinatorProvider);
  // Waits for the expected requests and also for all sync permits to be returned, so that the
  // checks do not run in the middle of a sync.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return askedCategories(first).size() == 2 && askedCategories(second).size() == 1 &&
               coordinator->permitsInUse() == 0;
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(hiddenOnServer(), (std::set<std::string>{kept.id}));
  // Exact equality matters: a restore that synced the whole source would also ask for categories
  // that were never hidden.
  EXPECT_EQ(askedCategories(first),
            (std::set<std::string>{panelIdOf(first, tools::PanelKind::live, live1.name),
                                   panelIdOf(first, tools::PanelKind::movie, film1.name)}));
  EXPECT_EQ(askedCategories(second),
            (std::set<std::string>{panelIdOf(second, tools::PanelKind::live, live2.name)}));
  // One category sync per source, each for the profile.
  std::vector<std::string> credentialReads;
  // Each credentials read stands for one sync. The first source had two categories shown again but
  // may appear only once, so they must share a sync.
  for (const auto& call : server->calls()) {
    if (call.path.ends_with("/credentials")) credentialReads.push_back(call.path);
  }
  // The two sources may be synced in either order, so the paths are sorted before comparing.
  std::sort(credentialReads.begin(), credentialReads.end());
  EXPECT_EQ(credentialReads, (std::vector<std::string>{profilePath("/sources/x1/credentials"),
                                                       profilePath("/sources/x2/credentials")}));
}

TEST_F(CategoryPickerClosingTest, AFailedRestoreIsLoggedAndAFailedReadRestoresNothing) {
  XtreamPanel first(tinyPanel());
  addXtream("x1", "Living room", first.baseUrl());
  const auto mine = panelCategories(first, "x1");
  seed(mine);
  hiddenOnServer(mine[0]);
  hiddenOnServer(mine[1]);

  // The server's list cannot be read after closing: nothing is restored,
  // the cells are still rebuilt.
  CategoryPickerModel& p = openPicker();
  p.toggleRow(rowOf(mine[0].id));
  ASSERT_TRUE(processEventsUntil([&] { return p.changes()->idle(); }));
  server->script("GET", profilePath("/hidden-categories"), {.status = 500, .times = 1});
  server->clearCalls();
  p.closed();
  // The first read gets the scripted failure; a second one shows that the hidden list was read
  // again afterwards.
  ASSERT_TRUE(processEventsUntil([&] { return callsTo("GET", "/hidden-categories") >= 2; }));
  // A restore begins by reading the source's credentials, so no such call means that none was
  // started.
  EXPECT_EQ(callsTo("GET", "/credentials"), 0);
  picker.reset();

  // The restore fails: it is logged with what it was doing.
  AppLogger::instance().clear();
  server->script("GET", profilePath("/sources/x1/credentials"), {.status = 500});
  CategoryPickerModel& again = openPicker();
  // mine[0] is already visible from the first half, so mine[1] is the one left to show again and
  // trigger a restore. The sheet closes without waiting for its write.
  again.toggleRow(rowOf(mine[1].id));
  again.closed();
  EXPECT_TRUE(processEventsUntil(
      [&] {
        // Looks for the context text anywhere in a message, so the wording of the error around it
        // may change.
        for (const LogEntry& e : AppLogger::instance().entries())
          if (e.message.find(kRestoringUnhiddenContext) != std::string::npos) return true;
        return false;
      },
      std::chrono::seconds(60)));
  EXPECT_GE(callsTo("GET", "/credentials"), 1);
}

}  // namespace
}  // namespace ombrix::test
