// The live home's view model over hand-made snapshots on a fixed clock:
// its sections, snapshot choice, openings, cards, groups and row keys.
#include "app/live/live_home_model.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// 20:00 local time on the snapshot's day.
const DateTime kHomeClock = DateTime::local(2026, 3, 7, 20, 0);

// Builds a programme on the same day as kHomeClock, with its end derived from start plus length.
// Against the 20:00 clock, (19, 30, 60) ends at 20:30 and is on air, (21, 0, 60) is still to come
// and (18, 0, 60) ended at 19:00. The tests choose a card's state through these numbers alone.
EpgProgram homeProgramme(int startHour, int startMinute, int minutes, std::string title = "Show") {
  EpgProgram p;
  p.title = std::move(title);
  p.startTime = DateTime::local(2026, 3, 7, startHour, startMinute);
  p.endTime = p.startTime.add(std::chrono::minutes(minutes));
  return p;
}

// Each call makes its own Channel object, so entries with the same id in two snapshots share
// nothing but that id. Passing std::nullopt as the programme gives an entry without guide data.
LiveDiscoveryEntry homeEntry(const std::string& id, std::optional<EpgProgram> programme,
                             std::optional<std::string> playbackCategory = "cat-1") {
  auto channel = std::make_shared<Channel>();
  channel->id = id;
  channel->name = "Channel " + id;
  channel->sourceId = "src";
  channel->type = "live";
  LiveDiscoveryEntry e;
  e.channel = channel;
  // Read before playbackCategory is moved from on the next line; the other way round, value_or
  // would copy from a moved-from string. Without a playback category the entry gets categoryId
  // "none", while playbackCategoryId stays empty.
  e.categoryId = playbackCategory.value_or("none");
  e.playbackCategoryId = std::move(playbackCategory);
  e.programme = std::move(programme);
  return e;
}

// Fills only the parts asked for. `base` gives one upcoming card in tonight and one airing card in
// now, and `topics` takes that many groups from the front of `order`, so it must lie between 0 and
// 3.
std::shared_ptr<LiveDiscoverySnapshot> homeSnapshot(std::string profile, bool base, bool recent,
                                                    int topics) {
  auto s = std::make_shared<LiveDiscoverySnapshot>();
  s->profileId = std::move(profile);
  s->time = kHomeClock;
  if (base) {
    s->tonight = {homeEntry("t1", homeProgramme(21, 0, 60))};
    s->now = {homeEntry("n1", homeProgramme(19, 30, 60))};
  }
  // The recent entry has no programme at all, unlike the entries of the other rails.
  if (recent) s->recent = {homeEntry("r1", std::nullopt)};
  // Deliberately not the order the page shows: with two topics the snapshot holds news, sports
  // while the model lists sports, news. A model that merely copied the snapshot's order would fail
  // the section checks.
  const LiveDiscoveryTopic order[] = {LiveDiscoveryTopic::news, LiveDiscoveryTopic::sports,
                                      LiveDiscoveryTopic::kids};
  for (int i = 0; i < topics; ++i) {
    // One channel per topic, "g0", "g1" and so on, airing from 19:00 to 21:00 and so on air at the
    // fixed clock.
    s->groups.push_back(
        {order[i], {homeEntry("g" + std::to_string(i), homeProgramme(19, 0, 120))}});
  }
  return s;
}

// Sources in the settled state: the profile is both selected and loaded, and nothing is loading.
// `s` may be null; tests then change single flags on the result to describe a switch between
// profiles or a failed load.
LiveHomeSources loadedSources(const std::string& profile,
                              std::shared_ptr<LiveDiscoverySnapshot> s) {
  LiveHomeSources sources;
  sources.selectedProfileId = profile;
  sources.profileLoading = false;
  sources.loadedProfileId = profile;
  sources.snapshotLoading = false;
  sources.snapshot = std::move(s);
  return sources;
}

