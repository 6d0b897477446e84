#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "core/player/mpv_property_map.h"
#include "core/player/player_session.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

// The options of one engine open.
struct PlayerOpenOptions {
  // Asked once just before the engine opens; false cancels the open.
  std::function<bool()> allowOpen;
  // The URL is the live edge of the live channel shown.
  bool isLive = false;
  bool keepPaused = false;
  std::optional<Duration> start;
  // The headers go to the engine as given (no local row or stored options).
  bool headersAsGiven = false;
};

// How a player screen gets from its content to a playing engine: the engine
// configuration for the content, the open of one URL under a new
// generation, and the final URL and headers of an open.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerOpening {
 public:
  using OpenOptions = PlayerOpenOptions;

  explicit PlayerOpening(PlayerSession& state) : s_(state) {}

  // Configures the engine for the current content (buffer plan, preset,
  // subtitle style, replay probing), then opens the active URL.
  QCoro::Task<void> initPlayer();
  // Opens `url` under a new generation; an open that a newer one
  // superseded, or that finds the screen closing, never reaches the engine.
  QCoro::Task<void> openPlayer(std::string url, StreamHeaders headers, OpenOptions options = {});
  // The final (headers, URL) of an open: the given headers, then the local
  // row's pipe headers, the stored options' headers and the URL's own pipe
  // headers, later ones winning. Add-on streams play unchanged; URLs that are
  // not HTTP(S) skip the local row.
  QCoro::Task<M3uPlaybackRequest> playbackRequest(std::string url, StreamHeaders headers);
  // The stored options of one source, read once per screen.
  QCoro::Task<std::shared_ptr<M3uPlaybackOptionsMap>> m3uOptionsForSource(std::string sourceId);

  // The probing values set before an Xtream replay address opens: 50 MB of
  // probing and 50 s of analysis, in libmpv's units.
  static const MpvPropertyMap& replayProbeProperties();

 private:
  PlayerSession& s_;
  // One read of the stored options per source.
  std::map<std::string, std::shared_ptr<M3uPlaybackOptionsMap>> m3uOptionsBySource_;
};

}  // namespace ombrix
