// A recording in the real application with the local recorder as the run
// command starts it (`--local-recorder`, over the application's folders),
// over the stand-in backend and a stand-in panel whose live channels play:
// the recordings screen reached from the data settings' row, the default
// margins set to zero in its settings, an upcoming programme of a synced
// live channel recorded from its programme view, the running capture and
// then the finished video on the recordings screen, written to the user's
// videos folder, and the player drawing the file's frames.
#include <gtest/gtest.h>

#include "app/application_start.h"
#include "app/kit/content_quick_actions_model.h"
#include "base/async/async.h"
#include "core/player/playback_request.h"
#include "core/recordings/local_recorder.h"
#include "core/recordings/recording_bridge.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_epg_repository.h"
#include "providers/local_database_cells.h"
#include "providers/recording_cells.h"
#include "runtime/platform/app_directories.h"
#include "runtime/router/router.h"
#include "support/app_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class RecordingWalk : public test::AppWalk {
 protected:
  RecordingWalk() : AppWalk(test::smallDemoPanel()) {}

  void SetUp() override {
    AppWalk::SetUp();
    if (LocalRecorder::findFfmpeg().isEmpty()) GTEST_SKIP() << "no ffmpeg";
    // As `ombrix --local-recorder` starts it, over folders of its own.
    requestLocalRecorder(true);
    bridge = desktopRecorder(folders, secure);
    requestLocalRecorder(false);
    local = std::dynamic_pointer_cast<LocalRecorder>(bridge->recorder());
    ASSERT_TRUE(local);
    TokenStorage::configure({prefs, secure, bridge});
  }
  void TearDown() override {
    AppWalk::TearDown();
    local.reset();
    bridge.reset();
  }

  // The first live channel of the synced panel.
  std::optional<LocalChannel> firstLiveChannel() {
    return firstLocal([](const LocalChannel& row) {
      return row.type == "live" && row.tvgId && !row.tvgId->empty();
    });
  }
  // A visible item whose text is `text`.
  QQuickItem* visibleText(const QString& text) const {
    return textUnder(window->contentItem(), text);
  }
  static QQuickItem* textUnder(QQuickItem* item, const QString& text) {
    if (!item->isVisible()) return nullptr;
    if (item->property("text").toString() == text) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = textUnder(child, text)) return found;
    return nullptr;
  }
  // The named item of the card of job `id`, when it shows.
  QQuickItem* onCard(const std::string& id, const QString& name) const {
    QQuickItem* card = visible(QString::fromStdString("recordingJob_" + id));
    return card ? visibleUnder(card, name) : nullptr;
  }
  QString cardText(const std::string& id, const QString& name) const {
    QQuickItem* item = onCard(id, name);
    return item ? item->property("text").toString() : QString();
  }
  // Presses the focused control with the keyboard.
  void pressFocused() { tap(Qt::Key_Space); }
  // Tabs to the control named `name` inside `scope` (the first such one).
  bool tabToUnder(QQuickItem* scope, const QString& name) {
    for (int i = 0; i < 30; ++i) {
      QQuickItem* focused = window->activeFocusItem();
      if (focused && focused->objectName() == name && scope->isAncestorOf(focused)) return true;
      tap(Qt::Key_Tab);
    }
    return false;
  }

  AppDirectories folders{XdgBaseDirectories::underRoot(dir.path() / "xdg")};
  std::shared_ptr<RecordingBridge> bridge;
  std::shared_ptr<LocalRecorder> local;
};