// The section ids in page order, read through the list model by role name as a view would read
// them. An index in this list is also the section number that jumpRequested carries.
QStringList sectionIds(const LiveHomeModel& model) {
  QStringList out;
  for (int i = 0; i < model.sections()->count(); ++i) {
    out << model.sections()->value(i, "sectionId").toString();
  }
  return out;
}

// Gives the model callbacks that record into the vectors below, so a test can check what was
// opened without a player or dialogs. The callbacks hold `this`, so a model must not outlive the
// fixture; every test keeps its model local.
class LiveHomeModelTest : public ::testing::Test {
 protected:
  // The expected texts, such as "12 channels" and "Live broadcast", are English, so the locale is
  // fixed before each test.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }
  LiveHomeServices services() {
    LiveHomeServices s;
    // Copied when services() runs: a test has to set `tv` before it builds the model, and a later
    // change does not reach that model.
    s.tv = tv;
    s.canUseSource = [](const std::string& id) { return id != "ended"; };
    s.use24HourFormat = [] { return true; };
    // Read at each call, unlike `tv`, so a test can switch reduced motion on while its model is
    // alive.
    s.reducedMotion = [this] { return reduced; };
    s.openChannel = [this](LiveHomeOpening o) { opened.push_back(std::move(o)); };
    s.openProgramme = [this](const std::optional<std::string>& category, const Channel& channel,
                             DateTime now, const EpgProgram&) {
      details.push_back({category, channel.id});
      // The time handed on with the programme must be the snapshot's own time, not the wall clock,
      // which would differ from the fixed 20:00.
      EXPECT_EQ(now.microsecondsSinceEpoch(), kHomeClock.microsecondsSinceEpoch());
    };
    s.openQuickActions = [this](const std::optional<std::string>&, const Channel& channel) {
      // Stores a copy of the channel, so the test can look at the `epg` it carried after the call
      // has returned.
      actions.push_back(channel);
    };
    s.openCategory = [this](const std::string& id) { categories.push_back(id); };
    return s;
  }
  bool tv = false;
  bool reduced = false;
  std::vector<LiveHomeOpening> opened;
  std::vector<std::pair<std::optional<std::string>, std::string>> details;
  std::vector<Channel> actions;
  std::vector<std::string> categories;
};

TEST_F(LiveHomeModelTest, ShortcutsStandAfterTheBaseRailsFromTwoTopicRailsOn) {
  struct Case {
    bool base;
    bool recent;
    int topics;
    QStringList sections;
  };
  const Case cases[] = {
      {true, true, 1, {"tonight", "now", "recent", "news"}},
      // Topic rails in the topics' fixed order, not the snapshot's.
      {true, true, 2, {"tonight", "now", "shortcuts", "recent", "sports", "news"}},
      {false, true, 2, {"shortcuts", "recent", "sports", "news"}},
      {true, false, 3, {"tonight", "now", "shortcuts", "sports", "news", "kids"}},
  };
  for (const Case& c : cases) {
    // A new model for each case, so no rail or shortcut is carried over from the case before.
    LiveHomeModel model(services());
    model.apply(loadedSources("p1", homeSnapshot("p1", c.base, c.recent, c.topics)));
    EXPECT_EQ(sectionIds(model), c.sections) << c.topics << " topics";
    // With a single topic the shortcut list itself is empty, not just left out of the sections:
    // one topic gives 0 shortcuts, two give 2, three give 3.
    EXPECT_EQ(model.shortcuts()->count(), c.topics >= 2 ? c.topics : 0);
  }
}

