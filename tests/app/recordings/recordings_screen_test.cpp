/*
 * Checks how recorder state becomes cards, actions, texts and dialogs, first through plain
 * functions and then through view models running on an in-memory recorder. The plain tests build
 * jobs from JSON and compare the results. The fixture tests put jobs or rules into the recorder,
 * open the screen or a dialog, pump the Qt event loop until the coroutines settle, and then read
 * the model, the collected toasts and the calls the recorder logged. Records go in before the
 * screen opens, so that its first load already finds them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <QCoreApplication>

#include "app/recordings/recording_dialogs.h"
#include "app/recordings/recording_schedule_dialog.h"
#include "app/recordings/recordings_screen_lists.h"
#include "app/recordings/recordings_screen_model.h"
#include "base/async/async.h"
#include "core/recordings/recorder_operations.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "support/recording_world.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;
using test::await;
using test::RecordingWorld;
using namespace std::chrono_literals;

const RecordingStrings kEnglish(false);

// Starts from a scheduled job of profile p1 with no path and zero bytes, then lets `changes`
// overwrite fields or add new ones such as ruleId. A test names only the fields that matter to it.
RecordingJob jobWith(Json changes) {
  Json map = {{"id", "j"},       {"profileId", "p1"}, {"title", "Show"}, {"status", "scheduled"},
              {"startMs", 1000}, {"endMs", 2000},     {"path", ""},      {"bytes", 0},
              {"reason", ""}};
  for (auto& [key, value] : changes.items()) map[key] = value;
  return RecordingJob(map);
}

TEST(RecordingJobCardActions, FollowTheStatus) {
  // Flags that a row leaves out of `expected` keep their defaults, so comparing whole structs also
  // catches an action offered by mistake.
  struct Case {
    Json changes;
    RecordingJobActions expected;
  };
  // Play needs both a path and captured bytes: a completed job with 10 bytes but no path, or with
  // a path and the default 0 bytes, can only be removed. A ruleId takes edit away from scheduled
  // and blocked jobs, while cancel stays.
  const std::vector<Case> cases = {
      {{{"status", "recording"}}, {.stop = true}},
      {{{"status", "waiting"}, {"bytes", 10}, {"path", "/v.ts"}}, {.stop = true}},
      {{{"status", "completed"}, {"bytes", 10}, {"path", "/v.ts"}}, {.play = true, .remove = true}},
      {{{"status", "stopped"}, {"bytes", 10}, {"path", "/v.ts"}}, {.play = true, .remove = true}},
      {{{"status", "completed"}, {"bytes", 10}}, {.remove = true}},
      {{{"status", "completed"}, {"path", "/v.ts"}}, {.remove = true}},
      {{{"status", "scheduled"}}, {.edit = true, .cancel = true}},
      {{{"status", "scheduled"}, {"ruleId", "r"}}, {.cancel = true}},
      {{{"status", "paused"}}, {.cancel = true}},
      {{{"status", "waitingEpg"}}, {.cancel = true}},
      {{{"status", "blocked"}}, {.finishSetup = true, .edit = true, .cancel = true}},
      {{{"status", "blocked"}, {"ruleId", "r"}}, {.finishSetup = true, .cancel = true}},
      {{{"status", "conflict"}}, {.replace = true, .edit = true, .cancel = true}},
      {{{"status", "missed"}}, {.remove = true}},
      {{{"status", "cancelled"}}, {.remove = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordingJobActions(jobWith(c.changes)), c.expected) << c.changes.dump();
  }
}

TEST(RecordingJobCardTexts, SizesAndReasonLine) {
  // The unit is chosen from the exact byte count, before rounding. One byte under 1024 * 1024 *
  // 1024 stays in MB, where 1023.999999 rounds to 1024.0; one byte more switches to GB.
  EXPECT_EQ(recording_card::sizeText(1073741823), "1024.0 MB");
  EXPECT_EQ(recording_card::sizeText(1073741824), "1.0 GB");
  RecordingState state;
  state.jobs = {
      jobWith({{"id", "a"},
               {"status", "incomplete"},
               {"reason", "connection_lost"},
               {"interruptions",
                Json::array({{{"startMs", 1200}, {"endMs", 1300}, {"reason", "stream_ended"}}})}}),
      jobWith({{"id", "b"}, {"status", "missed"}, {"reason", "no_data"}})};
  const auto lists = buildRecordingsScreenLists(state, "p1", kEnglish);
  ASSERT_EQ(lists.videos.size(), 1u);
  // "Connection interrupted" already shows as the interruption's reason.
  EXPECT_EQ(lists.videos[0].reasonLine, "");
  ASSERT_EQ(lists.videos[0].interruptions.size(), 1u);
  EXPECT_EQ(lists.videos[0].interruptions[0].reasons, "Connection interrupted");
  ASSERT_EQ(lists.planned.size(), 1u);
  // Job b has no interruption that could carry its reason, so the card's own line must show it.
  EXPECT_FALSE(lists.planned[0].reasonLine.empty());
  EXPECT_EQ(lists.planned[0].size, "");
}

// A recording's span is written in the recording views' own language, not
// the interface's: with German chosen the English texts keep the English
// date; a French interface gets French texts and the French date.
TEST(RecordingViewTexts, TheSpanFollowsTheRecordingLanguage) {
  // Day 31 cannot be read as a month, so the expected texts show the order of day and month beyond
  // doubt.
  const DateTime start = DateTime::local(2026, 12, 31, 20, 0);
  const DateTime end = DateTime::local(2026, 12, 31, 21, 30);
  const RecordingViewServices services;
  AppLocalizations::instance().setLocale({"de", ""});
  EXPECT_EQ(services.range(start, end).toStdString(), "12/31/2026 · 20:00 → 21:30");
  AppLocalizations::instance().setLocale({"fr", ""});
  EXPECT_EQ(services.range(start, end).toStdString(), "31/12/2026 · 20:00 → 21:30");
  // The localisations are one shared instance. Without this reset, French would leak into tests
  // that run later in the same process.
  AppLocalizations::instance().setLocale({"en", ""});
}

TEST(RecordingsScreenLists, ProfileDeletedOrderAndEmptyStates) {
  RecordingState state;
  // The start times are out of order to make the sorting visible. Job theirs belongs to p2 and
  // gone is deleted, so neither may appear in a list.
  state.jobs = {jobWith({{"id", "old"}, {"status", "completed"}, {"startMs", 100}}),
                jobWith({{"id", "new"}, {"status", "recording"}, {"startMs", 900}}),
                jobWith({{"id", "late"}, {"status", "scheduled"}, {"startMs", 800}}),
                jobWith({{"id", "soon"}, {"status", "missed"}, {"startMs", 200}}),
                jobWith({{"id", "theirs"}, {"profileId", "p2"}}),
                jobWith({{"id", "gone"}, {"status", "completed"}, {"deleted", true}})};
  auto lists = buildRecordingsScreenLists(state, "p1", kEnglish);
  auto ids = [](const std::vector<RecordingJobCard>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards) out.push_back(c.job.id());
    return out;
  };
  // Videos run newest first (900, then 100), planned jobs earliest first (200, then 800).
  EXPECT_EQ(ids(lists.videos), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(ids(lists.planned), (std::vector<std::string>{"soon", "late"}));
  EXPECT_FALSE(lists.showOccurrencesHeading());
  EXPECT_FALSE(lists.showPlannedEmpty());
  // Without a current profile no job matches, so the list is empty rather than showing the jobs of
  // all profiles.
  EXPECT_TRUE(buildRecordingsScreenLists(state, std::nullopt, kEnglish).videos.empty());

  state.jobs.clear();
  // These rules set no margins, so the two minutes on each side in the expected line are the
  // defaults.
  state.rules = {RecordingRule(Json{{"id", "r"}, {"profileId", "p1"}, {"title", "News"}}),
                 RecordingRule(Json{{"id", "r2"}, {"profileId", "p2"}, {"title", "Other"}})};
  lists = buildRecordingsScreenLists(state, "p1", kEnglish);
  ASSERT_EQ(lists.rules.size(), 1u);
  EXPECT_EQ(lists.rules[0].statusLine, "On this channel, including repeats.");
  EXPECT_EQ(lists.rules[0].marginsLine, "Start: 2 min before · End: 2 min after");
  EXPECT_FALSE(lists.showOccurrencesHeading());
  EXPECT_FALSE(lists.showPlannedEmpty());
  state.rules.clear();
  EXPECT_TRUE(buildRecordingsScreenLists(state, "p1", kEnglish).showPlannedEmpty());
}

// The recording views over the in-memory recorder of a recording world.
class RecordingViews : public ::testing::Test {
 protected:
  // Builds view services bound to this fixture. The callbacks capture `this` and the clock is
  // passed as a pointer, so they must not be used after the fixture is gone. The screen passes a
  // null host; its dialogs are reached through the model's own dialogs().
  RecordingViewServices services(RecordingDialogHost* host) {
    RecordingViewServices s;
    s.notifier = world.notifier;
    s.host = host;
    s.clock = &world.clock;
    s.toast = [this](const QString& message) { toasts << message; };
    s.strings = [] { return RecordingStrings(false); };
    // Raw epoch milliseconds let a test compute the expected preview text from a job's start.
    s.timeRange = [](const DateTime& start, const DateTime& end) {
      return QString::number(start.millisecondsSinceEpoch()) + QStringLiteral("-") +
             QString::number(end.millisecondsSinceEpoch());
    };
    // Only p1 has a name. For another id the result is empty and the conflict dialog writes Other
    // instead.
    s.profileName = [](const std::string& id) -> std::optional<std::string> {
      if (id == "p1") return std::string("Ada");
      return std::nullopt;
    };
    return s;
  }
  // Starts the screen for profile p1 and waits for its first load. The fixture owns the model, so
  // a second call would destroy the earlier one and leave references to it dangling.
  RecordingsScreenModel& openScreen() {
    RecordingsScreenServices s;
    s.view = services(nullptr);
    s.currentProfileId = [] { return std::optional<std::string>("p1"); };
    s.lifecycle = &lifecycle;
    s.play = [this](PlaybackRequest r) { played.push_back(std::move(r)); };
    screen = std::make_unique<RecordingsScreenModel>(std::move(s));
    screen->start();
    settle();
    return *screen;
  }
  // Runs a fixed number of event rounds, because a resumed coroutine can queue work for the next
  // round. It waits for no condition; where the work may take longer, tests use
  // processEventsUntil.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  size_t stateCalls() const { return world.recorder->callsOf(recorder::kState).size(); }
  // Pumps events first, since a dialog appears only after the coroutine that opens it has run. The
  // cast gives null both when no dialog is open and when the current one has another type.
  template <typename T>
  T* shown(RecordingDialogHost& host) {
    settle();
    return qobject_cast<T*>(host.current());
  }

  RecordingWorld world;
  AppLifecycleTracker lifecycle;
  QStringList toasts;
  std::vector<PlaybackRequest> played;
  // Declared last so that it is destroyed first: the model holds a pointer to `lifecycle` and
  // callbacks into the members above.
  std::unique_ptr<RecordingsScreenModel> screen;
};

// Runs the schedule dialog's opening to its answer in `out`.
QCoro::Task<void> openSchedule(RecordingDialogHost* host, RecordingViewServices s, Channel c,
                               EpgProgram p, std::optional<std::optional<bool>>* out) {
  // `out` stays empty until the dialog answers; its inner optional is the dialog's own result,
  // empty after a dismissal. The host and `out` are held by pointer and must outlive this
  // coroutine, while the other arguments were passed by value and live in its frame.
  auto showing = showRecordingScheduleDialog(host, std::move(s), std::move(c), std::move(p));
  *out = co_await std::move(showing);
}

TEST_F(RecordingViews, ScheduleConflictLoopReplacesBothOverlappingJobs) {
  // The numbers are minutes from now and length. The film runs from 60 to 120, first from 50 to
  // 110 and second from 70 to 130, so both overlap it. The completed job covers the same hour but
  // does not count as a conflict.
  world.recorder->putJob(world.job("first", "scheduled", 50, 60, "p2"));
  world.recorder->putJob(world.job("second", "waiting", 70, 60, "p9"));
  world.recorder->putJob(world.job("done", "completed", 60, 60));
  RecordingDialogHost host;
  std::optional<std::optional<bool>> answer;
  detach(openSchedule(&host, services(&host), world.channel(),
                      world.programme("e1", "Film", 60, 60), &answer),
         "test");
  auto* schedule = shown<RecordingScheduleModel>(host);
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->before(), -2);
  EXPECT_EQ(schedule->after(), 2);
  // Moves off the default of -2, so that the check after the refusal can tell a kept value from a
  // reset one.
  schedule->setBefore(-3);

  schedule->submit();
  auto* conflict = shown<RecordingConfirmModel>(host);
  ASSERT_NE(conflict, nullptr);
  EXPECT_EQ(conflict->kind(), RecordingDialogModel::Kind::conflict);
  EXPECT_EQ(conflict->confirmLabel(), "Replace this recording");
  EXPECT_EQ(conflict->secondaryLabel(), "Keep the existing recording");
  EXPECT_TRUE(conflict->detailText().endsWith("Profile: Other"));
  // Keeping leaves the dialog open and unchanged.
  conflict->closeWith(false);
  settle();
  // The same object must be current again: the question was stacked over the schedule dialog and
  // did not replace it.
  EXPECT_EQ(host.current(), schedule);
  EXPECT_FALSE(schedule->busy());
  EXPECT_TRUE(schedule->error().isEmpty());
  EXPECT_EQ(schedule->before(), -3);
  EXPECT_FALSE(answer.has_value());

  // Submitting again starts the questions over. They come one overlapping job at a time, and after
  // both are accepted a single save carries both ids.
  schedule->submit();
  shown<RecordingConfirmModel>(host)->closeWith(true);
  auto* second = shown<RecordingConfirmModel>(host);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->detailTitle(), "");
  second->closeWith(true);
  ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::optional<bool>(false));
  // The schedule's own save carries both ids; the reconciliation after it may save again.
  const auto saves = world.recorder->callsOf(recorder::kSaveJob);
  const auto scheduled = std::find_if(
      saves.begin(), saves.end(), [](const auto& c) { return c.arguments["reconcile"] == false; });
  ASSERT_NE(scheduled, saves.end());
  EXPECT_EQ(scheduled->arguments["replaceIds"], Json({"first", "second"}));
  EXPECT_EQ(toasts.back(), "Recording scheduled");
  // Exact alarms are asked for a start more than 5 s ahead.
  EXPECT_FALSE(world.recorder->callsOf(recorder::kRequestExactAlarms).empty());
}

TEST_F(RecordingViews, ScheduleRangeErrorsAndDismissal) {
  RecordingDialogHost host;
  std::optional<std::optional<bool>> answer;
  // Under way since 10 minutes: the range starts now whatever the margin.
  detach(openSchedule(&host, services(&host), world.channel(),
                      world.programme("e1", "News", -10, 30), &answer),
         "test");
  auto* schedule = shown<RecordingScheduleModel>(host);
  ASSERT_NE(schedule, nullptr);
  EXPECT_TRUE(schedule->remainingOnly());
  EXPECT_EQ(schedule->range().first, world.clock.now());
  // The programme has run for 10 of its 30 minutes, so it ends 20 minutes from now. A margin of
  // -25 puts the end 5 minutes in the past, which is refused before anything is saved.
  schedule->setAfter(-25);
  schedule->submit();
  settle();
  EXPECT_EQ(schedule->error(), "The end must be after the start and in the future.");
  EXPECT_TRUE(world.recorder->callsOf(recorder::kSaveJob).empty());
  // From -2, 400 steps would lead to -402, but the setter stops at -180. canStep reports the same
  // limit.
  for (int i = 0; i < 400; ++i) schedule->setBefore(schedule->before() - 1);
  EXPECT_EQ(schedule->before(), -180);
  EXPECT_FALSE(RecordingDialogModel::canStep(-180, -1));
  // A dismissal still completes the awaiting coroutine: the outer optional is filled, the inner
  // one is empty.
  schedule->dismiss();
  ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->has_value());
}

TEST_F(RecordingViews, ConflictResolutionCountsWaitingJobs) {
  // Mine runs from minute 60 to 120. Holder (30 to 90) overlaps its beginning and other (100 to
  // 160) its end, so a waiting job counts as much as a scheduled one, whatever its profile.
  world.recorder->putJob(world.job("mine", "conflict", 60, 60));
  world.recorder->putJob(world.job("holder", "waiting", 30, 60, "p2"));
  world.recorder->putJob(world.job("other", "scheduled", 100, 60, "p1"));
  RecordingsScreenModel& model = openScreen();
  model.replace("mine");
  // One question covers all the overlapping jobs here, unlike in the schedule dialog, hence the
  // plural label and two profile lines.
  auto* confirm = shown<RecordingConfirmModel>(*model.dialogs());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->title(), "Recordings overlap");
  EXPECT_EQ(confirm->confirmLabel(), "Replace these recordings");
  EXPECT_EQ(confirm->message().count("Profile: "), 2);
  EXPECT_TRUE(confirm->message().contains("Profile: Ada"));
  confirm->closeWith(true);
  settle();
  const auto saves = world.recorder->callsOf(recorder::kSaveJob);
  ASSERT_FALSE(saves.empty());
  // The bridge adds the job's own replace slot, empty here.
  EXPECT_EQ(saves.back().arguments["replaceIds"], Json({"holder", "other", ""}));
}

TEST_F(RecordingViews, ConflictWithNothingOverlappingResolvesWithoutAsking) {
  world.recorder->putJob(world.job("mine", "conflict", 60, 60));
  RecordingsScreenModel& model = openScreen();
  // With no overlap there is nothing to confirm, so this goes straight to the save.
  model.replace("mine");
  settle();
  EXPECT_EQ(model.dialogs()->current(), nullptr);
  EXPECT_FALSE(world.recorder->callsOf(recorder::kSaveJob).empty());
}

// Covers the three ways out of the confirmation: dismissing, declining and confirming. Only the
// last may reach the recorder.
TEST_F(RecordingViews, CardConfirmationsCancelOnlyWhenConfirmed) {
  world.recorder->putJob(world.job("plan", "scheduled", 60, 60));
  RecordingsScreenModel& model = openScreen();
  model.cancel("plan");
  auto* confirm = shown<RecordingConfirmModel>(*model.dialogs());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->secondaryLabel(), "Cancel");
  EXPECT_EQ(confirm->confirmLabel(), "Cancel");
  confirm->dismiss();
  settle();
  confirm = nullptr;
  model.cancel("plan");
  shown<RecordingConfirmModel>(*model.dialogs())->closeWith(false);
  settle();
  EXPECT_TRUE(world.recorder->callsOf(recorder::kEndJob).empty());
  model.cancel("plan");
  shown<RecordingConfirmModel>(*model.dialogs())->closeWith(true);
  settle();
  EXPECT_EQ(world.recorder->callsOf(recorder::kEndJob).size(), 1u);
  EXPECT_EQ(RecordingJob(*world.recorder->job("plan")).status(), "cancelled");
}

TEST_F(RecordingViews, FailedActionsToastAndPlayOpensTheFile) {
  Json video = world.job("v", "completed", -120, 60);
  video["path"] = "/data/recordings/v.ts";
  video["bytes"] = 5 * 1048576;
  world.recorder->putJob(video);
  RecordingsScreenModel& model = openScreen();
  ASSERT_EQ(model.videos()->count(), 1);
  model.play("v");
  ASSERT_EQ(played.size(), 1u);
  // The request plays the local file by its path, and its channel id is the job id behind a fixed
  // prefix.
  EXPECT_EQ(played[0].streamUrl(), "/data/recordings/v.ts");
  EXPECT_EQ(played[0].channelId(), "recording:v");

  // Removing uses the same recorder operation as cancelling, so the failure set here hits it. The
  // error code reaches the user as a readable toast, and the card must stay in the list.
  world.recorder->failWith(recorder::kEndJob, RecorderError("recording_active"));
  model.remove("v");
  shown<RecordingConfirmModel>(*model.dialogs())->closeWith(true);
  settle();
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts.back(), "Stop the current recording before replacing it.");
  EXPECT_EQ(model.videos()->count(), 1);
}

// A size is the size of a file on the device: a finished recording without
// a file shows none, whatever bytes its record counts; a recording under way
// shows what it has captured.
TEST_F(RecordingViews, ASizeShowsOnlyForAFileOrARecordingUnderWay) {
  // Each row holds id, status, path and expected size line. All the jobs get 5 * 1048576 bytes,
  // which is 5.0 MB, so the differences come from status and path alone.
  const std::vector<std::tuple<const char*, const char*, const char*, QString>> cases = {
      {"kept", "completed", "/data/recordings/kept.ts", "· 5.0 MB"},
      {"gone", "completed", "", ""},
      {"cut", "incomplete", "", ""},
      {"live", "recording", "", "· 5.0 MB"},
  };
  // Raised before each use, giving starts at -540, -480, -420 and -360. With a length of 30 the
  // jobs do not overlap.
  int from = -600;
  for (const auto& [id, status, path, size] : cases) {
    Json job = world.job(id, status, from += 60, 30);
    job["path"] = path;
    job["bytes"] = 5 * 1048576;
    world.recorder->putJob(job);
  }
  RecordingsScreenModel& model = openScreen();
  RecordingJobCardsModel& videos = *model.videos();
  ASSERT_EQ(videos.count(), 4);
  for (int row = 0; row < videos.count(); ++row) {
    const QModelIndex at = videos.index(row);
    const std::string id = videos.data(at, RecordingJobCardsModel::jobId).toString().toStdString();
    // Looks the case up by id, because the list puts the newest start first and so reverses the
    // order of the table.
    const auto expected = std::find_if(cases.begin(), cases.end(),
                                       [&](const auto& c) { return std::get<0>(c) == id; });
    ASSERT_NE(expected, cases.end()) << id;
    EXPECT_EQ(videos.data(at, RecordingJobCardsModel::sizeLine).toString().toStdString(),
              std::get<3>(*expected).toStdString())
        << id;
  }
}

TEST_F(RecordingViews, JobEditStartsAtDefaultsAndShowsConflictsInside) {
  Json planned = world.job("plan", "scheduled", 60, 60);
  world.recorder->putJob(planned);
  // Plan ends at minute 120 and next starts at 130. An end margin of 15 reaches 135 and collides;
  // the default of 2 ends at 122 and fits.
  world.recorder->putJob(world.job("next", "scheduled", 130, 60, "p2"));
  RecordingsScreenModel& model = openScreen();
  model.edit("plan");
  auto* edit = shown<RecordingJobEditModel>(*model.dialogs());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->before(), -2);
  EXPECT_EQ(edit->after(), 2);
  const int64_t epgStart = planned["epgStartMs"].get<int64_t>();
  edit->setAfter(15);
  // The fixture's formatter writes the start first, and the start margin of two minutes is 120000
  // ms.
  EXPECT_TRUE(edit->preview().startsWith(QString::number(epgStart - 120000)));
  edit->save();
  settle();
  // A refused save keeps the dialog open with the message inside it and raises no toast, so the
  // margin can be corrected in place and saved again.
  EXPECT_EQ(model.dialogs()->current(), edit);
  EXPECT_EQ(edit->error(), "This device can record one programme at a time, across all profiles.");
  EXPECT_FALSE(edit->busy());
  EXPECT_TRUE(toasts.isEmpty());
  edit->setAfter(2);
  edit->save();
  settle();
  EXPECT_EQ(model.dialogs()->current(), nullptr);
}

TEST_F(RecordingViews, RuleEditFillsTheVariantAndSavesMarginsThenAlias) {
  Json rule = world.rule("r", "News");
  rule["candidates"] = {"News at Six", "Late News"};
  world.recorder->putRule(rule);
  RecordingsScreenModel& model = openScreen();
  model.editRule("r");
  auto* edit = shown<RecordingRuleEditModel>(*model.dialogs());
  ASSERT_NE(edit, nullptr);
  edit->pickCandidate(0);
  edit->pickCandidate(1);
  EXPECT_EQ(edit->variant(), "Late News");
  edit->setBefore(-5);
  world.recorder->clearCalls();
  edit->save();
  settle();
  // The save reconciles the rule against the guide before the dialog closes.
  ASSERT_TRUE(test::processEventsUntil([&] { return model.dialogs()->current() == nullptr; }));
  // The user's saves; the reconciliation's candidate updates are metadata only.
  const auto userSaves = [&] {
    // Reads the log anew on each call, so after the later clearCalls it counts the second edit
    // alone.
    std::vector<InMemoryRecorder::Call> out;
    for (const auto& c : world.recorder->callsOf(recorder::kSaveRule))
      if (c.arguments["metadataOnly"] != true) out.push_back(c);
    return out;
  };
  const auto saves = userSaves();
  // The margins go first with the aliases still empty; the variant then follows as an alias in a
  // save of its own.
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].arguments["rule"]["beforeMinutes"], -5);
  EXPECT_EQ(saves[0].arguments["rule"]["aliases"], Json::array());
  EXPECT_EQ(saves[1].arguments["rule"]["aliases"], Json({"Late News"}));

  // Only spaces: the margins are saved, no variant.
  model.editRule("r");
  edit = shown<RecordingRuleEditModel>(*model.dialogs());
  edit->setVariant("   ");
  world.recorder->clearCalls();
  edit->save();
  ASSERT_TRUE(test::processEventsUntil([&] { return model.dialogs()->current() == nullptr; }));
  EXPECT_EQ(userSaves().size(), 1u);
}

TEST_F(RecordingViews, SettingsSaveOrCancelAndFinishSetup) {
  RecordingsScreenModel& model = openScreen();
  EXPECT_FALSE(model.setupComplete());
  model.openSettings();
  auto* settings = shown<RecordingSettingsModel>(*model.dialogs());
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->setupComplete());
  // Changed and then dismissed: no update reaches the recorder, and the reopened dialog must show
  // the stored -2, not 0.
  settings->setBefore(0);
  settings->dismiss();
  settle();
  EXPECT_TRUE(world.recorder->callsOf(recorder::kUpdateSettings).empty());
  model.openSettings();
  settings = shown<RecordingSettingsModel>(*model.dialogs());
  EXPECT_EQ(settings->before(), -2);
  // Finishing the setup takes effect at once and leaves the dialog open, whereas save() closes it.
  settings->finishSetup();
  settle();
  EXPECT_TRUE(settings->setupComplete());
  EXPECT_EQ(model.dialogs()->current(), settings);
  // Zero is a valid margin and must be stored as 0, not replaced by the default.
  settings->setBefore(0);
  settings->setAfter(0);
  settings->setAllowMobile(true);
  settings->save();
  settle();
  EXPECT_EQ(model.dialogs()->current(), nullptr);
  EXPECT_EQ(world.notifier->state().defaultBeforeMinutes, 0);
  EXPECT_EQ(world.notifier->state().defaultAfterMinutes, 0);
  EXPECT_TRUE(world.notifier->state().allowMobile);
}

TEST_F(RecordingViews, PollStopsInTheBackgroundAndResumeRefreshesAtOnce) {
  RecordingsScreenModel& model = openScreen();
  // Opening may read the state more than once, so the later counts are relative to this one.
  const size_t opened = stateCalls();
  EXPECT_GE(opened, 1u);
  world.clock.advance(3s);
  settle();
  EXPECT_EQ(stateCalls(), opened + 1);
  lifecycle.notifyLifecycle(AppLifecycleState::hidden);
  EXPECT_FALSE(model.polling());
  // Ten times the step that brought a poll before, yet no read may happen while the app is hidden.
  world.clock.advance(30s);
  settle();
  EXPECT_EQ(stateCalls(), opened + 1);
  // The clock is not moved here, so the extra read comes from resuming itself and not from a poll
  // that fell due.
  lifecycle.notifyLifecycle(AppLifecycleState::resumed);
  settle();
  EXPECT_EQ(stateCalls(), opened + 2);
  EXPECT_TRUE(model.polling());
}

}  // namespace
}  // namespace ombrix
