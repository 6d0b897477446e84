#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/player/mpv_handle.h"  // MpvError
#include "core/player/unified_player.h"

struct mpv_handle;
struct mpv_event;

namespace ombrix {

// One libmpv instance, shared by the player and (while it draws) the video
// item's renderer; terminated when the last holder lets go. libmpv requires
// the render context to be freed before the core goes: holding this keeps
// the core alive until then.
class MpvCore {
 public:
  explicit MpvCore(mpv_handle* handle) : handle_(handle) {}
  ~MpvCore();
  MpvCore(const MpvCore&) = delete;
  MpvCore& operator=(const MpvCore&) = delete;
  mpv_handle* handle() const { return handle_; }

 private:
  mpv_handle* handle_;
};

struct MpvPlayerOptions {
  // false: "vo=null" (no picture at all, for headless use). true: "vo=libmpv",
  // the picture is drawn by MpvVideoItem through the render API.
  bool videoOutput = true;
  bool audioOutput = true;  // false: "ao=null"
  // libmpv log messages from this level up go to the native log channel.
  std::string logLevel = "info";
  // true: text subtitles are drawn by the video view's own layer (from
  // subtitleTextChanged) and libmpv draws only bitmap subtitles.
  bool textSubtitleLayer = false;
};

// The libmpv wrapper. Engine events reach it through libmpv's wake-up
// callback, which only posts one drain call to this object's thread; the
// drain reads events until none is left and re-emits them as the signals of
// UnifiedPlayer. Commands and property writes are asynchronous libmpv
// requests; each completes when libmpv's reply event is drained.
//
// Thread affinity: the thread that created it (the UI thread).
class MpvPlayer final : public UnifiedPlayer {
  Q_OBJECT

 public:
  // The text of the failure that a command racing with dispose gets.
  static constexpr const char* kDisposedMessage = "[Player] has been disposed";

  ~MpvPlayer() override;

  QCoro::Task<void> open(std::string url, StreamHeaders headers,
                         std::optional<Duration> start = std::nullopt, bool play = true) override;
  QCoro::Task<void> openLocalFile(std::string path, std::optional<Duration> start = std::nullopt,
                                  bool play = true) override;
  QCoro::Task<void> play() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> stop() override;
  QCoro::Task<void> seek(Duration position) override;
  QCoro::Task<void> setVolume(double volume) override;
  QCoro::Task<void> setAudioTrack(UnifiedAudioTrack track) override;
  QCoro::Task<void> setSubtitleTrack(UnifiedSubtitleTrack track) override;
  QCoro::Task<void> loadExternalSubtitle(std::string pathOrUrl,
                                         std::optional<std::string> language = {},
                                         std::optional<std::string> title = {}) override;
  QCoro::Task<void> applyConfiguration(const MpvPropertyMap& properties) override;
  QCoro::Task<std::optional<std::string>> getProperty(const char* name) override;
  bool isBuffering() const override { return buffering_; }
  QCoro::Task<void> dispose() override;

  bool isDisposed() const { return disposed_; }
  // The engine for the video item's renderer; null once disposed.
  std::shared_ptr<MpvCore> core() const { return core_; }
  // The tracks of the last track-list event.
  const UnifiedTracks& tracks() const { return tracks_; }

  // The properties and values applied before every open, in order.
  static const MpvPropertyMap& renderingDefaults();

 private:
  // Opens `url` (a checked stream address or the application's own file).
  QCoro::Task<void> load(std::string url, StreamHeaders headers, std::optional<Duration> start,
                         bool play);
  friend std::unique_ptr<MpvPlayer> createPlayer(const MpvPlayerOptions&);
  explicit MpvPlayer(const MpvPlayerOptions& options);

  struct Reply;
  class ReplyAwaiter;
  struct Request;

  // Runs one engine request unless disposed (see the command runner rules).
  QCoro::Task<void> _runCommand(const Request& request);
  // Sends a request to libmpv; the awaiter resumes with its reply.
  ReplyAwaiter send(const Request& request);
  std::shared_ptr<Reply> sendRaw(const Request& request);

  static void onWakeup(void* context);
  void drain();
  void handleEvent(const mpv_event& event, std::vector<std::shared_ptr<Reply>>& finished);
  void handlePropertyChange(const mpv_event& event);
  void failPendingReplies();

  std::shared_ptr<MpvCore> core_;
  bool disposed_ = false;
  bool buffering_ = false;
  bool pausedForCache_ = false;
  bool loading_ = false;
  // "Playing" is the engine unpaused with the current file's frames flowing
  // (from its first playback restart until it ends or another starts).
  bool enginePaused_ = false;
  bool framesFlowing_ = false;
  bool playing_ = false;
  void updatePlaying();
  std::atomic<bool> drainPosted_{false};
  uint64_t nextReplyId_ = 1;
  std::map<uint64_t, std::shared_ptr<Reply>> pending_;
  UnifiedTracks tracks_;
  bool textSubtitleLayer_ = false;
  std::optional<bool> libmpvDrawsSubtitles_;
  // Warning and error lines of the open in progress, reported with its
  // failure.
  std::vector<std::string> openMessages_;
  // A failed open's error, sent once the engine's log lines queued behind
  // its end event are read (libmpv hands out queued events first).
  std::optional<std::string> pendingFailure_;
  void sendPendingFailure();
  // Each open, file open and stop takes the next serial: an open whose
  // playlist check ends after a later one began is dropped.
  uint64_t openSerial_ = 0;
};

// Initialises the engine binding (once per process) and makes a new player.
// Throws MpvError when libmpv cannot be created or initialised.
std::unique_ptr<MpvPlayer> createPlayer(const MpvPlayerOptions& options = {});

}  // namespace ombrix
