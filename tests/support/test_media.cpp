/*
 * Generates test clips by running ffmpeg on synthetic sources and serves them over a
 * header-checking HTTP server. The public getters differ in the file name and arguments they hand
 * to make, which runs ffmpeg the first time a name is asked for and afterwards returns the
 * existing file. The two subtitle files are written up front by the constructor, since
 * multiTrackFilm feeds the SRT one to ffmpeg as an input. The folder belongs to the singleton and
 * is removed when the process exits normally.
 */
#include "support/test_media.h"

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <stdexcept>

namespace ombrix::test {
namespace {

// The process id in the name keeps test executables that run side by side out of each other's
// folder. An existing folder is accepted.
std::filesystem::path freshTempDir() {
  auto dir =
      std::filesystem::temp_directory_path() / ("ombrix-media-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete when the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

// Two cues that meet at 2.5 s and end at 4 s; the blank line after each text ends its cue.
const char* kSrt =
    "1\n00:00:00,000 --> 00:00:02,500\nHello from the test\n\n"
    "2\n00:00:02,500 --> 00:00:04,000\nSecond line\n";
const char* kVtt = "WEBVTT\n\n00:00:00.000 --> 00:00:02.500\nHello from the web\n";

}  // namespace

TestMedia& TestMedia::instance() {
  // Built on the first call and destroyed at program exit, which deletes the folder; paths handed
  // out are of no use after that.
  static TestMedia media;
  return media;
}

TestMedia::TestMedia() : dir_(freshTempDir()) {
  writeText(dir_ / "sub.srt", kSrt);
  writeText(dir_ / "sub.vtt", kVtt);
}

TestMedia::~TestMedia() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, as an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(dir_, ignored);
}

// The file name is the whole cache key: the arguments are not compared. A clip with other
// arguments therefore needs a name of its own, or it gets the file made earlier.
std::filesystem::path TestMedia::make(const std::string& name,
                                      const std::vector<std::string>& arguments) {
  const auto out = dir_ / name;
  if (std::filesystem::exists(out)) return out;
  // A name may hold a folder, as "hls/index.m3u8" does, and ffmpeg does not create the folder of
  // its output.
  std::filesystem::create_directories(out.parent_path());
  // With the log level at error, stderr holds little besides the reason for a failure, which goes
  // into the exception below.
  QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
  for (const auto& a : arguments) args << QString::fromStdString(a);
  // The output path comes last because ffmpeg applies output options to the file that follows
  // them.
  args << QString::fromStdString(out.string());
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", args);
  // waitForFinished also answers false when ffmpeg cannot be started, so a missing program ends in
  // the same exception as a run of over 120 s, a crash or a non-zero exit code.
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
      ffmpeg.exitCode() != 0) {
    // A partial file left here would pass the exists check above and be returned as a good clip on
    // the next call.
    std::filesystem::remove(out);
    throw std::runtime_error("ffmpeg failed for " + name + ": " +
                             ffmpeg.readAllStandardError().toStdString());
  }
  return out;
}

namespace {

// A 3 s Matroska clip of `pattern` with stereo 48 kHz sound, its video
// encoded with `video` (codec, format and colour tags).
std::vector<std::string> colourTaggedClip(const std::string& pattern,
                                          const std::vector<std::string>& video) {
  // The lavfi sources have no end of their own; "-t 3" stands after both inputs, so it limits the
  // output.
  std::vector<std::string> args{"-f", "lavfi", "-i", pattern,
                                "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=48000",
                                "-t", "3"};
  args.insert(args.end(), video.begin(), video.end());
  for (const char* a : {"-c:a", "aac", "-ac", "2", "-ar", "48000", "-f", "matroska"})
    args.emplace_back(a);
  return args;
}

}  // namespace

std::filesystem::path TestMedia::hdrClip() {
  // The colour tags are given twice: in the x265 parameters for the encoder's own stream headers,
  // and as ffmpeg options for the stream it hands to the muxer.
  return make(
      "hdr.mkv",
      colourTaggedClip(
          "smptehdbars=size=320x240:rate=25",
          {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params",
           "log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc",
           "-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc"}));
}

std::filesystem::path TestMedia::sdrClip23976() {
  // 24000/1001 is about 23.976 frames a second, hence the file name; 3 s hold about 72 frames.
  return make("sdr23976.mkv", colourTaggedClip("testsrc2=size=320x240:rate=24000/1001",
                                               {"-c:v", "libx264", "-preset", "ultrafast",
                                                "-pix_fmt", "yuv420p", "-color_primaries", "bt709",
                                                "-color_trc", "bt709", "-colorspace", "bt709"}));
}

std::filesystem::path TestMedia::transportStream() {
  return make("clip.ts", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=44100", "-t", "3", "-c:v", "mpeg2video",
                          "-c:a", "mp2", "-ac", "2", "-f", "mpegts"});
}

