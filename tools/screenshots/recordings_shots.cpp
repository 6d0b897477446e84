/*
 * Draws the recordings screen and its dialogs from an in-memory recorder filled with made-up jobs
 * and rules. A notifier reads that recorder through a bridge, and each screen model is built on
 * the notifier together with a fake clock standing at the same moment the jobs are placed around.
 * Dialogs are opened from the callback that `shoot` runs on the shown page, then dismissed before
 * the next picture because one model serves a whole size. The TV picture comes last, under a
 * process-wide override that is switched back afterwards. The notifier is disposed of once the
 * screen models are gone.
 */
#include "recordings_shots.h"

#include <QCoreApplication>

#include "app/recordings/recording_schedule_dialog.h"
#include "app/recordings/recordings_screen_model.h"
#include "base/async/async.h"
#include "core/recordings/in_memory_recorder.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds in a minute. The 64-bit type makes the offsets below multiply in 64 bits before
// they are added to the epoch time.
constexpr int64_t kMinute = 60'000;

// Every job status and three rules of the profile "p1", around 2 March 2026.
std::shared_ptr<InMemoryRecorder> seededRecorder(int64_t now) {
  auto recorder = std::make_shared<InMemoryRecorder>();
  // Gives each job a distinct, rising `createdMs`, from 1 for the first job to 13 for the last.
  int created = 0;
  // `from` is minutes relative to `now`, negative for the past, and `minutes` is the length. With
  // now at 20:30, "rec" at -20 for 50 minutes runs from 20:10 to 21:00, so it is under way.
  auto job = [&](const char* id, const char* title, const char* status, int from, int minutes,
                 Json extra = Json::object()) {
    Json map = {{"id", id},
                {"profileId", "p1"},
                {"profileName", "Ada"},
                {"sourceId", "s1"},
                {"channelId", "c1"},
                {"title", title},
                {"startMs", now + from * kMinute},
                {"endMs", now + (from + minutes) * kMinute},
                {"epgStartMs", now + from * kMinute},
                {"epgEndMs", now + (from + minutes) * kMinute},
                {"createdMs", ++created},
                {"status", status},
                {"path", ""},
                {"bytes", 0},
                {"reason", ""}};
    // The extras are merged last, so they can replace a default as well as add a key: "other"
    // swaps profile "p1" for "p2", and "rule" gains a `ruleId`.
    for (auto& [key, value] : extra.items()) map[key] = value;
    recorder->putJob(map);
  };
  // 734,003,200 bytes is exactly 700 MiB, and the 2,684,354,560 of "done" is 2.5 GiB, so the sizes
  // cover both units.
  job("rec", "Evening News", "recording", -20, 50, {{"bytes", 734'003'200}});
  job("wait", "Match of the Day", "waiting", -5, 90, {{"bytes", 12'582'912}});
  job("done", "The Long Night", "completed", -300, 120,
      {{"path", "/data/recordings/long-night.ts"}, {"bytes", 2'684'354'560}});
  // This job ran from 10:30 to 11:30. Its interruption, from 590 to 585 minutes ago, is a
  // five-minute gap from 10:40 to 10:45 and so lies inside the recording.
  job("part", "Harbour Lights", "incomplete", -600, 60,
      {{"path", "/data/recordings/harbour.ts"},
       {"bytes", 512'000'000},
       {"reason", "late_start"},
       {"interruptions", Json::array({{{"startMs", now - 590 * kMinute},
                                       {"endMs", now - 585 * kMinute},
                                       {"reason", "connection_lost"}}})}});
  job("stop", "Quiet Rooms", "stopped", -1500, 45,
      {{"path", "/data/recordings/quiet.ts"}, {"bytes", 96'468'992}});
  job("plan", "Northern Line", "scheduled", 120, 60);
  // The `ruleId` has to match the rule "r1" added below, which carries the same title.
  job("rule", "Weekly Science", "scheduled", 1440, 30, {{"ruleId", "r1"}});
  job("block", "Second Summer", "blocked", 200, 90, {{"reason", "exact_alarm_permission"}});
  // From 20:40 to 22:40 this overlaps both "rec", which ends at 21:00, and "wait", which ends at
  // 21:55. The conflict dialog is later opened on this id.
  job("clash", "Late Film", "conflict", 10, 120, {{"reason", "overlap"}});
  job("hold", "Cup Final", "paused", 2880, 120);
  job("epg", "Morning Show", "waitingEpg", 3000, 60);
  job("miss", "Night Owls", "missed", -900, 60, {{"reason", "no_data"}});
  // Belongs to another profile, while the screen's current profile is "p1". It gives the list an
  // entry that isn't the viewer's own.
  job("other", "Their Show", "scheduled", 60, 60, {{"profileId", "p2"}, {"profileName", "Ben"}});
  recorder->putRule(Json{{"id", "r1"},
                         {"profileId", "p1"},
                         {"title", "Weekly Science"},
                         {"paused", false},
                         {"status", "active"},
                         {"beforeMinutes", -5},
                         {"afterMinutes", 10}});
  // The rule under review carries an alias and two candidates, which gives the rule-edit dialog
  // something to list when it is opened on "r2".
  recorder->putRule(Json{{"id", "r2"},
                         {"profileId", "p1"},
                         {"title", "Le Journal"},
                         {"paused", false},
                         {"status", "review"},
                         {"aliases", {"Journal de 20h"}},
                         {"candidates", {"Le Journal du soir", "Journal (rediffusion)"}}});
  recorder->putRule(Json{{"id", "r3"},
                         {"profileId", "p1"},
                         {"title", "Cartoon Hour"},
                         {"paused", true},
                         {"status", "active"}});
  return recorder;
}

// The current profile is fixed to "p1", the owner of the seeded rules and of all jobs but one. It
// must agree with the `currentProfileId` given to the screen.
std::shared_ptr<RecordingNotifier> shotNotifier(std::shared_ptr<InMemoryRecorder> recorder) {
  RecordingNotifierDependencies deps;
  deps.bridge = std::make_shared<RecordingBridge>(std::move(recorder));
  deps.currentProfile = []() -> QCoro::Task<RecordingProfile> {
    co_return RecordingProfile{"p1", "Ada"};
  };
  return RecordingNotifier::create(std::move(deps));
}

// Runs 20 rounds without waiting, so queued work and what it queues in turn get handled, but
// timers that aren't due yet do not.
void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Takes 13 pictures: two tabs and four dialogs at two sizes, then one TV screen.
bool shootRecordingViews(const ShootPrepared& shoot) {
  const QString page = QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/recordings/RecordingsScreen.qml");
  // Built as local time, so the screen reads 20:30 whatever time zone the machine is in.
  const int64_t now = DateTime::local(2026, 3, 2, 20, 30).millisecondsSinceEpoch();
  auto recorder = seededRecorder(now);
  auto notifier = shotNotifier(recorder);
  // A fixed "now" for the schedule dialog.
  FakeClock clock(DateTime::fromMillisecondsSinceEpoch(now));
  bool ok = true;
  struct Size {
    int width, height;
  };
  // Builds and starts a screen model, and settles it so the jobs are loaded before the first
  // picture. The model keeps a pointer to `clock`, which is declared earlier and so outlives it.
  auto screenAt = [&](bool tv) {
    RecordingsScreenServices services;
    services.view.notifier = notifier;
    services.view.clock = &clock;
    services.view.tv = tv;
    services.view.toast = [](const QString&) {};
    // Only "p1" has a known name here; for "p2" the lookup gives nothing.
    services.view.profileName = [](const std::string& id) -> std::optional<std::string> {
      if (id == "p1") return std::string("Ada");
      return std::nullopt;
    };
    services.currentProfileId = [] { return std::optional<std::string>("p1"); };
    auto model = std::make_unique<RecordingsScreenModel>(std::move(services));
    model->start();
    settle();
    return model;
  };
  // Passes the model as a plain pointer, so the caller must keep it alive until `shoot` returns.
  auto withModel = [](RecordingsScreenModel* model) {
    return QVariantMap{{"model", QVariant::fromValue(model)}};
  };
  // Returns a callback to run on the shown page. `index` is captured by value because the
  // parameter is gone by then. Tabs are found by object name, and if none match, nothing changes.
  auto selectTab = [](int index) {
    return [index](QQuickItem* root) {
      for (QQuickItem* tabs : root->findChildren<QQuickItem*>(QStringLiteral("recordingsTabs")))
        tabs->setProperty("currentIndex", index);
    };
  };
  for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
    const QString suffix = QString("%1x%2").arg(size.width).arg(size.height);
    auto model = screenAt(false);
    ok &= shoot(page, withModel(model.get()), size.width, size.height,
                "recordings-videos-" + suffix, selectTab(0));
    ok &= shoot(page, withModel(model.get()), size.width, size.height,
                "recordings-scheduled-" + suffix, selectTab(1));
    // The dialog is opened from the callback, once the page is there to show it.
    ok &=
        shoot(page, withModel(model.get()), size.width, size.height,
              "recordings-dialog-settings-" + suffix, [&](QQuickItem*) { model->openSettings(); });
    settle();
    // The dialog belongs to the model, not to the picture, so it would still be open in the next
    // one. The null test covers the case where none is open.
    if (auto* open = model->dialogs()->current()) open->dismiss();
    ok &= shoot(page, withModel(model.get()), size.width, size.height,
                "recordings-dialog-rule-" + suffix, [&](QQuickItem* root) {
                  // The first call makes the callback and the second runs it on this root, putting
                  // the Scheduled tab behind the dialog.
                  selectTab(1)(root);
                  model->editRule(QStringLiteral("r2"));
                });
    settle();
    if (auto* open = model->dialogs()->current()) open->dismiss();
    ok &= shoot(page, withModel(model.get()), size.width, size.height,
                "recordings-dialog-conflict-" + suffix, [&](QQuickItem* root) {
                  selectTab(1)(root);
                  model->replace(QStringLiteral("clash"));
                });
    settle();
    if (auto* open = model->dialogs()->current()) open->dismiss();
    ok &=
        shoot(page, withModel(model.get()), size.width, size.height,
              "recordings-dialog-schedule-" + suffix, [&](QQuickItem*) {
                // The schedule dialog is opened directly instead of through the screen model, so
                // it needs services of its own. Using the model's dialog host makes it appear on
                // this page and lets the same dismiss code close it.
                RecordingViewServices services;
                services.notifier = notifier;
                services.host = model->dialogs();
                services.clock = &clock;
                Channel channel;
                channel.id = "c1";
                channel.name = "Channel One HD";
                channel.type = "live";
                EpgProgram programme;
                programme.id = "e1";
                programme.title = "Documentary Night";
                // The programme runs from 21:15 to 22:45, so it is still ahead of the fixed clock.
                programme.startTime = DateTime::fromMillisecondsSinceEpoch(now + 45 * kMinute);
                programme.endTime = DateTime::fromMillisecondsSinceEpoch(now + 135 * kMinute);
                // Detached because the callback has to return for the picture to be taken while
                // the dialog is open.
                detach(showRecordingScheduleDialog(model->dialogs(), services, channel, programme),
                       "[screenshots] schedule");
              });
    settle();
    if (auto* open = model->dialogs()->current()) open->dismiss();
    // A last settle lets the dismissed dialog's task finish before the model is destroyed at the
    // end of this pass.
    settle();
  }
  // The override affects the whole process, so it is set before the TV screen is built and cleared
  // once the block has destroyed that model. Left on, it would change later pictures.
  PlatformUtils::setTVOverride(true);
  {
    auto model = screenAt(true);
    ok &= shoot(page, withModel(model.get()), 1920, 1080, "tv-recordings-scheduled-1920x1080",
                selectTab(1));
  }
  PlatformUtils::setTVOverride(false);
  // Work left by the last screen is run before the notifier it uses is disposed of.
  settle();
  notifier->dispose();
  return ok;
}

}  // namespace ombrix