TEST_F(RecordingWalk, ScheduleWithZeroMarginsRecordThenPlayTheFile) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("RecordingWalk.ScheduleWithZeroMarginsRecordThenPlayTheFile",
                           "1280x800x24"))
    return;
  launch();
  signUpAndOnboard("recorder@example.com", panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(uncovered());
  const std::optional<LocalChannel> row = firstLiveChannel();
  ASSERT_TRUE(row) << "the panel's live channels were imported";

  // The recordings screen from the settings: the data category by the
  // keyboard, its recordings row clicked.
  content()->router()->push(QStringLiteral("/settings"));
  ASSERT_TRUE(at("/settings"));
  ASSERT_TRUE(focusOn("settingsSearchRow"));
  for (int i = 0; i < 12 && focusedName() != "settingsCategory-storage"; ++i) tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("settingsCategory-storage"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/data"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("recordingsRow") != nullptr; }));
  EXPECT_EQ(visible("recordingsRow")->property("title").toString(), "Recordings");
  click(visible("recordingsRow"));
  ASSERT_TRUE(at("/settings/recordings"));

  // The recording settings, opened with the mouse: both default margins to
  // zero, by keyboard.
  // Once the page's push has ended and its first refresh is in.
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* button = visible("recordingsSettings");
    return button && button->isEnabled() && visible("recordingsVideosEmpty");
  }));
  click(visible("recordingsSettings"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("settingsSave") != nullptr; }));
  QQuickItem* start = visible("settingsStart");
  QQuickItem* end = visible("settingsEnd");
  ASSERT_TRUE(start && end);
  ASSERT_TRUE(tabToUnder(start, "offsetIncrease"));
  pressFocused();
  pressFocused();
  ASSERT_TRUE(tabToUnder(end, "offsetDecrease"));
  pressFocused();
  pressFocused();
  EXPECT_EQ(visibleUnder(start, "offsetValue")->property("text").toString(),
            "At the scheduled time");
  EXPECT_EQ(visibleUnder(end, "offsetValue")->property("text").toString(), "At the scheduled time");
  click(visible("settingsSave"));
  auto notifier = content()->container().read(recordingProvider);
  ASSERT_TRUE(processEventsUntil([&] {
    return notifier->state().defaultBeforeMinutes == 0 &&
           notifier->state().defaultAfterMinutes == 0 && !visible("settingsSave");
  }));

  // Once the panel's guide is in, a programme of the channel that starts in
  // 5 s and lasts 6 s.
  auto guide = content()->container().read(localEpgRepositoryProvider);
  (void)processEventsUntil([&] { return await(guide->countBySource(row->sourceId)) > 0; }, 30s);
  // Whole seconds, as the guide keeps them.
  const DateTime now = DateTime::fromMillisecondsSinceEpoch(
      DateTime::systemNow().millisecondsSinceEpoch() / 1000 * 1000);
  EpgProgram programme;
  programme.id = "walk-programme";
  programme.tvgId = *row->tvgId;
  programme.title = "Walk Recording";
  programme.startTime = now.add(5s);
  programme.endTime = now.add(11s);
  programme.sourceId = row->sourceId;
  programme.createdAt = programme.startTime;
  await(guide->bulkUpsert(
      {LocalEpgProgramsRowPatch::insert(programme.id, row->sourceId, *row->tvgId, programme.title,
                                        programme.startTime.toUtc(), programme.endTime.toUtc())}));

  // Its programme view offers Record; the schedule dialog opens at zero.
  const Channel channel = channelFromLocal(*row);
  detach(showUpcomingProgrammeActions(channel, programme), "walk");
  ASSERT_TRUE(processEventsUntil([&] { return visible("quickAction_record") != nullptr; }))
      << "no Record in the programme view";
  click(visible("quickAction_record"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("scheduleRecord") != nullptr; }));
  EXPECT_EQ(visibleUnder(visible("scheduleStart"), "offsetValue")->property("text").toString(),
            "At the scheduled time");
  EXPECT_EQ(visibleUnder(visible("scheduleEnd"), "offsetValue")->property("text").toString(),
            "At the scheduled time");
  click(visible("scheduleRecord"));
  ASSERT_TRUE(processEventsUntil([&] { return visibleText("Recording scheduled") != nullptr; }));
  ASSERT_TRUE(processEventsUntil([&] { return !visible("scheduleRecord"); }));
  ASSERT_EQ(local->store().jobMaps().size(), 1u);
  const RecordingJob job(local->store().jobMaps().front());
  EXPECT_EQ(job.number("startMs"), programme.startTime.millisecondsSinceEpoch());
  EXPECT_EQ(job.number("endMs"), programme.endTime.millisecondsSinceEpoch());

  // During the capture the Videos tab shows it recording, with Stop and no
  // Play (the screen's poll brings the recorder's changes); afterwards it
  // shows it completed.
  ASSERT_TRUE(processEventsUntil([&] { return visible("quickActionsMainPage") == nullptr; }, 10s));
  bool seenRecording = false;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const QString status = cardText(job.id(), "recordingStatus");
        if (status == "Recording" && !seenRecording) {
          seenRecording = true;
          EXPECT_TRUE(onCard(job.id(), "recordingStop"));
          EXPECT_FALSE(onCard(job.id(), "recordingPlay"));
        }
        return status == "Completed";
      },
      30s))
      << cardText(job.id(), "recordingStatus").toStdString();
  EXPECT_TRUE(seenRecording);
  EXPECT_TRUE(cardText(job.id(), "recordingSize").endsWith(" MB"))
      << cardText(job.id(), "recordingSize").toStdString();
  EXPECT_TRUE(onCard(job.id(), "recordingDelete"));
  ASSERT_TRUE(onCard(job.id(), "recordingPlay"));
  const std::string path = RecordingJob(*local->store().job(job.id())).path();
  EXPECT_TRUE(std::filesystem::exists(path));
  // With the user's videos, not the settings.
  EXPECT_EQ(std::filesystem::path(path).parent_path(), dir.path() / "xdg/videos/Ombrix");
  EXPECT_TRUE(std::filesystem::exists(folders.supportDirectory() / "recordings.json"));

  // Play, clicked, opens the player on the file, which draws its frames.
  click(onCard(job.id(), "recordingPlay"));
  ASSERT_TRUE(at("/player"));
  const auto request = PlaybackRequest::fromExtra(content()->appRouter().router().state().extra);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->streamUrl(), path);
  EXPECT_TRUE(framesDrawnOf(path));
  closePlayer();
}

}  // namespace
}  // namespace ombrix