// Tonight's programmes come after the hour's while a first guide loads: the
// page keeps tonight's place (its heading and height) from the start, so
// that "on now" and the rails below stay where they are when it fills.
TEST_F(LiveHomeModelTest, TonightKeepsItsPlaceWhileItsProgrammesAreOnTheirWay) {
  LiveHomeModel model(services());
  model.setLayout(1280, 1, 1);
  auto early = homeSnapshot("p1", true, true, 0);
  early->tonight.clear();
  // An empty tonight alone drops the section, as the last part of this test shows; this flag is
  // what holds its place.
  early->tonightPending = true;
  model.apply(loadedSources("p1", early));
  ASSERT_EQ(sectionIds(model), (QStringList{"tonight", "now", "recent"}));
  EXPECT_TRUE(model.sections()->value(0, "pending").toBool());
  EXPECT_FALSE(model.sections()->value(1, "pending").toBool());
  EXPECT_EQ(model.railCards(0)->count(), 0) << "no cards in the kept place";
  const double kept = model.sections()->value(0, "contentHeight").toDouble();

  model.apply(loadedSources("p1", homeSnapshot("p1", true, true, 0)));
  ASSERT_EQ(sectionIds(model), (QStringList{"tonight", "now", "recent"}));
  EXPECT_FALSE(model.sections()->value(0, "pending").toBool());
  // Compared exactly, since any difference would shift the rails below. The arriving card starts
  // at 21:00, so the kept height has to be that of a rail with an upcoming card; a rail with only
  // airing cards is shorter.
  EXPECT_EQ(model.sections()->value(0, "contentHeight").toDouble(), kept);
  EXPECT_EQ(model.railCards(0)->count(), 1);

  // A guide that has nothing tonight: the place goes once nothing is on its
  // way any more.
  auto none = homeSnapshot("p1", true, true, 0);
  none->tonight.clear();
  model.apply(loadedSources("p1", none));
  EXPECT_EQ(sectionIds(model), (QStringList{"now", "recent"}));
}

TEST_F(LiveHomeModelTest, TheSpinnerWaitsForTheShownProfilesSnapshot) {
  LiveHomeModel model(services());
  model.setCategories({CategoryWithChannels{.id = "c1", .name = "Sports HD", .channelCount = 4}});
  model.apply(loadedSources("p1", homeSnapshot("p1", true, false, 2)));
  ASSERT_EQ(model.status(), LiveHomeModel::Status::page);
  // Tonight, now, sports and news. The shortcuts and the groups are sections but do not count as
  // rails.
  ASSERT_EQ(model.railCount(), 4);

  // Another profile is chosen: its snapshot is not there yet.
  LiveHomeSources switching = loadedSources("p2", nullptr);
  // p2 is selected but neither its profile nor its snapshot has arrived. The model still has p1's
  // page from the apply before and must drop it, down to the rail count.
  switching.profileLoading = true;
  switching.loadedProfileId.reset();
  switching.snapshotLoading = true;
  model.apply(switching);
  EXPECT_EQ(model.status(), LiveHomeModel::Status::loading) << "p1's snapshot is never shown";
  EXPECT_EQ(model.railCount(), 0);

  model.apply(loadedSources("p2", homeSnapshot("p2", false, true, 0)));
  EXPECT_EQ(model.status(), LiveHomeModel::Status::page);
  EXPECT_EQ(sectionIds(model), (QStringList{"recent", "groups"}));

  // The cell fails: the last snapshot of this profile stays.
  LiveHomeSources failed = loadedSources("p2", nullptr);
  // Not loading, no snapshot and a failure: the model has to fall back on the p2 snapshot it was
  // given one step earlier.
  failed.snapshotFailed = true;
  model.apply(failed);
  EXPECT_EQ(model.status(), LiveHomeModel::Status::page);
  EXPECT_EQ(sectionIds(model), (QStringList{"recent", "groups"}));

  // A failure without a snapshot of this profile: groups only, no spinner.
  LiveHomeModel fresh(services());
  fresh.setCategories({CategoryWithChannels{.id = "c1", .name = "Sports HD"}});
  LiveHomeSources none = loadedSources("p3", nullptr);
  none.snapshotFailed = true;
  fresh.apply(none);
  EXPECT_EQ(fresh.status(), LiveHomeModel::Status::page);
  EXPECT_EQ(sectionIds(fresh), (QStringList{"groups"}));
}

