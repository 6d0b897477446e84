// The main shell's model without views: lazily built and kept tabs, the
// fresh Live tab, re-selection, the pages the menu opens, the phone back,
// the dock anchor by width, hidden selections and the content reset after
// a TMDB matching.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QSignalSpy>

#include "app/shell/main_shell_model.h"
#include "app/shell/tv_shell_focus.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Records what the shell model asks of its surroundings instead of doing it. The model pulls its
// inputs from `in` through a callback, so a test changes `in` and then calls inputsChanged() to
// have the change noticed.
struct ShellFixture {
  MainShellInputs in;
  std::vector<std::string> pushes;
  std::vector<std::string> liveCategories;
  // Work the model postpones to the end of the frame waits here until a test calls frame(), which
  // lets tests look at the state in between.
  std::vector<std::function<void()>> frames;
  int closes = 0;
  int cacheClears = 0;
  int invalidations = 0;
  bool allowExit = true;
  const DateTime now = DateTime::utc(2026, 5, 1, 12);
  std::unique_ptr<MainShellModel> model;

  // The default width gives the side rail; tests of the dock pass 390 for a phone.
  ShellFixture(qreal width = 1280) {
    // One source with default flags is enough to keep Live in the menu. The add-ons are an empty
    // list and not unset, because unset means they are still loading.
    in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
    in.addons = std::vector<StremioAddonEntry>{};
    MainShellServices services;
    services.push = [this](const std::string& l) { pushes.push_back(l); };
    services.closeApplication = [this] { ++closes; };
    services.clearResponseCache = [this]() -> QCoro::Task<void> {
      ++cacheClears;
      co_return;
    };
    services.invalidateContent = [this] { ++invalidations; };
    services.setLiveCategory = [this](std::string id) { liveCategories.push_back(std::move(id)); };
    services.guardKidsProfileExit = [this]() -> QCoro::Task<bool> { co_return allowExit; };
    services.afterFrame = [this](std::function<void()> fn) { frames.push_back(std::move(fn)); };
    services.now = [this] { return now; };
    model = std::make_unique<MainShellModel>(std::move(services), [this] { return in; });
    model->setWidth(width);
  }
  // Runs the work waiting for the end of the frame.
  void frame() {
    // The list is moved out before it runs, so work scheduled by one of these callbacks lands in
    // the next frame and does not disturb the loop.
    auto due = std::move(frames);
    frames.clear();
    for (auto& fn : due) fn();
    QCoreApplication::processEvents();
  }
  // Each tab has one bit: 0 is Home, 1 Movies, 2 Series and 3 Live. A mask of 0b1001 therefore
  // means that Home and Live are built.
  bool built(int tab) const { return (model->builtTabs() & (1 << tab)) != 0; }
  void select(const char* item) { model->select(QString::fromLatin1(item)); }
};

TEST(MainShellModel, TabsAreBuiltOnFirstVisitKeptAndLiveStartsAfreshOnEachArrival) {
  ShellFixture f;
  EXPECT_EQ(f.model->activeItem(), "home");
  EXPECT_TRUE(f.built(0));
  EXPECT_FALSE(f.built(1) || f.built(2) || f.built(3));

  f.select("movies");
  EXPECT_EQ(f.model->activeIndex(), 1);
  f.select("home");
  EXPECT_TRUE(f.built(1)) << "a visited tab stays alive";
  EXPECT_FALSE(f.built(2));

  // Home, Live, Home, Live: each arrival is a new visit.
  f.select("live");
  // The generation counts arrivals on Live from another tab. It reaches 2 on the second arrival
  // and stays there when Live is chosen while already active.
  EXPECT_EQ(f.model->liveGeneration(), 1);
  f.select("home");
  f.select("live");
  EXPECT_EQ(f.model->liveGeneration(), 2);
  // Each arrival also resets the category, so a category chosen on an earlier visit does not carry
  // over.
  EXPECT_EQ(f.liveCategories, (std::vector<std::string>{"__live_home__", "__live_home__"}));
  // Live while on Live only scrolls (its feed has not scrolled yet: nothing).
  QSignalSpy toTop(f.model.get(), &MainShellModel::scrollToTopRequested);
  f.select("live");
  EXPECT_EQ(f.model->liveGeneration(), 2);
  EXPECT_EQ(toTop.count(), 0);
  // An offset of 400 on tab 3 gives the feed something to scroll back from, so choosing Live again
  // now emits the signal with that tab's index.
  f.model->feedScrolled(3, 400, true);
  f.select("live");
  ASSERT_EQ(toTop.count(), 1);
  EXPECT_EQ(toTop.at(0).at(0).toInt(), 3);
  EXPECT_EQ(f.model->liveGeneration(), 2);
}

