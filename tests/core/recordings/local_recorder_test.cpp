/*
 * Runs LocalRecorder against a real ffmpeg process and a local HTTP server that loops a short
 * generated clip as a live channel. The tests move a FakeClock by hand or through paced(), so an
 * hour of schedule passes at once while ffmpeg still gets real time to write. The fixture keeps
 * the clock, the secure store and the data directory, and drops only the recorder, which is how a
 * test plays a restart. What a job became is read back from the recorder's own store.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include <QProcess>

#include "core/recordings/local_recorder.h"
#include "core/recordings/recorder_operations.h"
#include "fixtures/test_http_server.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;
using test::await;
using namespace std::chrono_literals;

TEST(LocalRecorderNames, StayInsideTheRecordingsFolder) {
  // In "../x" the dots go and the slash turns into an underscore, which leaves "_x". For ".."
  // nothing usable is left, so the name falls back to "recording". A title of 200 letters is cut
  // to 80.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../x", "_x"},
      {"News at 8", "News at 8"},
      {"a/b\\c:d", "a_b_c_d"},
      {"..", "recording"},
      {"", "recording"},
      {"line\nbreak", "line_break"},
      {std::string(200, 'z'), std::string(80, 'z')},
  };
  for (const auto& [title, name] : cases)
    EXPECT_EQ(LocalRecorder::safeFileName(title), name) << title;
}

// A live channel: an MPEG-TS file made by ffmpeg, sent again and again at a
// steady pace until the client leaves.
class LocalCapture : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
  // The recorder is null then, and resetting a null pointer does nothing.
  void SetUp() override {
    ffmpeg = LocalRecorder::findFfmpeg();
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "no ffmpeg";
    const auto media = dir / "feed.ts";
    QProcess make;
    make.start(ffmpeg, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "mpeg2video", "-f",
                        "mpegts", "-y", QString::fromStdString(media.string())});
    ASSERT_TRUE(make.waitForFinished(30000));
    std::ifstream in(media, std::ios::binary);
    feed.assign(std::istreambuf_iterator<char>(in), {});
    // Catches an ffmpeg that ended in time but wrote nothing; the modulo in the handler below also
    // needs a size above zero.
    ASSERT_FALSE(feed.empty());
    server.on("GET", "/live/1.ts",
              test::Reply::stream(
                  [this](std::string& piece) {
                    if (stopping) return false;
                    std::this_thread::sleep_for(20ms);
                    // fetch_add returns the old offset, so successive pieces follow one another
                    // and wrap at the end of the clip. With a clip of 20000 bytes the pieces start
                    // at 0, 8192, 16384 and then 4576; the third is a short tail of 3616 bytes,
                    // since substr stops at the end.
                    const size_t at = offset.fetch_add(8192) % feed.size();
                    piece = feed.substr(at, 8192);
                    return true;
                  },
                  "video/mp2t"));
  }
  void TearDown() override {
    // Makes the stream handler return false on its next call, so that a stream still open comes to
    // an end.
    stopping = true;
    recorder.reset();
  }
  // Tests that play a restart reset the recorder first: the assignment builds the new one before
  // it destroys the old, and both would otherwise live on the same data directory for a moment.
  // The returned reference dies with the next reset or open().
  LocalRecorder& open() {
    recorder =
        std::make_unique<LocalRecorder>(LocalRecorderOptions{.dataDirectory = dir.path() / "data",
                                                             .clock = &clock,
                                                             .ffmpeg = ffmpeg,
                                                             .secrets = secrets});
    return *recorder;
  }
  // Times count from the fake clock: 1 and 20 give a job that starts in one second and ends in 21.
  // The password and the access token are the words that the cancel test later looks for in the
  // jobs file.
  Json job(const std::string& id, const std::string& title, int fromSeconds, int seconds) {
    const int64_t now = clock.now().millisecondsSinceEpoch();
    return {{"id", id},
            {"profileId", "p1"},
            {"title", title},
            {"status", "scheduled"},
            {"startMs", now + fromSeconds * 1000},
            {"endMs", now + (fromSeconds + seconds) * 1000},
            {"createdMs", 1},
            {"streamUrl", server.url("/live/1.ts")},
            {"accountInfoUrl", "http://panel.test/player_api.php?username=ada&password=secret"},
            {"recordingAccessToken", "access-1"},
            {"path", ""},
            {"bytes", 0},
            {"reason", ""}};
  }
  // The id must be one the store holds, since the result is dereferenced unchecked.
  Json stored(const std::string& id) { return *recorder->store().job(id); }
  // Moves the recorder's clock a second for every quarter second that ffmpeg
  // really had, until `done` holds.
  bool paced(const std::function<bool()>& done) {
    auto last = std::chrono::steady_clock::now();
    return test::processEventsUntil(
        [&] {
          // This makes the fake clock run about four times as fast as real time: a 20-second job
          // ends after some five real seconds, well within the limit of 30.
          if (std::chrono::steady_clock::now() - last >= 250ms) {
            last = std::chrono::steady_clock::now();
            clock.advance(1s);
          }
          return done();
        },
        30s);
  }
  bool untilRecording(const std::string& id) {
    return paced([&] { return stored(id).value("status", "") == "recording"; });
  }

  test::TempDir dir;
  FakeClock clock{DateTime::local(2026, 3, 2, 12, 0)};
  QString ffmpeg;
  std::string feed;
  std::atomic<size_t> offset{0};
  std::atomic<bool> stopping{false};
  // Declared after feed, offset and stopping, so it is destroyed before them; its handler reads
  // all three through the fixture.
  test::TestHttpServer server;
  // Shared with each recorder that open() builds, so what one of them stored is still there for
  // the next.
  std::shared_ptr<InMemorySecureStorage> secrets = std::make_shared<InMemorySecureStorage>();
  std::unique_ptr<LocalRecorder> recorder;
};

TEST_F(LocalCapture, CancelKeepsThePartDeleteRemovesIt) {
  LocalRecorder& local = open();
  // The job lasts 600 seconds, so it is still recording when the test ends it by hand.
  await(local.invoke(recorder::kSaveJob, {{"job", job("j1", "../x", 1, 600)}}));
  clock.advance(1s);
  ASSERT_TRUE(untilRecording("j1"));
  const std::filesystem::path path = stored("j1")["path"].get<std::string>();
  // The title was "../x", yet the file lies directly in the recordings folder.
  EXPECT_EQ(path.parent_path(), local.recordingsDirectory());
  EXPECT_TRUE(local.capturing("j1"));

  // Ending a running job stops the capture and keeps what was written. The same operation on the
  // stopped job, further down, marks it deleted and removes the file, while its entry stays in the
  // store.
  await(local.invoke(recorder::kEndJob, {{"id", "j1"}}));
  EXPECT_FALSE(local.capturing("j1"));
  EXPECT_EQ(stored("j1")["status"], "stopped");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_GT(stored("j1")["bytes"].get<int64_t>(), 0);

  // The file holds no secrets and only its owner reads it.
  std::ifstream in(local.jobsFile());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("access-1"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(local.jobsFile().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  await(local.invoke(recorder::kEndJob, {{"id", "j1"}}));
  EXPECT_TRUE(stored("j1").value("deleted", false));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LocalCapture, EndCompletesAndAPassedStartIsMissedAfterARestart) {
  LocalRecorder& local = open();
  await(local.invoke(recorder::kSaveJob, {{"job", job("j1", "Film", 1, 20)}}));
  await(local.invoke(recorder::kSaveJob, {{"job", job("j2", "Later", 3600, 60)}}));
  clock.advance(1s);
  ASSERT_TRUE(untilRecording("j1"));
  // Waits for any other status rather than for "completed", so a capture that fails shows up in
  // the next check instead of as a timeout.
  ASSERT_TRUE(paced([&] { return stored("j1")["status"] != "recording"; }));
  EXPECT_EQ(stored("j1")["status"], "completed");
  EXPECT_GT(stored("j1")["bytes"].get<int64_t>(), 0);

  // Ombrix was closed over the second job's start.
  recorder.reset();
  // The second job ran from 3600 to 3660 seconds, so both its start and its end have passed.
  clock.advance(3700s);
  LocalRecorder& again = open();
  // Read straight after open(), with no event loop turn between, so the constructor itself has to
  // settle passed jobs.
  EXPECT_EQ(stored("j2")["status"], "missed");
  EXPECT_EQ(stored("j1")["status"], "completed");
  (void)again;
}

// A panel's stream address carries its account: it is kept in the secure
// store, never in the jobs file, and a job planned before a restart still
// captures from it; a finished job's address is forgotten.
TEST_F(LocalCapture, StreamAddressesStayOutOfTheFileAndCaptureAfterARestart) {
  const std::string address = server.url("/live/1.ts") + "?username=ada&password=hunter2";
  Json planned = job("j1", "Film", 30, 20);
  planned["streamUrl"] = address;
  await(open().invoke(recorder::kSaveJob, {{"job", planned}}));
  // Reads the file afresh through the current recorder, so it also serves after the restart but
  // must not be called between reset() and open().
  const auto fileText = [&] {
    std::ifstream in(recorder->jobsFile());
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(fileText().find("hunter2"), std::string::npos);
  // Polls, because the address may reach the secure store after the save has answered.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return await(secrets->read("recording-stream:j1")) == address; }));

  recorder.reset();
  open();
  // The restarted recorder may likewise need some event loop turns before the address is back in
  // the job.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return stored("j1").value("streamUrl", "") == address; }));
  clock.advance(30s);
  ASSERT_TRUE(untilRecording("j1"));
  ASSERT_TRUE(paced([&] { return stored("j1")["status"] != "recording"; }));
  EXPECT_EQ(stored("j1")["status"], "completed");
  EXPECT_EQ(fileText().find("hunter2"), std::string::npos);
  EXPECT_TRUE(test::processEventsUntil(
      [&] { return !await(secrets->read("recording-stream:j1")).has_value(); }));
}

}  // namespace
}  // namespace ombrix