TEST_F(LiveHomeModelTest, DisablingHidesThePageAndStopsARunningJump) {
  LiveHomeModel model(services());
  model.apply(loadedSources("p1", homeSnapshot("p1", true, false, 2)));
  QSignalSpy jumps(&model, &LiveHomeModel::jumpRequested);
  // The sections are tonight 0, now 1, shortcuts 2, sports 3, news 4. Shortcut 1 is the second
  // topic rail, news, so the jump must name section 4 and not the shortcut's own index.
  model.activateShortcut(1);
  ASSERT_EQ(jumps.count(), 1);
  EXPECT_EQ(jumps[0][0].toInt(), 4) << "the news rail's section";
  EXPECT_TRUE(jumps[0][2].toBool()) << "animated on the desktop";
  // The signal carries the section, a generation number and whether to animate. Whoever runs the
  // jump can ask ownsJump with that number whether it is still wanted; hiding the page makes the
  // answer false.
  const int generation = jumps[0][1].toInt();
  EXPECT_TRUE(model.ownsJump(generation));
  model.setEnabled(false);
  EXPECT_EQ(model.status(), LiveHomeModel::Status::hidden);
  EXPECT_FALSE(model.ownsJump(generation));

  reduced = true;
  model.setEnabled(true);
  // No new apply is needed after enabling again: the rails come back from the sources the model
  // already has. Without a second signal, last() would still be the first, animated jump and the
  // check would fail.
  model.activateShortcut(0);
  EXPECT_FALSE(jumps.last()[2].toBool()) << "at once under reduced motion";
}

TEST_F(LiveHomeModelTest, UpcomingOpensDetailsAiringOpensThePlayerWithTheRailsCategory) {
  auto s = homeSnapshot("p1", false, false, 0);
  // At 20:00 a, c and d are on air and b starts in an hour. c alone has another category, which is
  // what the zapping list is checked against.
  s->now = {homeEntry("a", homeProgramme(19, 30, 60), "cat-1"),
            homeEntry("b", homeProgramme(21, 0, 60), "cat-1"),
            homeEntry("c", homeProgramme(19, 0, 90), "cat-2"),
            homeEntry("d", homeProgramme(19, 45, 30), "cat-1")};
  LiveHomeModel model(services());
  model.apply(loadedSources("p1", s));

  model.activateCard(0, 1);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].second, "b");
  EXPECT_EQ(details[0].first, "cat-1");
  EXPECT_TRUE(opened.empty());

  model.activateCard(0, 3);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].channel.id, "d");
  std::vector<std::string> zapping;
  for (const Channel& c : opened[0].channels) zapping.push_back(c.id);
  // The rail's channels that share d's category, in rail order. c is left out for its "cat-2",
  // while b stays in although its programme has not started: only the category decides.
  EXPECT_EQ(zapping, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(opened[0].liveCategoryId, "cat-1");
  EXPECT_EQ(opened[0].title, "Channel d");

  // The quick actions of an airing entry carry it as the current programme.
  model.openCardActions(0, 0);
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_TRUE(actions[0].epg && actions[0].epg->currentProgram);
  EXPECT_EQ(actions[0].epg->currentProgram->startTime.hour(), 19);
  model.openCardActions(0, 1);
  EXPECT_FALSE(actions[1].epg.has_value()) << "an upcoming one is not current";
}