// The menu items and the two direct calls lead to the same pages. Since these pages are pushed on
// top, the tab underneath stays selected and is there again on return.
TEST(MainShellModel, ListsSearchAndCalendarPushPagesWithoutChangingTheTab) {
  ShellFixture f;
  f.select("series");
  for (const char* item : {"lists", "search", "calendar"}) f.select(item);
  f.model->openSearch();
  f.model->openCalendar();
  EXPECT_EQ(f.pushes, (std::vector<std::string>{"/lists", "/search", "/series-calendar", "/search",
                                                "/series-calendar"}));
  EXPECT_EQ(f.model->selectedItem(), "series");
}

TEST(MainShellModel, SettingsAndProfilesAskTheKidsCheckFirst) {
  ShellFixture f;
  f.model->openSettings();
  f.model->openProfiles();
  // The check is a coroutine, so the pages may be pushed after the calls have returned.
  ASSERT_TRUE(test::processEventsUntil([&] { return f.pushes.size() == 2; }));
  EXPECT_EQ(f.pushes, (std::vector<std::string>{"/settings", "/profiles?manual=1"}));
  f.allowExit = false;
  f.model->openSettings();
  // Processing events first gives a wrongly allowed push the chance to happen, so the unchanged
  // count means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pushes.size(), 2u);
}

TEST(MainShellModel, PhoneBackGoesHomeThenAsksBeforeQuitting) {
  ShellFixture f(390);
  EXPECT_FALSE(f.model->rail());
  QSignalSpy ask(f.model.get(), &MainShellModel::exitConfirmationRequested);
  f.select("movies");
  // Reporting offset 0 first gives the dock an anchor, which the step back to Home then has to
  // clear along with the tab.
  f.model->feedScrolled(1, 0, true);
  f.model->feedScrolled(1, 300, true);
  ASSERT_TRUE(f.model->dockAnchor().has_value());
  f.model->back();
  EXPECT_EQ(f.model->selectedItem(), "home");
  EXPECT_FALSE(f.model->dockAnchor().has_value());
  EXPECT_EQ(ask.count(), 0);
  f.model->back();
  // Back on Home emits a request to confirm and closes nothing itself; the application closes when
  // quit() is called.
  EXPECT_EQ(ask.count(), 1);
  EXPECT_EQ(f.closes, 0);
  f.model->quit();
  EXPECT_EQ(f.closes, 1);
}

// Two separate limits apply: the rail appears from 600, while the anchor survives a tab change
// from 840. Between them, at 600 and 839, there is a rail and the anchor is still dropped.
TEST(MainShellModel, WidthDecidesTheLayoutAndWhetherATabChangeResetsTheDockAnchor) {
  struct Case {
    qreal width;
    bool rail;
    bool anchorKept;
  };
  const Case cases[] = {
      {599, false, false}, {600, true, false}, {839, true, false}, {840, true, true}};
  for (const auto& c : cases) {
    // Each case starts at phone width, so the anchor exists before the new width is applied.
    ShellFixture f(390);
    f.model->feedScrolled(0, 0, true);
    ASSERT_TRUE(f.model->dockAnchor().has_value());
    f.model->setWidth(c.width);
    EXPECT_EQ(f.model->rail(), c.rail) << c.width;
    f.select("movies");
    EXPECT_EQ(f.model->dockAnchor().has_value(), c.anchorKept) << c.width;
  }
}