std::filesystem::path TestMedia::hlsPlaylist() {
  // ffmpeg replaces %d with the segment number, and the full path puts the segments beside the
  // playlist whatever the working directory is.
  const auto segments = (dir_ / "hls" / "seg%d.ts").string();
  // Segments can be cut just at key frames: "-g 25" at 25 frames a second gives one each second,
  // which lets "-hls_time 1" split 4 s into 1 s pieces. A list size of 0 keeps all segments in the
  // playlist instead of the last few.
  return make("hls/index.m3u8", {"-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=320x240:rate=25",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=440:sample_rate=48000",
                                 "-t",
                                 "4",
                                 "-c:v",
                                 "mpeg2video",
                                 "-g",
                                 "25",
                                 "-c:a",
                                 "mp2",
                                 "-f",
                                 "hls",
                                 "-hls_time",
                                 "1",
                                 "-hls_list_size",
                                 "0",
                                 "-hls_playlist_type",
                                 "vod",
                                 "-hls_segment_filename",
                                 segments});
}

std::filesystem::path TestMedia::multiTrackMkv() { return multiTrackFilm("tracks.mkv", "3"); }

std::filesystem::path TestMedia::longMultiTrackMkv() {
  // The separate file name keeps this film from being answered with the 3 s one.
  return multiTrackFilm("tracks-long.mkv", "90");
}

// Inputs 0 to 3 are the picture, the 440 Hz tone, the 660 Hz tone and the subtitles. Without the
// explicit maps ffmpeg would pick a single audio stream. The map order sets the track numbers: a:0
// is the 440 Hz "eng" track and a:1 the 660 Hz "deu" one, whose default mark is cleared by
// disposition 0. The subtitle text ends at 4 s, even in the 90 s film.
std::filesystem::path TestMedia::multiTrackFilm(const std::string& name,
                                                const std::string& seconds) {
  const auto subs = srt().string();
  return make(name, {"-f",
                     "lavfi",
                     "-i",
                     "testsrc=size=320x240:rate=25",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=440:sample_rate=48000",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=660:sample_rate=48000",
                     "-i",
                     subs,
                     "-map",
                     "0",
                     "-map",
                     "1",
                     "-map",
                     "2",
                     "-map",
                     "3",
                     "-t",
                     seconds,
                     "-c:v",
                     "mpeg2video",
                     "-c:a",
                     "mp2",
                     "-c:s",
                     "srt",
                     "-metadata:s:a:0",
                     "language=eng",
                     "-metadata:s:a:0",
                     "title=English",
                     "-metadata:s:a:1",
                     "language=deu",
                     "-metadata:s:s:0",
                     "language=fre",
                     "-disposition:a:0",
                     "default",
                     "-disposition:a:1",
                     "0"});
}

std::filesystem::path TestMedia::surround1080() {
  return make("surround.mkv",
              {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=5", "-f", "lavfi", "-i",
               "anullsrc=channel_layout=5.1:sample_rate=48000", "-t", "2", "-c:v", "mpeg2video",
               "-b:v", "400k", "-c:a", "ac3", "-b:a", "192k"});
}

std::filesystem::path TestMedia::uhd2160() {
  return make("uhd.mkv", {"-f", "lavfi", "-i", "testsrc=size=3840x2160:rate=2", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=44100", "-t", "1", "-c:v", "mpeg2video",
                          "-b:v", "300k", "-c:a", "mp2", "-ac", "2"});
}

std::filesystem::path TestMedia::longTransportStream() {
  // The requested rates add up to 152 kbit/s, or about 228 kB over 12 s before the container's
  // overhead.
  return make("long.ts", {"-f",   "lavfi", "-i",   "testsrc=size=160x120:rate=10",
                          "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=22050",
                          "-t",   "12",    "-c:v", "mpeg2video",
                          "-b:v", "120k",  "-c:a", "mp2",
                          "-b:a", "32k",   "-ac",  "1",
                          "-f",   "mpegts"});
}

std::filesystem::path TestMedia::srt() { return dir_ / "sub.srt"; }
std::filesystem::path TestMedia::vtt() { return dir_ / "sub.vtt"; }

GuardedMediaServer::GuardedMediaServer(std::filesystem::path root,
                                       std::chrono::milliseconds chunkDelay, size_t chunkSize) {
  // The handler copies the root and the throttling values, so it does not depend on the
  // constructor's parameters once that has returned.
  server.on("GET", "/*", [root, chunkDelay, chunkSize](const RecordedRequest& request) {
    if (request.header("User-Agent") != kUserAgent || request.header("Referer") != kReferer ||
        request.header("Cookie") != kCookie)
      return Reply::withStatus(403);
    // Dropping the leading slash makes the path relative to the root: "/hls/seg0.ts" becomes
    // root/hls/seg0.ts.
    const auto file = root / request.path.substr(1);
    if (request.path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file))
      return Reply::withStatus(404);
    Reply reply = Reply::bytes(BodySource::file(file));
    // chunkSize matters only together with a positive delay; with the default delay of zero the
    // reply keeps its own settings.
    if (chunkDelay.count() > 0) {
      reply.chunked = true;
      reply.chunkSize = chunkSize;
      reply.chunkDelay = chunkDelay;
    }
    return reply;
  });
}

}  // namespace ombrix::test