TEST_F(LiveHomeModelTest, CardsShowTimesProgressAndTheirLayout) {
  // The last value selects the 24-hour clock: with true 21:00 is shown as "21:00", with false as
  // "9:00 PM".
  const LiveHomeCardFormat format{"en", "en", true};
  Channel ch;
  ch.id = "42";
  ch.name = "Arte";
  ch.logoUrl = "http://img/arte.png";

  const LiveHomeCard airing = liveHomeCard(ch, homeProgramme(19, 30, 60), kHomeClock, format);
  EXPECT_TRUE(airing.started);
  EXPECT_EQ(airing.timeRange, QStringLiteral("19:30 – 20:30"));
  ASSERT_TRUE(airing.progress);
  // Half of the programme has passed: 30 of 60 minutes between 19:30 and 20:00.
  EXPECT_DOUBLE_EQ(*airing.progress, 0.5);
  EXPECT_EQ(airing.accessibleValue, QStringLiteral("50%"));
  // The percent's locale follows the format, back and forth.
  const QString french =
      liveHomeCard(ch, homeProgramme(19, 30, 60), kHomeClock, {"fr", "fr", true}).accessibleValue;
  EXPECT_TRUE(french.startsWith(QStringLiteral("50")) && french != QStringLiteral("50%"))
      << french.toStdString();
  EXPECT_EQ(liveHomeCard(ch, homeProgramme(19, 30, 60), kHomeClock, format).accessibleValue,
            QStringLiteral("50%"));
  EXPECT_EQ(airing.accessibleLabel, QStringLiteral("Arte, Show, 19:30, 20:30"));

  const LiveHomeCard later = liveHomeCard(ch, homeProgramme(21, 0, 60), kHomeClock, format);
  EXPECT_FALSE(later.started);
  EXPECT_FALSE(later.progress);
  // An upcoming card has neither range nor progress; its start time goes into the subtitle
  // instead.
  EXPECT_TRUE(later.timeRange.isEmpty());
  EXPECT_EQ(later.subtitle, QStringLiteral("21:00"));
  EXPECT_EQ(liveHomeCard(ch, homeProgramme(21, 0, 60), kHomeClock, {"en", "en", false}).subtitle,
            QStringLiteral("9:00 PM"));

  EpgProgram withIcon = homeProgramme(19, 30, 60);
  // The same address as the channel's logo apart from the spaces around it. The comparison has to
  // ignore them, or the logo would be laid out as if it were programme artwork.
  withIcon.iconUrl = " http://img/arte.png ";
  EXPECT_FALSE(liveHomeCard(ch, withIcon, kHomeClock, format).artworkLayout) << "the logo layout";
  withIcon.iconUrl = "http://img/show.jpg";
  EXPECT_TRUE(liveHomeCard(ch, withIcon, kHomeClock, format).artworkLayout);

  // Ended by now: as no programme.
  Channel bare;
  bare.id = "7";
  bare.name = "éclair TV";
  const LiveHomeCard ended = liveHomeCard(bare, homeProgramme(18, 0, 60), kHomeClock, format);
  EXPECT_FALSE(ended.hasProgramme);
  EXPECT_EQ(ended.headline, QStringLiteral("éclair TV"));
  EXPECT_EQ(ended.subtitle, QStringLiteral("Live broadcast"));
  // The first two characters of the name in upper case, not the first letter of each word, which
  // would give "ÉT".
  EXPECT_EQ(ended.initials, QStringLiteral("ÉC"));
  EXPECT_TRUE(ended.channelImageUrl.isEmpty());
  // Initials count characters as a reader sees them. The family emoji is five code points joined
  // into one character, so the second one is the space after it; cutting by code unit would split
  // the emoji.
  EXPECT_EQ(liveHomeInitials(QStringLiteral("👨‍👩‍👧 Family")),
            QStringLiteral("👨‍👩‍👧 "));
  EXPECT_EQ(liveHomeChannelHue("7"), liveHomeChannelHue("7"));
  EXPECT_GE(liveHomeChannelHue("some-id"), 0);
}

TEST_F(LiveHomeModelTest, AnAllAiringRailIsOneTextLineShorter) {
  auto s = homeSnapshot("p1", true, false, 0);
  LiveHomeModel model(services());
  model.setLayout(1280, 1, 1);
  model.apply(loadedSources("p1", s));
  // Tonight (upcoming) and now (airing).
  EXPECT_NEAR(model.railHeight(0) - model.railHeight(1), 13 * 1.3 + 4, 1e-9);
}