// Movies reports the same movement as Home but leaves the dock alone, because Home is the active
// tab.
TEST(MainShellModel, TheDockFollowsOnlyTheActiveTabsFeedOnPhones) {
  ShellFixture f(390);
  QSignalSpy compact(f.model.get(), &MainShellModel::dockCompactChanged);
  f.model->feedScrolled(1, 0, true);  // Movies is not active
  f.model->feedScrolled(1, 400, true);
  EXPECT_FALSE(f.model->dockCompact());
  f.model->feedScrolled(0, 0, true);
  f.model->feedScrolled(0, 400, true);
  EXPECT_TRUE(f.model->dockCompact());
  // The feed shrinks to a short offset: the dock expands.
  f.model->feedResized(0, 10);
  EXPECT_FALSE(f.model->dockCompact());
  // The two changes are compact and back again, which also shows that the Movies reports emitted
  // nothing.
  EXPECT_EQ(compact.count(), 2);

  ShellFixture wide(1280);
  wide.model->feedScrolled(0, 0, true);
  wide.model->feedScrolled(0, 400, true);
  EXPECT_FALSE(wide.model->dockCompact()) << "no dock beside a rail";
}

// The active item and the selected item part for one frame. What is displayed falls back to Home
// at once, while the stored selection is corrected by the postponed work.
TEST(MainShellModel, AHiddenSelectionMovesToTheFirstVisibleTabAfterTheFrame) {
  ShellFixture f(390);
  f.select("live");
  f.model->feedScrolled(3, 0, true);
  ASSERT_TRUE(f.model->dockAnchor().has_value());
  // No source and no live add-on: Live leaves the menu.
  f.in.sources = std::vector<SourceSyncFlags>{};
  f.model->inputsChanged();
  EXPECT_FALSE(f.model->liveVisible());
  EXPECT_EQ(f.model->activeItem(), "home");
  EXPECT_EQ(f.model->selectedItem(), "live") << "corrected only after the frame";
  f.frame();
  EXPECT_EQ(f.model->selectedItem(), "home");
  EXPECT_FALSE(f.model->dockAnchor().has_value());

  // While the add-ons load, Live stays; a live add-on keeps it.
  f.in.addons.reset();
  f.model->inputsChanged();
  EXPECT_TRUE(f.model->liveVisible());
  StremioAddonEntry liveAddon;
  liveAddon.id = "tv";
  // The "tv" type in the manifest keeps Live in the menu although the source list is still empty.
  liveAddon.manifest.types = {"tv"};
  f.in.addons = std::vector<StremioAddonEntry>{liveAddon};
  f.model->inputsChanged();
  EXPECT_TRUE(f.model->liveVisible());

  // Hiding Movies while it is selected.
  f.select("movies");
  f.in.menu.hidden = {AppMenuItem::movies};
  f.model->inputsChanged();
  f.frame();
  EXPECT_EQ(f.model->selectedItem(), "home");
}

// The reset follows the step from running to not running, not the idle value itself, so repeated
// idle updates cost nothing.
TEST(MainShellModel, TheEndOfATmdbMatchingClearsTheCacheAndInvalidatesContentOnce) {
  ShellFixture f;
  auto tmdb = [&](bool running, bool loading = false) {
    SourceSyncFlags source;
    source.tmdbSyncInProgress = running;
    // The sync time lies one minute before the fixture's fixed present, so the flag belongs to a
    // recent sync.
    source.syncUpdatedAt = f.now.subtract(1min);
    f.in.sources = std::vector{source};
    f.in.sourcesLoading = loading;
    f.model->inputsChanged();
    // The frame is run after each change, so work the model postponed has happened before the
    // counters are read.
    f.frame();
  };
  tmdb(false);
  tmdb(false);
  EXPECT_EQ(f.cacheClears, 0) << "false to false does nothing";
  tmdb(true);
  EXPECT_TRUE(f.model->tmdbBannerShown());
  // The flag says idle but the list is still loading, so the model keeps "running" as the last
  // known value. The next call, with the list loaded, completes the step and triggers the single
  // reset.
  tmdb(false, true);
  EXPECT_EQ(f.cacheClears, 0) << "a loading list keeps the last value";
  EXPECT_TRUE(f.model->tmdbBannerShown());
  tmdb(false);
  EXPECT_EQ(f.cacheClears, 1);
  EXPECT_EQ(f.invalidations, 1);
  tmdb(false);
  EXPECT_EQ(f.cacheClears, 1);
  EXPECT_EQ(f.invalidations, 1);
}

