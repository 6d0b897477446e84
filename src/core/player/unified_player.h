#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>

#include "base/time/date_time.h"
#include "core/player/mpv_property_map.h"
#include "core/player/subtitle_style.h"
#include "core/player/unified_tracks.h"
#include "models/stream_headers.h"

namespace ombrix {

// The engine-neutral player every playing screen talks to. Created only
// through createPlayer(); its one implementation is MpvPlayer.
//
// Thread affinity: the UI thread, for every call and every signal. The
// asynchronous operations complete once the engine has accepted the command.
// After dispose() every operation completes without touching the engine.
class UnifiedPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~UnifiedPlayer() override = default;

  // Applies the rendering defaults, then opens `url` (already free of the
  // header pipe) sending `headers` with every request, at `start`. `url` comes
  // from a source or an add-on: one without a network stream scheme
  // (isNetworkStreamUrl) fails with UnplayableStreamError and is never opened.
  virtual QCoro::Task<void> open(std::string url, StreamHeaders headers,
                                 std::optional<Duration> start = std::nullopt,
                                 bool play = true) = 0;
  // The same for a file the application itself supplies (a download).
  virtual QCoro::Task<void> openLocalFile(std::string path,
                                          std::optional<Duration> start = std::nullopt,
                                          bool play = true) = 0;
  virtual QCoro::Task<void> play() = 0;
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> stop() = 0;
  virtual QCoro::Task<void> seek(Duration position) = 0;
  virtual QCoro::Task<void> setVolume(double volume) = 0;  // 0 … 100
  // Nothing happens when no current track has the id.
  virtual QCoro::Task<void> setAudioTrack(UnifiedAudioTrack track) = 0;
  // "no": off; "auto": the engine's choice; otherwise a current track's id.
  virtual QCoro::Task<void> setSubtitleTrack(UnifiedSubtitleTrack track) = 0;
  // A value beginning with neither "file://" nor "http" is a local path.
  virtual QCoro::Task<void> loadExternalSubtitle(std::string pathOrUrl,
                                                 std::optional<std::string> language = {},
                                                 std::optional<std::string> title = {}) = 0;
  // Sets each property in map order; a rejected property is skipped.
  // (Parameters of the asynchronous operations are references where they are
  // containers: the caller keeps them alive until the operation completes.)
  virtual QCoro::Task<void> applyConfiguration(const MpvPropertyMap& properties) = 0;
  // A property's value as text; none when disposed or unreadable. `name` is
  // one of mpv_names.
  virtual QCoro::Task<std::optional<std::string>> getProperty(const char* name) = 0;
  virtual bool isBuffering() const = 0;
  // Stops and releases the engine; a second call does nothing.
  virtual QCoro::Task<void> dispose() = 0;

  // The volume last set (0 … 100); an engine starts at 100.
  double volume() const { return volume_; }
  const SubtitleStyle& subtitleStyle() const { return subtitleStyle_; }
  void setSubtitleStyle(const SubtitleStyle& style) {
    if (style == subtitleStyle_) return;
    subtitleStyle_ = style;
    emit subtitleStyleChanged();
  }

 signals:
  void positionChanged(ombrix::Duration position);
  void durationChanged(ombrix::Duration duration);
  void playingChanged(bool playing);
  void bufferingChanged(bool buffering);
  void tracksChanged(const ombrix::UnifiedTracks& tracks);
  void activeTrackChanged(const ombrix::UnifiedActiveTrack& active);
  void errorOccurred(const std::string& message);
  // The media played to its end: a file's last frame, or a stream the server
  // closed (for a live stream that is a failure, not an end).
  void endReached();
  void widthChanged(std::optional<int> width);
  void heightChanged(std::optional<int> height);
  void audioParamsChanged(const ombrix::UnifiedAudioParams& params);
  // The text of the subtitle line on screen now (empty: none). Text
  // subtitles are drawn by the video view's own layer from this.
  void subtitleTextChanged(const std::string& text);
  void subtitleStyleChanged();

 protected:
  // Implementations record every volume they are asked to set.
  void noteVolume(double volume) { volume_ = volume; }

 private:
  SubtitleStyle subtitleStyle_;
  double volume_ = 100;
};

}  // namespace ombrix
