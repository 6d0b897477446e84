// The discover wizard's rules without its view: the answers and the query
// they make, the back rule, the numbered focus requests and pointer mode,
// paging past the last page, and the layout rules.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/search/discover_wizard_model.h"
#include "providers/discover_cells.h"
#include "support/card_cell_overrides.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Pages of suggestions: page 1 holds three films (none for series), every
// later page none.
// Each page is loading for a moment first, as a fetch would be.
state::ProviderOverride discoverPages(const std::shared_ptr<std::map<int64_t, int>>& builds) {
  // The family gives each distinct query its own provider, while the counter is kept per page
  // number. It is shared so that the override and the test see the same map.
  return discoverProvider.overrideWith(
      state::FutureProvider<std::vector<DiscoverItem>>::family<DiscoverQuery>(
          [builds](state::Ref&, DiscoverQuery q) -> QCoro::Task<std::vector<DiscoverItem>> {
            // Counted before the wait, so a build shows up even while its page is still loading.
            // The query is taken by value because it is read again after the suspension.
            ++(*builds)[q.page];
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            std::vector<DiscoverItem> items;
            if (q.page == 1 && q.type != "series")
              for (int64_t id = 1; id <= 3; ++id)
                items.push_back({.tmdbId = id, .type = "movie", .title = "Film"});
            co_return items;
          }));
}

class DiscoverWizardRules : public ::testing::Test {
 protected:
  // The container comes first because the wizard keeps a raw pointer to it. Signals are connected
  // before start(), so nothing sent from there is missed.
  void make(bool tv = false) {
    std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
    overrides.push_back(discoverPages(builds));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    wizard = std::make_unique<DiscoverWizardModel>(DiscoverWizardModel::Services{
        .container = container.get(), .tv = tv, .push = [this](const std::string& route) {
          pushed.push_back(route);
        }});
    QObject::connect(wizard.get(), &DiscoverWizardModel::focusKey,
                     [this](const QString& key) { focused.push_back(key.toStdString()); });
    QObject::connect(wizard.get(), &DiscoverWizardModel::closeRequested, [this] { ++closes; });
    QObject::connect(wizard.get(), &DiscoverWizardModel::focusCleared, [this] { ++cleared; });
    wizard->start();
  }
  // The wizard goes before the container it points to. The container is null if a test never
  // called make().
  void TearDown() override {
    wizard.reset();
    if (container) test::await(container->dispose());
  }
  // The focus a drawn frame gives, or "" for none.
  std::string frame() {
    // Clearing first limits the result to what this frame requested; keys from earlier frames do
    // not count.
    focused.clear();
    wizard->frameDrawn();
    return focused.empty() ? "" : focused.back();
  }

  std::shared_ptr<std::map<int64_t, int>> builds = std::make_shared<std::map<int64_t, int>>();
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<DiscoverWizardModel> wizard;
  std::vector<std::string> focused;
  std::vector<std::string> pushed;
  int closes = 0;
  int cleared = 0;
};

TEST_F(DiscoverWizardRules, EachStepFocusesItsCurrentChoice) {
  make();
  EXPECT_EQ(frame(), "type.any");
  EXPECT_EQ(frame(), "");  // carried out once
  wizard->goToStep(2);
  // With no mood picked, the step starts on its first choice.
  EXPECT_EQ(frame(), "mood.35");
  wizard->toggleMood(18);
  wizard->toggleMood(10749);
  // Returning to the step now finds picks, so focus goes to 18 and not to the default 35.
  wizard->goToStep(2);
  EXPECT_EQ(frame(), "mood.18");
  // The type is still "any", so the step focuses the year; for movies it focuses the runtime, as
  // the next request shows.
  wizard->goToStep(3);
  EXPECT_EQ(frame(), "year.any");
  wizard->selectType("movie");
  wizard->setRuntime("long");
  wizard->goToStep(3);
  EXPECT_EQ(frame(), "runtime.long");
  // The runtime set for movies does not draw the focus here, because series are focused on the
  // year.
  wizard->selectType("series");
  wizard->setYear("classic");
  wizard->goToStep(3);
  EXPECT_EQ(frame(), "year.classic");
}

TEST_F(DiscoverWizardRules, OnlyTheNewestRequestRunsAndNotInPointerModeOrUnderAPage) {
  make();
  wizard->goToStep(2);
  wizard->goToStep(3);
  EXPECT_EQ(frame(), "year.any");
  // The request for step 2 was replaced before a frame was drawn, so it is never sent, not even
  // ahead of the newer one.
  EXPECT_EQ(focused.size(), 1U);

  wizard->pointerPressed();
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(wizard->pointerMode());
  // The step changes in pointer mode, but its focus request is not carried out.
  wizard->goToStep(2);
  EXPECT_EQ(frame(), "");
  // A key press only ends the mode; the step change after it makes the request that the frame
  // carries out.
  wizard->keyPressed();
  EXPECT_FALSE(wizard->pointerMode());
  wizard->goToStep(3);
  EXPECT_EQ(frame(), "year.any");

  wizard->setCovered(true);
  wizard->goToStep(2);
  EXPECT_EQ(frame(), "");
}

TEST_F(DiscoverWizardRules, OnTvThePointerChangesNothingAndTheDialogWidensFromStepTwo) {
  make(true);
  EXPECT_EQ(wizard->dialogMaxWidth(), 520);
  wizard->pointerPressed();
  EXPECT_FALSE(wizard->pointerMode());
  EXPECT_EQ(cleared, 0);
  wizard->goToStep(2);
  EXPECT_EQ(frame(), "mood.35");
  EXPECT_EQ(wizard->dialogMaxWidth(), 760);
}