TEST_F(LiveHomeModelTest, GroupTilesShowTheirTopicAndCountAndOpenTheirCategory) {
  LiveHomeModel model(services());
  // The groups need no snapshot: setCategories alone fills them. "Sports" is matched to its
  // topic's glyph, while "Misc" matches none and gets the general one. Without a channel count the
  // count text stays empty.
  model.setCategories({CategoryWithChannels{.id = "c1", .name = "Sports", .channelCount = 12},
                       CategoryWithChannels{.id = "c2", .name = "Misc"}});
  EXPECT_EQ(model.groups()->value(0, "countText").toString(), QStringLiteral("12 channels"));
  EXPECT_EQ(model.groups()->value(0, "glyph").toString(),
            liveHomeTopicGlyph(LiveDiscoveryTopic::sports));
  EXPECT_TRUE(model.groups()->value(1, "countText").toString().isEmpty());
  EXPECT_EQ(model.groups()->value(1, "glyph").toString(), liveHomeTopicGlyph(std::nullopt));
  model.activateGroup(1);
  EXPECT_EQ(categories, (std::vector<std::string>{"c2"}));
}

// A new snapshot keeps each rail's list and each card's row (by their
// keys): a card whose programme changed is updated in place with a new
// artwork key, a rail that moved up keeps its list, and nothing is reset.
TEST_F(LiveHomeModelTest, ANewSnapshotUpdatesCardsInPlace) {
  LiveHomeModel model(services());
  auto first = homeSnapshot("p1", true, false, 2);
  first->now.push_back(homeEntry("n2", homeProgramme(19, 45, 60)));
  model.apply(loadedSources("p1", first));
  ASSERT_EQ(sectionIds(model), (QStringList{"tonight", "now", "shortcuts", "sports", "news"}));
  // The list's address is kept to show later that the same object has moved from rail 1 to rail 0
  // once tonight is gone.
  LiveHomeRows* now = model.railCards(1);
  const QString n1Key = now->value(0, "cardKey").toString();
  const QString n1Artwork = now->value(0, "artworkKey").toString();
  // The spies are made after the first apply, so they count only what the second snapshot causes.
  // A reset or a removal would make a view throw away its card items.
  QSignalSpy resets(now, &QAbstractItemModel::modelReset);
  QSignalSpy sectionResets(model.sections(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(now, &QAbstractItemModel::dataChanged);
  QSignalSpy removals(now, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moves(now, &QAbstractItemModel::rowsMoved);

  // Tonight is gone; on now, n1 airs its next programme and n2 moved ahead.
  auto second = homeSnapshot("p1", true, false, 2);
  second->tonight.clear();
  second->now = {homeEntry("n2", homeProgramme(19, 45, 60)),
                 homeEntry("n1", homeProgramme(19, 55, 30, "Next"))};
  model.apply(loadedSources("p1", second));
  ASSERT_EQ(sectionIds(model), (QStringList{"now", "shortcuts", "sports", "news"}));
  EXPECT_EQ(model.railCards(0), now) << "the rail kept its list";
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(sectionResets.count(), 0);
  EXPECT_EQ(removals.count(), 0);
  // Swapping two rows takes a single move, so n1 and n2 change places without being removed and
  // inserted again.
  EXPECT_EQ(moves.count(), 1);
  ASSERT_EQ(now->count(), 2);
  EXPECT_EQ(now->value(1, "cardKey").toString(), n1Key);
  EXPECT_NE(now->value(1, "artworkKey").toString(), n1Artwork);
  EXPECT_EQ(now->value(1, "headline").toString(), QStringLiteral("Next"));
  ASSERT_EQ(changes.count(), 1) << "n2 is unchanged";
  // The third argument of dataChanged lists the changed roles. Qt takes an empty list to mean that
  // everything may have changed, and the checks below would fail on it, so the model has to name
  // its roles.
  const auto roles = changes.at(0).at(2).value<QList<int>>();
  const QHash<int, QByteArray> names = now->roleNames();
  QList<QByteArray> changed;
  for (const int role : roles) changed << names.value(role);
  EXPECT_TRUE(changed.contains("artworkKey") && changed.contains("headline"));
  EXPECT_FALSE(changed.contains("cardKey"));
}

TEST(LiveHomeFit, ATextIsScaledDownOnlyWhenItDoesNotFit) {
  // The default family differs between machines, so the cases give bounds rather than measured
  // sizes.
  const QString family = QFont().family();
  struct Case {
    QString text;
    double width, height;
    // Equal bounds pin the result: 12 is the full size, 8 the smallest allowed. The range from 8
    // to 11.99 only says that the text was shrunk, by an amount that depends on the font.
    double atLeast, atMost;
  };
  const Case cases[] = {
      {QStringLiteral("20:00 – 21:00"), 1000, 0, 12, 12},
      {QStringLiteral("20:00 – 21:00"), 0, 0, 12, 12},
      {QString(), 1, 1, 12, 12},
      {QStringLiteral("20:00 – 21:00"), 2, 0, 8, 8},
      {QStringLiteral("20:00 – 21:00 and on, far too long"), 120, 0, 8, 11.99},
      {QStringLiteral("AB"), 1000, 3, 8, 8},
  };
  for (const Case& c : cases) {
    // A width or height of 0 sets no limit. A width of 2 or a height of 3 is too small even for
    // the smallest size, and the result then stops at 8.
    const double px = LiveHomeModel::fitPixelSize(c.text, family, 600, 12, 8, c.width, c.height);
    EXPECT_GE(px, c.atLeast) << c.text.toStdString() << " in " << c.width;
    EXPECT_LE(px, c.atMost) << c.text.toStdString() << " in " << c.width;
  }
}

TEST_F(LiveHomeModelTest, RowEdgeKeys) {
  using A = LiveHomeModel::EdgeAction;
  using E = LiveHomeModel::RowElement;
  for (const bool onTv : {false, true}) {
    // Set before services() is called, since that copies the value into the model's services.
    tv = onTv;
    LiveHomeModel model(services());
    model.setCategories({CategoryWithChannels{.id = "c1", .name = "A"},
                         CategoryWithChannels{.id = "c2", .name = "B"}});
    // The rails are tonight 0, now 1, sports 2 and news 3, which are the rail numbers in the calls
    // below. Shortcuts and group tiles belong to no rail and pass -1.
    model.apply(loadedSources("p1", homeSnapshot("p1", true, false, 2)));
    model.setExitsToSidebar(onTv);
    // The first card of the last base rail ("now") goes down into the shortcuts.
    EXPECT_EQ(model.rowEdgeKey(E::card, 1, 0, 3, Qt::Key_Down, false), A::toShortcuts);
    // Down leads into the shortcuts only from the first card of the rail right above them. From
    // tonight, or from the second card of now, the key is left alone.
    EXPECT_EQ(model.rowEdgeKey(E::card, 0, 0, 3, Qt::Key_Down, false), A::none);
    EXPECT_EQ(model.rowEdgeKey(E::card, 1, 1, 3, Qt::Key_Down, false), A::none);
    // The last card holds "next" on TV only.
    EXPECT_EQ(model.rowEdgeKey(E::card, 2, 2, 3, Qt::Key_Right, false), onTv ? A::hold : A::none);
    // The last argument says that the layout runs from right to left. Item 1 of 2 is the row's end
    // there, and Left is the key that would go past it.
    EXPECT_EQ(model.rowEdgeKey(E::shortcut, -1, 1, 2, Qt::Key_Left, true), onTv ? A::hold : A::none)
        << "left is next from right to left";
    // A row's start hands "previous" to the side navigation when it is set.
    EXPECT_EQ(model.rowEdgeKey(E::card, 0, 0, 3, Qt::Key_Left, false),
              onTv ? A::toSidebar : A::none);
    EXPECT_EQ(model.rowEdgeKey(E::tile, -1, 0, 2, Qt::Key_Left, false),
              onTv ? A::toSidebar : A::none);
  }
}

}  // namespace
}  // namespace ombrix
