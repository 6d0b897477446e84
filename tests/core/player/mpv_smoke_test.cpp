// Checks that libmpv is wired: a short MPEG-TS made with ffmpeg, served over
// loopback HTTP, plays headless (no video or audio output).
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>

#include "core/player/mpv_handle.h"
#include "core/player/mpv_names.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Two seconds of test pattern and tone as MPEG-TS; false when ffmpeg is missing.
bool makeTestStream(const std::filesystem::path& out) {
  // Runs ffmpeg as a child process that writes the clip to `out`, and reports success as a plain
  // bool so that the caller decides how to fail.
  QProcess ffmpeg;
  // Both inputs are generated and have no end of their own. The "-t 2" stands after them, so it
  // limits the output, and the duration check in the first test relies on it. "-y" overwrites an
  // existing file instead of asking.
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner",
                                          "-loglevel",
                                          "error",
                                          "-y",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc=size=320x240:rate=25",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=440:sample_rate=48000",
                                          "-t",
                                          "2",
                                          "-c:v",
                                          "mpeg2video",
                                          "-c:a",
                                          "mp2",
                                          "-f",
                                          "mpegts",
                                          QString::fromStdString(out.string())});
  // A program that cannot be started also makes waitForFinished return false. The exit code means
  // something only after a normal exit, so the status is tested first.
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
         ffmpeg.exitCode() == 0;
}

// Serves one directory from a thread of its own for as long as the object lives. The thread works
// on server_, so it has to end before the members are destroyed.
class LoopbackFileServer {
 public:
  explicit LoopbackFileServer(const std::filesystem::path& dir) {
    server_.set_mount_point("/", dir.string());
    // Binding before the thread starts makes the port known at once, so url() is valid as soon as
    // the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server runs, so that a request, or the stop() in the
    // destructor, does not come before it listens.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackFileServer() {
    // stop() makes the listening call return. Without it join() would wait forever, and destroying
    // a thread that was not joined ends the program.
    server_.stop();
    thread_.join();
  }
  // `path` needs its leading slash, because it follows the port directly.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(MpvSmoke, PlaysAnMpegTsStreamOverHttp) {
  test::TempDir dir;
  ASSERT_TRUE(makeTestStream(dir / "clip.ts")) << "ffmpeg could not make the test stream";
  LoopbackFileServer server(dir.path());

  // Declared after the directory and the server, so it is destroyed before them and never plays
  // from a server that is gone.
  MpvHandle mpv;
  mpv.setOption(mpv_names::kVideoOutput, "null");
  mpv.setOption(mpv_names::kAudioOutput, "null");
  mpv.initialize();
  // Loading goes on in the background, and its outcome arrives as events in the loop below.
  mpv.command({mpv_names::kLoadFile, server.url("/clip.ts")});

  bool loaded = false;
  bool ended = false;
  double furthest = 0;
  std::optional<double> duration;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Stops at the first of three things: the file ended, more than half a second was played, or 30
  // seconds went by.
  while (!ended && furthest <= 0.5 && std::chrono::steady_clock::now() < deadline) {
    const MpvEventKind event = mpv.waitEvent(100ms);
    if (event == MpvEventKind::fileLoaded) loaded = true;
    if (event == MpvEventKind::endFile || event == MpvEventKind::shutdown) ended = true;
    if (!loaded) continue;
    // The duration may not be known on the first pass, so it is asked for until there is a value
    // and then kept.
    if (!duration) duration = mpv.doubleProperty(mpv_names::kDuration);
    // A missing position counts as 0, and the maximum keeps it from undoing progress already seen.
    furthest = std::max(furthest, mpv.doubleProperty(mpv_names::kTimePosition).value_or(0));
  }

  ASSERT_TRUE(loaded);
  EXPECT_GT(furthest, 0.5);
  ASSERT_TRUE(duration.has_value());
  // Accepts 1.75 to 2.25 seconds.
  EXPECT_NEAR(*duration, 2.0, 0.25);
}

TEST(MpvSmoke, RejectsAnUnknownOption) {
  // The handle is not initialized here: the name must be refused by setOption itself.
  MpvHandle mpv;
  EXPECT_THROW(mpv.setOption("no-such-option", "1"), MpvError);
}

}  // namespace
}  // namespace ombrix
