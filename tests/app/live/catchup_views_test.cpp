/*
 * Checks the models behind the catch-up browser, its programme sheet and the programme details
 * against a container whose providers answer from fields of the fixture. A test sets those fields,
 * builds a model through one of the helpers, which wait until loading is over, and then calls the
 * model as a view would. Answers are read when a provider runs, so after a field changes a test
 * has to retry or release the old model and let the event loop turn. Playback and replay callbacks
 * record what they were given and start no player. The last test puts the details sheet into a
 * real QML scene to drag and click it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/kit/catchup_programs_sheet.h"
#include "app/live/catchup_channels_model.h"
#include "app/live/catchup_programs_sheet_model.h"
#include "app/live/programme_details_model.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/preferences/token_storage.h"
#include "providers/catchup_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/message_catalogue.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_settings.h"
#include "support/app_database_override.h"
#include "support/fake_recorder.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using test::processEventsUntil;

// The title also serves as id and as the end of the play address, so programmes within one test
// need different titles to be told apart.
CatchupProgram catchupAt(const std::string& title, DateTime start, Duration length) {
  CatchupProgram p;
  p.id = title;
  p.title = title;
  p.start = start;
  p.end = start.add(length);
  p.playUrl = "http://panel.test/timeshift/" + title;
  return p;
}

// Everything but the time is fixed; where the programme lies relative to the fixture's `now` is
// what decides whether it is past, on air or upcoming. Its source id matches the channel's.
EpgProgram guideAt(DateTime start, Duration length) {
  EpgProgram p;
  p.id = "e1";
  p.tvgId = "g1";
  p.title = "Evening News";
  p.description = "Headlines.";
  p.startTime = start;
  p.endTime = start.add(length);
  p.sourceId = "s1";
  return p;
}

// More than one variant sends the details to the candidates lookup instead of the single replay
// lookup. The archive days feed the sheet's line about days of replay; the channel counts as
// archived even with 0 days.
Channel liveChannel(int64_t variants = 1, int64_t archiveDays = 0) {
  return Channel{.id = "c1",
                 .sourceId = "s1",
                 .name = "News One",
                 .streamUrl = "http://panel.test/live/c1.ts",
                 .type = "live",
                 .createdAt = DateTime::utc(2026, 1, 1),
                 .tvArchive = true,
                 .tvArchiveDuration = archiveDays,
                 .qualityVariantCount = variants};
}

// The two views over cells replaced by test answers.
class CatchupViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare clock texts such as "08:00" and "09:00 – 09:30", which a 12-hour setting
    // would change.
    PlatformSettings::instance().setUse24HourFormat(true);
    // Set before the container exists, so nothing read through it reaches the machine's own key
    // store.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    // One active source, "s1", the same id the test channels and programmes carry.
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    // An empty set, so no channel of a test drops out by being hidden.
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWith([](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>();
        }));
    overrides.push_back(catchupCategoriesProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
          // Copies the field at the moment the provider runs; changing `categories` later does not
          // touch a result already given.
          co_return std::vector<CategoryWithChannels>(categories);
        }));
    overrides.push_back(catchupProgramsProvider.overrideWith(
        state::FutureProvider<CatchupProgramsResult>::family<std::string>(
            [this](state::Ref&, std::string) -> QCoro::Task<CatchupProgramsResult> {
              // Counted before the failure is thrown, so failed reads count as well. The channel
              // key is ignored: each channel gets the same programmes.
              ++programReads;
              if (failPrograms) throw std::runtime_error("no guide");
              co_return CatchupProgramsResult{programs};
            })));
    overrides.push_back(epgProgramReplayProvider.overrideWith(
        state::FutureProvider<std::optional<EpgReplay>>::family<EpgProgramReplayKey>(
            [this](state::Ref&, EpgProgramReplayKey) -> QCoro::Task<std::optional<EpgReplay>> {
              // A count of 0 proves that the details did not look for a replay at all, which an
              // empty answer alone could not show.
              ++replayReads;
              if (failReplay) throw std::runtime_error("offline");
              co_return std::optional<EpgReplay>(replay);
            },
            state::autoDispose())));
    overrides.push_back(epgReplayCandidatesProvider.overrideWith(
        state::FutureProvider<EpgReplayCandidatesRef>::family<EpgReplayCandidatesKey>(
            [this](state::Ref&, EpgReplayCandidatesKey) -> QCoro::Task<EpgReplayCandidatesRef> {
              // Several copies are looked up here; an empty map means that none of them can replay
              // the programme.
              co_return std::make_shared<const std::map<std::string, EpgProgram>>(candidates);
            },
            state::autoDispose())));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The sources are loaded before a test begins, so the first model does not meet them still
    // loading.
    test::await(container->read(sourcesProvider.future()));
  }
  void TearDown() override {
    // Disposal is asynchronous and is waited for, so cells are finished before the token storage
    // is reset and before the members, the database folder among them, are destroyed.
    test::await(container->dispose());
    TokenStorage::resetForTesting();
  }

  // Passes the fixed `now` instead of the clock, so past and on air do not depend on when the test
  // runs. Without a recorder the model can offer no recording.
  std::unique_ptr<ProgrammeDetailsModel> details(Channel channel, EpgProgram programme,
                                                 const RecordingAvailability* recorder = nullptr) {
    ProgrammeDetailsServices services{.container = container.get(), .recording = recorder};
    auto model = std::make_unique<ProgrammeDetailsModel>(services, std::move(channel), now,
                                                         std::move(programme));
    // EXPECT and not ASSERT, since a function that returns a value cannot use the latter; after a
    // timeout the caller still gets the model.
    EXPECT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    return model;
  }
  // The view stands for the item the sheet was opened from. Most tests can use the fixture's host;
  // a test about a vanished view passes its own.
  std::unique_ptr<CatchupProgramsSheetModel> sheet(QObject* view = nullptr) {
    CatchupProgramsSheetServices services{
        .container = container.get(),
        .play = [this](QObject*, const CatchupProgram& program,
                       const std::optional<CatchupProgram>& next) {
          // Notes the title and that of the programme to follow, where an empty text means none
          // does.
          played.emplace_back(program.title, next ? next->title : "");
          // A coroutine without captures that ends at once, so it leaves nothing that could
          // outlive the callback.
          return []() -> QCoro::Task<void> { co_return; }();
        }};
    auto model = std::make_unique<CatchupProgramsSheetModel>(services, liveChannel(1, 7),
                                                             view ? view : &host);
    EXPECT_TRUE(processEventsUntil(
        [&] { return model->status() != CatchupProgramsSheetModel::Status::loading; }));
    return model;
  }

  std::unique_ptr<CatchupChannelsModel> browser(bool tv) {
    auto model = std::make_unique<CatchupChannelsModel>(
        CatchupChannelsServices{.container = container.get(), .tv = tv});
    // Waits for any outcome, so the caller can expect `empty` as well as `ready`.
    EXPECT_TRUE(processEventsUntil(
        [&] { return model->status() != CatchupChannelsModel::Status::loading; }));
    return model;
  }
  static CategoryWithChannels category(const std::string& id, std::vector<Channel> channels) {
    CategoryWithChannels c{.id = id, .name = "Category " + id, .type = "live"};
    // The channels arrive by value and are moved one by one into the shared, constant form the
    // category holds.
    for (Channel& channel : channels) {
      c.channels.push_back(std::make_shared<const Channel>(std::move(channel)));
    }
    return c;
  }

  // Declared ahead of the container and so destroyed after it: the database folder outlasts
  // whatever uses it.
  test::TempDir dir;
  std::vector<CategoryWithChannels> categories;
  // Lets released cells go.
  static void settle() {
    // A fixed number of passes instead of a wait, as it is also used to show that nothing happens.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Noon in local time, so that three hours earlier is 09:00 on the same day and the clock texts
  // match the machine's own zone.
  DateTime now = DateTime::local(2026, 3, 10, 12, 0);
  std::vector<CatchupProgram> programs;
  bool failPrograms = false;
  int programReads = 0;
  // Empty means that the single lookup finds no replay, which is different from failReplay, where
  // the lookup itself breaks.
  std::optional<EpgReplay> replay;
  bool failReplay = false;
  int replayReads = 0;
  std::map<std::string, EpgProgram> candidates;
  // Pairs of a played title and the title that follows it, in the order of the calls.
  std::vector<std::pair<std::string, std::string>> played;
  QObject host;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(CatchupViews, DetailsActionsFollowTheProgrammeAndItsReplay) {
  // With `now` at 12:00 this one ran from 09:00 to 09:30, and the next runs from 11:50 to 12:20.
  const EpgProgram past = guideAt(now.subtract(hours(3)), minutes(30));
  const EpgProgram airing = guideAt(now.subtract(minutes(10)), minutes(30));
  test::FakeRecorder recorder;

  // On air without a recorder: neither action is offered, and no replay lookup is made for a
  // programme that has not ended.
  auto model = details(liveChannel(), airing);
  EXPECT_FALSE(model->replayAvailable());
  EXPECT_FALSE(model->recordAvailable());
  EXPECT_EQ(replayReads, 0);
  EXPECT_TRUE(details(liveChannel(), airing, &recorder)->recordAvailable());
  // The desktop's null recorder (the application's availability) offers no Record.
  EXPECT_FALSE(
      details(liveChannel(), airing, &RecordingAvailability::platform())->recordAvailable());
  // Nor does a channel the recorder could not capture.
  Channel rtmp = liveChannel();
  // The scheme of the stream address is all that differs from the case above that did offer
  // Record.
  rtmp.streamUrl = "rtmp://panel.test/live/c1";
  EXPECT_FALSE(details(rtmp, airing, &recorder)->recordAvailable());

  // Assigning a new model would build it while the old one still lives; the reset lets the old one
  // go first.
  model.reset();
  model = details(liveChannel(), past);
  EXPECT_FALSE(model->replayAvailable());
  EXPECT_FALSE(model->recordAvailable());

  model.reset();
  // The lookup just made answered "no replay". Its cell must be released before the field is set,
  // or the next model could be given the old answer.
  settle();
  replay = EpgReplay{liveChannel(), catchupAt("Evening News", past.startTime, minutes(30))};
  model = details(liveChannel(), past, &recorder);
  EXPECT_TRUE(model->replayAvailable());
  // A recorder is present, yet a programme that has ended cannot be recorded any more.
  EXPECT_FALSE(model->recordAvailable());
  // The part before the first dot is taken from the line itself, so this fixes the times and the
  // separator, not the wording of the date.
  EXPECT_EQ(model->dateLine(), model->dateLine().section(QStringLiteral(" · "), 0, 0) +
                                   QStringLiteral(" · 09:00 – 09:30"));
  // Choosing closes the model and leaves the outcome and the found replay on it for whoever opened
  // the details.
  model->chooseReplay();
  EXPECT_TRUE(model->closed());
  EXPECT_EQ(model->outcome(), ProgrammeDetailsModel::Outcome::replay);
  ASSERT_TRUE(model->chosenReplay());
  EXPECT_EQ(model->chosenReplay()->program.title, "Evening News");
}

TEST_F(CatchupViews, SeveralCopiesReplayWithoutAChosenReplay) {
  const EpgProgram past = guideAt(now.subtract(hours(3)), minutes(30));
  // With 3 variants and no candidates there is nothing to replay. Once the map holds a copy,
  // replay is offered.
  auto model = details(liveChannel(3), past);
  EXPECT_FALSE(model->replayAvailable());
  model.reset();
  settle();
  candidates = {{"c2", past}};
  model = details(liveChannel(3), past);
  EXPECT_TRUE(model->replayAvailable());
  // The single lookup stays unused, so the model knows that a replay exists but not which copy it
  // will be.
  EXPECT_EQ(replayReads, 0);
  model->chooseReplay();
  EXPECT_EQ(model->outcome(), ProgrammeDetailsModel::Outcome::replay);
  // The outcome says replay while the chosen one is empty: the copy is still to be settled after
  // the details have closed.
  EXPECT_FALSE(model->chosenReplay());
}

TEST_F(CatchupViews, AFailedLookupOffersRetryAndDismissStartsNothing) {
  const EpgProgram past = guideAt(now.subtract(hours(3)), minutes(30));
  failReplay = true;
  auto model = details(liveChannel(), past);
  // A broken lookup ends the loading and is told apart from an answer without a replay, where
  // `failed` stays false.
  EXPECT_TRUE(model->failed());
  EXPECT_FALSE(model->replayAvailable());
  failReplay = false;
  // Both fields change before retry(), as the lookup reads them when it runs again.
  replay = EpgReplay{liveChannel(), catchupAt("Evening News", past.startTime, minutes(30))};
  model->retry();
  EXPECT_TRUE(processEventsUntil([&] { return model->replayAvailable(); }));
  EXPECT_FALSE(model->failed());
  // A replay is available at this point, so the empty outcome comes from the dismissal and not
  // from having nothing to offer.
  model->dismiss();
  EXPECT_EQ(model->outcome(), ProgrammeDetailsModel::Outcome::none);
  EXPECT_FALSE(model->chosenReplay());
}

TEST_F(CatchupViews, OpeningAProgrammeFollowsTheChoiceMade) {
  const EpgProgram past = guideAt(now.subtract(hours(3)), minutes(30));
  const EpgProgram upcoming = guideAt(now.add(minutes(5)), minutes(30));
  replay = EpgReplay{liveChannel(), catchupAt("Evening News", past.startTime, minutes(30))};
  std::vector<std::optional<EpgReplay>> replays;
  // The host has to exist before showLiveProgramDetails is called: the function is not given it,
  // yet its requests arrive at this object's signal.
  ProgrammeDetailsHost detailsHost(ProgrammeDetailsServices{
      .container = container.get(),
      .replay = [&replays](QObject*, const std::optional<std::string>&, const Channel&,
                           const EpgProgram&, const std::optional<EpgReplay>& chosen) {
        replays.push_back(chosen);
        return []() -> QCoro::Task<void> { co_return; }();
      }});
  int shown = 0;
  bool choose = false;
  QObject::connect(&detailsHost, &ProgrammeDetailsHost::detailsRequested,
                   [&](ProgrammeDetailsModel* model) {
                     ++shown;
                     // Plays the user's part. The model may arrive still loading, so the lambda
                     // runs again on each change; several queued runs can be waiting, and the
                     // first check stops those that come after closing.
                     const auto settle = [model, &choose] {
                       if (model->closed()) return;
                       // Read through the reference at each run, so one connection serves both the
                       // dismissing and the choosing round.
                       if (!choose) {
                         model->dismiss();
                       } else if (model->replayAvailable()) {
                         model->chooseReplay();
                       }
                     };
                     // Queued, so the model is not closed from inside its own signal. With the
                     // model as context, the connection ends when the model does.
                     QObject::connect(model, &ProgrammeDetailsModel::changed, model, settle,
                                      Qt::QueuedConnection);
                     // Covers a model that had finished loading before the connection was made and
                     // would send no further change.
                     QMetaObject::invokeMethod(model, settle, Qt::QueuedConnection);
                   });
  QObject view;
  // It starts at 12:05, after `now`; the call still completes, without having asked for details.
  test::await(showLiveProgramDetails(&view, std::nullopt, liveChannel(), now, upcoming));
  EXPECT_EQ(shown, 0) << "an upcoming programme opens no details";
  test::await(showLiveProgramDetails(&view, std::nullopt, liveChannel(), now, past));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(replays.empty()) << "dismissing starts nothing";
  choose = true;
  test::await(showLiveProgramDetails(&view, std::nullopt, liveChannel(), now, past));
  ASSERT_EQ(replays.size(), 1u);
  ASSERT_TRUE(replays[0]);
  // The replay found by the details is the one handed on, so the callback need not look for it
  // again.
  EXPECT_EQ(replays[0]->program.title, "Evening News");
}

TEST_F(CatchupViews, BrowserOffersOnlyCategoriesWithAnArchive) {
  Channel plain = liveChannel();
  plain.tvArchive = false;
  categories = {category("a", {plain})};
  // A category whose channels have no archive is dropped; with none left the browser is empty,
  // which is not a failure.
  EXPECT_EQ(browser(false)->status(), CatchupChannelsModel::Status::empty);

  // "a" goes, while "c" stays because one of its two channels has an archive. Three remain, with
  // indexes 0 to 2.
  categories = {category("a", {plain}), category("b", {liveChannel()}),
                category("c", {plain, liveChannel()}), category("d", {liveChannel()})};
  auto model = browser(false);
  EXPECT_EQ(model->status(), CatchupChannelsModel::Status::ready);
  EXPECT_EQ(model->categoryNames(), (QStringList{"Category b", "Category c", "Category d"}));
  EXPECT_EQ(model->selectedIndex(), 0);
  // The threshold lies at 300: a fling of -299 leaves the selection, -300 moves one category on.
  model->fling(-299);
  EXPECT_EQ(model->selectedIndex(), 0);
  model->fling(-300);
  EXPECT_EQ(model->selectedIndex(), 1);
  // False tells the view that the key was not used, so it can go on to move the focus.
  EXPECT_FALSE(model->categoryKey(Qt::Key_Right, false)) << "keys are the TV's only";
  EXPECT_EQ(model->selectedIndex(), 1);

  auto tv = browser(true);
  EXPECT_TRUE(tv->categoryKey(Qt::Key_Right, false));
  EXPECT_TRUE(tv->categoryKey(Qt::Key_Right, false));
  EXPECT_EQ(tv->selectedIndex(), 2);
  // Taken but without effect: at index 2 of three there is no wrap to the first, and the key does
  // not escape to another item.
  EXPECT_TRUE(tv->categoryKey(Qt::Key_Right, false)) << "taken also at the last category";
  EXPECT_EQ(tv->selectedIndex(), 2);
  // The second argument mirrors the arrows: the same key now goes from 2 to 1.
  EXPECT_TRUE(tv->categoryKey(Qt::Key_Right, true)) << "right goes back in right-to-left";
  EXPECT_EQ(tv->selectedIndex(), 1);
  // Up does not choose categories, so it is left to the focus.
  EXPECT_FALSE(tv->categoryKey(Qt::Key_Up, false));
}

TEST_F(CatchupViews, ProgrammesAreGroupedByTheirStartDay) {
  const DateTime day = DateTime::local(2026, 3, 10, 0, 0);
  // Listed from the latest to the earliest. "midnight" runs from 23:30 on the 9th to 00:30 on the
  // 10th, and "evening" starts at 21:00 on the 9th.
  programs = {catchupAt("late", day.add(hours(10)), minutes(30)),
              catchupAt("morning", day.add(hours(8)), minutes(30)),
              catchupAt("midnight", day.subtract(minutes(30)), hours(1)),
              catchupAt("evening", day.subtract(hours(3)), minutes(30))};
  const auto days = groupCatchupProgramsByDay(programs, MessageCatalogue::lookup({"en", ""}));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].label, QStringLiteral("Tuesday 10/03"));
  EXPECT_EQ(days[1].label, QStringLiteral("Monday 09/03"));
  // The start decides the day: "midnight" belongs to Monday although half of it ran on Tuesday,
  // and it keeps its place ahead of the earlier "evening".
  ASSERT_EQ(days[1].programs.size(), 2u);
  EXPECT_EQ(days[1].programs[0].title, "midnight");
  // The weekday in the interface language, first letter raised.
  const auto german = groupCatchupProgramsByDay(programs, MessageCatalogue::lookup({"de", ""}));
  EXPECT_EQ(german[0].label, QStringLiteral("Dienstag 10/03"));
  const auto french = groupCatchupProgramsByDay(programs, MessageCatalogue::lookup({"fr", ""}));
  // French writes its weekdays in lower case, so this is where the raised first letter shows.
  EXPECT_EQ(french[1].label, QStringLiteral("Lundi 09/03"));
}

TEST_F(CatchupViews, SheetShowsOneDayAndPlaysWithTheNextProgramme) {
  const DateTime day = DateTime::local(2026, 3, 10, 0, 0);
  programs = {catchupAt("late", day.add(hours(10)), minutes(30)),
              catchupAt("morning", day.add(hours(8)), minutes(30)),
              catchupAt("yesterday", day.subtract(hours(3)), minutes(30))};
  auto model = sheet();
  EXPECT_EQ(model->status(), CatchupProgramsSheetModel::Status::ready);
  EXPECT_EQ(model->daysLine(), QStringLiteral("7 days of replay"));
  // The newest day is shown first: two of the three programmes, with the later one in row 0 and
  // 08:00 in row 1.
  EXPECT_EQ(model->rows().size(), 2);
  EXPECT_EQ(model->rows()[1].toMap()["start"].toString(), QStringLiteral("08:00"));
  // The same threshold as in the browser: -299 stays on the day, -300 goes to the one before.
  model->fling(-299);
  EXPECT_EQ(model->shownDay(), 0);
  model->fling(-300);
  EXPECT_EQ(model->shownDay(), 1);
  // The second of two days is the last, so there is nothing to switch to and the call says so.
  EXPECT_FALSE(model->switchDay(true));
  model->selectDay(0);
  model->openProgram(0);
  EXPECT_TRUE(model->closed());
  // The sheet is closed at once, but play is called through the event loop; nothing may have
  // started within openProgram itself.
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(processEventsUntil([&] { return !played.empty(); }));
  // The latest programme of the day has nothing after it, hence the empty second title.
  EXPECT_EQ(played.front(), std::make_pair(std::string("late"), std::string()));
  played.clear();
  auto again = sheet();
  again->openProgram(1);
  EXPECT_TRUE(processEventsUntil([&] { return !played.empty(); }));
  // Row 1 is followed by row 0, as the list runs backwards in time: "morning" at 08:00 leads to
  // "late" at 10:00.
  EXPECT_EQ(played.front(), std::make_pair(std::string("morning"), std::string("late")));
}

// One programme sheet at a time, and none over the playback it started: a
// second request while a sheet shows (the second click of a double click
// on a channel row) opens nothing, nor does one while the programme played
// from a sheet starts or plays; once it has ended, a sheet opens again.
TEST_F(CatchupViews, OneSheetAtATimeAndNoneOverThePlaybackItStarted) {
  programs = {catchupAt("late", now.subtract(hours(2)), minutes(30))};
  // Holds the playback open: play() waits on it, so the test decides when the programme has ended.
  std::shared_ptr<SharedCompletion> playing = std::make_shared<SharedCompletion>();
  CatchupProgramsSheetHost sheets(CatchupProgramsSheetServices{
      .container = container.get(),
      .play = [&, playing](QObject*, const CatchupProgram& program,
                           const std::optional<CatchupProgram>&) -> QCoro::Task<void> {
        played.emplace_back(program.title, "");
        auto waiting = playing->wait();
        co_await std::move(waiting);
      }});
  std::vector<CatchupProgramsSheetModel*> requested;
  QObject::connect(&sheets, &CatchupProgramsSheetHost::sheetRequested,
                   [&](CatchupProgramsSheetModel* model) { requested.push_back(model); });
  // Both calls are started without waiting, because the first would not finish while its sheet is
  // open.
  detach(showCatchupProgramsSheet(liveChannel(1, 7), &host), "test");
  detach(showCatchupProgramsSheet(liveChannel(1, 7), &host), "test");
  ASSERT_EQ(requested.size(), 1u) << "a second sheet over the first";
  ASSERT_TRUE(processEventsUntil(
      [&] { return requested[0]->status() == CatchupProgramsSheetModel::Status::ready; }));

  requested[0]->openProgram(0);
  ASSERT_TRUE(processEventsUntil([&] { return !played.empty(); }));
  detach(showCatchupProgramsSheet(liveChannel(1, 7), &host), "test");
  // Gives a request that should not come the time to arrive before the count is checked.
  settle();
  EXPECT_EQ(requested.size(), 1u) << "a sheet over the playback";

  playing->complete();
  // The waiting play() resumes and the host learns of its end before the next request is made.
  settle();
  detach(showCatchupProgramsSheet(liveChannel(1, 7), &host), "test");
  EXPECT_EQ(requested.size(), 2u) << "after the playback ended";
}

TEST_F(CatchupViews, SheetStatesAndRetry) {
  failPrograms = true;
  auto model = sheet();
  EXPECT_EQ(model->status(), CatchupProgramsSheetModel::Status::failed);
  failPrograms = false;
  model->retry();
  EXPECT_TRUE(processEventsUntil(
      [&] { return model->status() == CatchupProgramsSheetModel::Status::empty; }));
  // The failed read and the retry, one each; the model does not try again by itself.
  EXPECT_EQ(programReads, 2);
  // With no archive days known the line is left blank and does not speak of 0 days.
  Channel noDays = liveChannel(1, 0);
  CatchupProgramsSheetModel plain({.container = container.get()}, noDays, &host);
  EXPECT_TRUE(plain.daysLine().isEmpty());
}

TEST_F(CatchupViews, ClosingTheLaunchingViewFirstPlaysNothing) {
  programs = {catchupAt("late", now.subtract(hours(2)), minutes(30))};
  auto view = std::make_unique<QObject>();
  // This sheet belongs to a view of its own, which the test can destroy without touching the
  // fixture's host.
  auto model = sheet(view.get());
  model->openProgram(0);
  // Falls into the gap between openProgram, which has closed the sheet, and the queued start of
  // playback. The start must notice that the view is gone.
  view.reset();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(played.empty());
}

// The details as the application hosts them: a sheet made per opening and
// destroyed once closed.
const char* kDetailsHostScene = R"(
import QtQuick
import Ombrix.Live
Item {
    id: root
    required property ProgrammeDetailsHost host
    Connections {
        target: root.host
        function onDetailsRequested(model) {
            const sheet = detailsSheet.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: detailsSheet
        ProgrammeDetailsSheet {}
    }
}
)";

// Opens the details and sets `done` once all of it finished.
QCoro::Task<void> openDetailsFlagging(QObject* view, Channel channel, DateTime now,
                                      EpgProgram programme, bool* done) {
  // The flag is set after the details have closed and any replay callback has finished. Channel
  // and programme are held by value in this coroutine; `view` and `done` must outlive it.
  co_await showLiveProgramDetails(view, std::nullopt, std::move(channel), now,
                                  std::move(programme));
  *done = true;
}

// The sheet's handle drags it down: a short drag leaves it that much lower
// with its text block shorter, half its height closes it and starts
// nothing. Replay closes it and starts the replay. The model outlives the
// sheet's closing slide: no view reads a deleted model.
TEST_F(CatchupViews, TheDetailsSheetDragsDownToCloseAndOutlivesNoModel) {
  const EpgProgram past = guideAt(now.subtract(hours(3)), minutes(30));
  replay = EpgReplay{liveChannel(), catchupAt("Evening News", past.startTime, minutes(30))};
  int replays = 0;
  ProgrammeDetailsHost detailsHost(ProgrammeDetailsServices{
      .container = container.get(),
      .replay = [&replays](QObject*, const std::optional<std::string>&, const Channel&,
                           const EpgProgram&, const std::optional<EpgReplay>&) {
        ++replays;
        return []() -> QCoro::Task<void> { co_return; }();
      }});
  test::QmlEngine qml;
  // Attached before the scene is made, so warnings from its creation are caught as well.
  test::QmlWarnings warnings(qml);
  test::QuickScene scene(
      qml, QByteArray(kDetailsHostScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/DetailsUnderTest.qml")),
      1280, 800, QVariantMap{{"host", QVariant::fromValue(&detailsHost)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QObject view;
  // Gives null for an item that is missing or hidden, so one call serves both as condition and as
  // lookup.
  const auto shown = [&](const char* name) {
    QQuickItem* item = scene.find(QString::fromLatin1(name));
    return item && item->isVisible() ? item : nullptr;
  };
  // The middle of the handle in scene coordinates, worked out at each call because the sheet
  // moves. The sheet must be showing, as the handle is used unchecked.
  const auto grip = [&] {
    QQuickItem* handle = shown("programmeDetailsHandle");
    return handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
  };

  bool done = false;
  // The task is kept in a local, so the test can go on operating the sheet while it is pending.
  auto opening = openDetailsFlagging(&view, liveChannel(), now, past, &done);
  ASSERT_TRUE(processEventsUntil([&] { return shown("programmeDetailsReplay") != nullptr; }));
  // A rendered frame brings the layout up to date before the heights are measured.
  scene.frame();
  QQuickItem* frame = shown("programmeDetailsFrame");
  QQuickItem* text = shown("epgProgramDetailsScroll");
  ASSERT_TRUE(frame && text);
  const qreal full = frame->height();
  const qreal fullText = text->height();
  // Guards the drag below: a text block of 40 or less would have too little height to give up 30.
  ASSERT_GT(fullText, 40);
  scene.drag(grip(), grip() + QPointF(0, 30));
  scene.frame();
  // The lower edge stays where it is, so moving the top by 30 takes 30 off the height; the
  // tolerance of 2 allows for rounding.
  EXPECT_NEAR(frame->height(), full - 30, 2) << "the sheet follows its handle";
  EXPECT_NEAR(text->height(), fullText - 30, 2) << "the text block gives up the room";
  EXPECT_TRUE(shown("programmeDetailsReplay"));
  // Clicked on the shortened sheet, which shows that a short drag leaves its buttons working.
  scene.click(shown("programmeDetailsReplay"));
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_EQ(replays, 1);
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("programmeDetailsFrame") == nullptr; }))
      << "the sheet goes once closed";
  // Lets the first sheet and its model go completely before the second opening.
  settle();

  done = false;
  auto second = openDetailsFlagging(&view, liveChannel(), now, past, &done);
  ASSERT_TRUE(processEventsUntil([&] { return shown("programmeDetailsReplay") != nullptr; }));
  scene.frame();
  EXPECT_NEAR(shown("programmeDetailsFrame")->height(), full, 2) << "each opening starts whole";
  // Six tenths of the height, past the half that closes: for a sheet 400 high the drag is 240, and
  // 200 would be half.
  scene.drag(grip(), grip() + QPointF(0, full * 0.6));
  ASSERT_TRUE(processEventsUntil([&] { return done; })) << "half its height dragged away closes it";
  // Still the one replay from the first round, so dragging away counts as a dismissal.
  EXPECT_EQ(replays, 1) << "and starts nothing";
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("programmeDetailsFrame") == nullptr; }));
  settle();
  // A binding that read a model already deleted would leave a warning here, even though each check
  // above passed.
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
}

}  // namespace
}  // namespace ombrix