// The phone app bar over the Home hero: clear, its content white with the
// shadows of text over a picture, until the feed passes the hero; solid
// from the start without hero items, on other tabs and never on the rail.
// The calendar never takes the hero's form.
TEST(MainShellModel, ThePhoneAppBarTakesTheHeroFormOnlyOverTheHomeHero) {
  const Theme& theme = Theme::instance();
  struct Case {
    const char* name;
    qreal width;
    bool heroItems;
    const char* tab;
    qreal offset;
    bool hero;
  } cases[] = {
      {"over the hero", 390, true, "home", 0, true},
      {"hero scrolled away", 390, true, "home", 2000, false},
      {"no hero items", 390, false, "home", 0, false},
      {"another tab", 390, true, "series", 0, false},
      {"side rail", 1280, true, "home", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f(c.width);
    // The window height is set before the scroll report, and the offset of 2000 in the second case
    // lies well beyond 844.
    f.model->setHeight(844);
    f.in.heroItems = c.heroItems;
    f.model->inputsChanged();
    f.select(c.tab);
    // The offset is reported for tab 0 in each case, so under "another tab" it belongs to a feed
    // that is not active.
    f.model->feedScrolled(0, c.offset, true);
    EXPECT_EQ(f.model->overHero(), c.hero);
    EXPECT_EQ(f.model->appBarColor(),
              c.hero ? QColor(Qt::transparent) : theme.scaffoldBackground());
    EXPECT_EQ(f.model->appBarContentColor(), c.hero ? QColor(Qt::white) : theme.text());
    EXPECT_EQ(f.model->appBarShadows(), c.hero ? TextShadows::overPicture() : TextShadows{});
    // The calendar colour is compared with the plain text colour in the hero case too, unlike the
    // other content of the bar.
    EXPECT_EQ(f.model->appBarCalendarColor(), theme.text());
  }
}

TEST(MainShellModel, ProfileLabelAndDestinations) {
  ShellFixture f;
  // The label without a profile is a translated text, so the language is fixed before it is
  // compared.
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(f.model->profileLabel().toStdString(), "Manage profiles");
  EXPECT_FALSE(f.model->hasProfile());
  Profile p;
  p.id = "p1";
  p.name = "ana";
  f.in.profile = p;
  f.model->inputsChanged();
  EXPECT_EQ(f.model->profileLabel(), "ana");
  // The initial is upper case although the name is stored as "ana", and the label keeps the name
  // as written.
  EXPECT_EQ(f.model->profileInitial(), "A");
  const QVariantList destinations = f.model->destinations();
  ASSERT_EQ(destinations.size(), 4);
  EXPECT_EQ(destinations[3].toMap().value("item").toString(), "live");
  EXPECT_EQ(destinations[3].toMap().value("label").toString(), "Live");
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// The TV flag for one test; the desktop answer afterwards.
struct TvFlag {
  TvFlag() { PlatformUtils::setTVOverride(true); }
  ~TvFlag() { PlatformUtils::setTVOverride(std::nullopt); }
};

TEST(MainShellModelTv, RailAtEveryWidthSearchAndCalendarAsItemsReselectionActivates) {
  // Declared before the fixture, the flag is in force when the model is built and is cleared after
  // the model is gone.
  TvFlag tv;
  // Without the TV flag a width of 500 would be below the limit of 600 and give no rail.
  ShellFixture f(500);
  EXPECT_TRUE(f.model->tv());
  EXPECT_TRUE(f.model->rail());
  // On TV the menu holds search and, when shown explicitly, the calendar.
  std::vector<std::string> items;
  for (const QVariant& d : f.model->destinations()) {
    items.push_back(d.toMap().value("item").toString().toStdString());
  }
  // The calendar is missing from the list because this test has not turned it on in the menu.
  EXPECT_EQ(items,
            (std::vector<std::string>{"home", "movies", "series", "live", "lists", "search"}));

  QSignalSpy chosen(f.model.get(), &MainShellModel::tabChosen);
  QSignalSpy toTop(f.model.get(), &MainShellModel::scrollToTopRequested);
  // The feed is scrolled on purpose: off TV, choosing the tab again would then send it to the top,
  // while here it emits tabChosen.
  f.model->feedScrolled(0, 300, true);
  f.select("home");  // the selected tab is chosen again, not scrolled
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(toTop.count(), 0);
  f.select("search");
  EXPECT_EQ(f.pushes, std::vector<std::string>{"/search"});
  // Search pushes a page and is not a tab, so the count stays at the one choice of Home.
  EXPECT_EQ(chosen.count(), 1);
}

// A low-memory TV drops a catalogue tab when another takes its place. After Movies, Series and
// Live the mask is 0b1001; without either condition all four visited tabs stay built.
TEST(MainShellModelTv, ALowMemoryDeviceKeepsOnlyHomeAndTheActiveCatalogueTab) {
  struct Case {
    bool tv;
    bool lowMemory;
    int builtAfterMoviesSeriesLive;
  };
  const Case cases[] = {
      {true, true, 0b1001},   // Home and Live
      {true, false, 0b1111},  // every visited tab kept
      {false, true, 0b1111},  // the rule is TV's only
  };
  for (const Case& c : cases) {
    // The flag is set before the fixture is created and cleared at the end of the pass, so the
    // next case starts from the normal answer.
    if (c.tv) PlatformUtils::setTVOverride(true);
    ShellFixture f;
    f.in.lowMemoryDevice = c.lowMemory;
    f.model->inputsChanged();
    f.select("movies");
    f.select("series");
    f.select("live");
    EXPECT_EQ(f.model->builtTabs(), c.builtAfterMoviesSeriesLive) << c.tv << c.lowMemory;
    f.select("home");
    // The mask leaves out Home's bit. Back on Home, a low-memory TV has no other tab left, while
    // the other two cases keep all three.
    EXPECT_EQ(f.model->builtTabs() & 0b1110, c.lowMemory && c.tv ? 0 : 0b1110);
    PlatformUtils::setTVOverride(std::nullopt);
  }
}

// Back moves outwards one level at a time: from an item to the start of its section, from there to
// the Home slider, and from the slider to the exit question.
TEST(TvShellFocusRules, RememberedPositionAndFirstBackAction) {
  struct Case {
    std::optional<int> index;
    bool firstRow;
    TvHomeFocus focus;
    TvHomeBackAction action;
  };
  // The row matters at index 0 alone: there the first row means the slider and another row means
  // the start of a section. Index 4 is an item in either row, and no remembered index counts as
  // the slider.
  const Case cases[] = {
      {std::nullopt, false, TvHomeFocus::homeSlider, TvHomeBackAction::confirmExit},
      {0, true, TvHomeFocus::homeSlider, TvHomeBackAction::confirmExit},
      {0, false, TvHomeFocus::sectionStart, TvHomeBackAction::focusHomeSlider},
      {4, true, TvHomeFocus::sectionItem, TvHomeBackAction::focusSectionStart},
      {4, false, TvHomeFocus::sectionItem, TvHomeBackAction::focusSectionStart},
  };
  for (const Case& c : cases) {
    const TvHomeFocus focus = tvHomeFocusOf(c.index, c.firstRow);
    EXPECT_EQ(focus, c.focus) << c.index.value_or(-1) << c.firstRow;
    EXPECT_EQ(tvHomeBackActionOf(focus), c.action);
  }
}

}  // namespace
}  // namespace ombrix