TEST_F(DiscoverWizardRules, AnswersMakeTheQueryAndTheTypeRulesKeepOrDropMoods) {
  make();
  wizard->selectType("movie");
  wizard->toggleMood(35);
  wizard->toggleMood(18);
  wizard->selectType("movie");  // the same type again keeps the moods
  // The moods keep the order in which they were picked, while the key below lists them sorted as
  // 18,35. The same answers picked in another order thus share one key.
  EXPECT_EQ(wizard->pickedMoods(), (std::vector<int64_t>{35, 18}));
  wizard->setRuntime("short");
  wizard->setExcludeAnimation(true);
  wizard->setGoodOnly(true);
  EXPECT_EQ(wizard->query().cacheKey(), "movie|18,35|ex16|short|any|true||false|false|1");
  // Changing the type drops the moods. The runtime is only hidden: the query reports "any" for
  // series, and "short" returns once the type allows it again.
  wizard->selectType("series");
  EXPECT_TRUE(wizard->pickedMoods().empty());
  EXPECT_EQ(wizard->query().runtime, "any");
  wizard->selectType("any");
  EXPECT_EQ(wizard->query().runtime, "short");
  EXPECT_EQ(DiscoverWizardModel::moodsFor("movie").size(), 15U);
  EXPECT_EQ(DiscoverWizardModel::moodsFor("series").size(), 10U);
  const auto any = DiscoverWizardModel::moodsFor("any");
  // The size is asserted first because the entries at 15 and 17 are read next. They are past the
  // 15 entries a movie list has.
  ASSERT_EQ(any.size(), 18U);
  EXPECT_EQ(any[15].id, 10759);
  EXPECT_EQ(any[17].id, 10768);
  EXPECT_EQ(DiscoverWizardModel::moodLabel(35, "en"), "Comedy");
  // An id without a known label falls back to a generic one with its number.
  EXPECT_EQ(DiscoverWizardModel::moodLabel(424242, "en"), "Genre 424242");
}

TEST_F(DiscoverWizardRules, BackKeepsEveryAnswerAndNewPicksPastTheEndComeBack) {
  make();
  wizard->selectType("movie");
  wizard->toggleMood(28);
  wizard->goToStep(3);
  wizard->setYear("recent");
  wizard->seeResults();
  // While the page loads there is no card to focus, so the close button gets the focus; the first
  // card takes over once the grid is there.
  EXPECT_EQ(frame(), "close");
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return wizard->resultsKind() == DiscoverWizardModel::ResultsKind::grid; }));
  EXPECT_EQ(wizard->cards()->count(), 3);
  EXPECT_EQ(frame(), "result.0");
  // Results are counted from 0, so index 1 is the film with id 2.
  wizard->openResult(1);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/detail/movie/2"}));

  wizard->newPicks();
  EXPECT_EQ(wizard->page(), 2);
  EXPECT_EQ(frame(), "close");
  // Page 2 is empty: back to page 1, from the cell's kept page, focused
  // on its first card again.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return wizard->page() == 1 && wizard->resultsKind() == DiscoverWizardModel::ResultsKind::grid;
  }));
  EXPECT_EQ(frame(), "result.0");
  // One build each: coming back to page 1 did not fetch it again.
  EXPECT_EQ((*builds)[1], 1);
  EXPECT_EQ((*builds)[2], 1);

  // Leaving the results returns to the last step. The key shows the same answers as before, on
  // page 1.
  wizard->back();
  EXPECT_FALSE(wizard->showResults());
  EXPECT_EQ(wizard->step(), 3);
  EXPECT_EQ(wizard->page(), 1);
  EXPECT_EQ(wizard->query().cacheKey(), "movie|28|ex|any|recent|false||false|false|1");
  wizard->back();
  wizard->back();
  EXPECT_EQ(wizard->step(), 1);
  EXPECT_EQ(closes, 0);
  // On the first step there is nowhere to go back to, so only now is closing requested.
  wizard->back();
  EXPECT_EQ(closes, 1);
}

TEST_F(DiscoverWizardRules, AnEmptyFirstPageAsksForTheRefineButton) {
  make();
  // The test pages hold nothing for series, not even on page 1. With no earlier page to return to,
  // the wizard stays there and offers to refine.
  wizard->selectType("series");
  wizard->seeResults();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return wizard->resultsKind() != DiscoverWizardModel::ResultsKind::loading; }));
  EXPECT_EQ(wizard->resultsKind(), DiscoverWizardModel::ResultsKind::empty);
  EXPECT_EQ(frame(), "refine");
  EXPECT_EQ(wizard->page(), 1);
}

TEST(DiscoverWizardLayout, ColumnsAndLinesFollowTheWidth) {
  // The values sit on or near the limits: 599 and 600 split two mood columns from three, 480 is
  // already too wide for two per line, and the side inset grows only above 640.
  EXPECT_EQ(DiscoverWizardModel::resultColumns(300), 2);
  EXPECT_EQ(DiscoverWizardModel::resultColumns(500), 3);
  EXPECT_EQ(DiscoverWizardModel::resultColumns(900), 4);
  EXPECT_EQ(DiscoverWizardModel::moodColumns(599), 2);
  EXPECT_EQ(DiscoverWizardModel::moodColumns(600), 3);
  EXPECT_TRUE(DiscoverWizardModel::pickerTwoPerLine(400));
  EXPECT_FALSE(DiscoverWizardModel::pickerTwoPerLine(480));
  EXPECT_EQ(DiscoverWizardModel::sideInset(641), 48);
  EXPECT_EQ(DiscoverWizardModel::sideInset(640), 16);
}

}  // namespace
}  // namespace ombrix
