#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/test_http_server.h"
#include "panel_artwork.h"
#include "panel_catalogue.h"

namespace ombrix {
class Clock;
}

namespace ombrix::tools {

class PanelMedia;
class PanelArtwork;
class GeneratedBody;

// How one live channel misbehaves, on both its endless TS and its HLS form.
// Unset members behave normally. A fault set, changed or cleared while a TS
// stream runs applies to it at once (`dropAfter` of zero cuts every stream
// of the channel now, and each new one right after its headers).
struct LiveChannelFault {
  // Closes the connection this long after the stream started (TS); HLS
  // requests that long after the fault was set are cut off.
  std::optional<std::chrono::milliseconds> dropAfter;
  // Stops sending this long after the stream started, keeping the
  // connection open (TS); the HLS playlist stops advancing that long after
  // the fault was set.
  std::optional<std::chrono::milliseconds> stallAfter;
  // Answers every request of the channel with this status (520: the
  // origin's unknown error).
  std::optional<int> status;
  // Sends at most this many bytes a second (below the feed's bitrate the
  // player starves).
  std::optional<uint64_t> bytesPerSecond;
  // When the fault was set, on the panel's clock (set by the panel).
  double setAt = 0;
};

struct XtreamPanelOptions {
  std::string username = "demo";
  std::string password = "demo";
  uint64_t seed = 1;
  uint64_t liveCount = 60;
  uint64_t movieCount = 60;
  uint64_t seriesCount = 20;
  uint64_t categoryCount = 6;
  bool ipv6 = false;
  int port = 0;  // 0: the OS picks
  // The account's connections in use and allowed, as its account answer says.
  int activeConnections = 0;
  int maxConnections = 2;
  // The quality channel's three copies ("FHD", "HD", "SD") follow the live
  // channels (PanelCatalogue::addQualityCopies).
  bool qualityCopies = false;
  // A generic bouquet of named channels follows (PanelCatalogue::addGenericBouquet).
  bool genericBouquet = false;
  // The account's expiry date ("exp_date", unix seconds); none: the
  // account answer carries null (no expiry).
  std::optional<int64_t> expiresAt = 1893456000;
  // The folder made by "make-demo-media" (films, episodes, live feeds); empty:
  // every stream path answers a small synthetic transport stream.
  std::filesystem::path mediaDir;
  // Where the catalogue's artwork is made and kept (PanelArtwork); empty:
  // the items carry no artwork.
  std::filesystem::path artworkDir;
  // The time of the guide, the archive windows and the live segments; the
  // system clock when null. Not owned; outlives the panel.
  const Clock* clock = nullptr;
  // Catch-up addresses whose start is a local date stamp answer 404 (a
  // panel that only knows the epoch form); `setRefuseDateStarts` changes it.
  bool refuseDateStarts = false;

  // The catalogue of the demo panel the run command starts ("--demo").
  static XtreamPanelOptions demo() {
    XtreamPanelOptions o;
    o.seed = kDemoPanelSizes.seed;
    o.liveCount = kDemoPanelSizes.liveCount;
    o.movieCount = kDemoPanelSizes.movieCount;
    o.seriesCount = kDemoPanelSizes.seriesCount;
    o.categoryCount = kDemoPanelSizes.categoryCount;
    return o;
  }
};

// A stand-in Xtream Codes panel on loopback: the player API (account, category
// and stream lists, series info, archive listings), the "get.php" export, the
// XMLTV guide and the stream paths. "/plain.m3u" is the same export as a
// plain playlist address (no credentials in it); other paths answer 404. Every answer comes from
// one `PanelCatalogue`, so ids, names and guide ids agree; the guide follows the clock, from each
// channel's archive start to 72 h ahead. Lists of any size are generated from the seed as they are
// first sent (fixed-width records) and their bytes kept, so that a list is generated once however
// often it is asked for, and costs memory only for the part ever sent.
//
// With an artwork folder every film and series names its poster ("stream_icon",
// "cover") and backdrop ("backdrop_path"), and every channel its logo
// ("stream_icon", "tvg-logo"), served at "/images/<movie|series|live>/<id>/
// <poster.jpg|backdrop.jpg|logo.png>" without credentials, as panels host
// their pictures.
//
// With a media folder the streams play: films and episodes are files with
// Range; a live channel is an endless MPEG-TS sent in real time
// ("/live/U/P/ID.ts") or a sliding-window HLS playlist ("/live/U/P/ID.m3u8");
// catch-up ("/timeshift/U/P/MIN/START/ID.ts" with START as unix seconds or
// local "YYYY-MM-DD:HH-MM", and "/streaming/timeshift.php") is the channel's
// feed for a programme inside its archive window, 404 outside. Channels share
// the feeds; no viewer costs an encoder.
//
// Faults are queued per endpoint: the action name ("get_live_streams"), ""
// for the account answer, or a path ("get.php", "xmltv.php", "live", "movie",
// "series", "timeshift", "streaming"; HLS segments count as "live"). Each
// queued reply answers one request, then the endpoint behaves again.
class XtreamPanel {
 public:
  // Throws when a live feed of the media folder is unreadable.
  explicit XtreamPanel(XtreamPanelOptions options = {});
  ~XtreamPanel();

  std::string baseUrl() const { return server_->baseUrl(); }
  int port() const { return server_->port(); }
  test::TestHttpServer& server() { return *server_; }
  const XtreamPanelOptions& options() const { return options_; }

  void fail(const std::string& endpoint, test::Reply reply);
  // A 429 with "Retry-After: <seconds>".
  void rateLimit(const std::string& endpoint, int retryAfterSeconds);
  // The normal answer, cut after `bytes` body bytes.
  void cutAfter(const std::string& endpoint, uint64_t bytes);
  // Never answers (until the panel stops).
  void stall(const std::string& endpoint);
  // A JSON answer of `depth` arrays nested in one another ("[[[…]]]").
  void nestedJson(const std::string& endpoint, size_t depth);

  // Drops every queued fault.
  void clearFaults();
  // Changes the account answer's expiry date from now on (none: null).
  void setExpiry(std::optional<int64_t> unixSeconds);

  // Per-channel faults of the live streams (by stream id), until cleared:
  // the switch a test flips while the player plays.
  void faultLiveChannel(int64_t streamId, LiveChannelFault fault);
  void clearLiveChannelFaults();

  size_t requestCount(const std::string& endpoint) const;
  // Catch-up with a date-stamp start answers 404 from now on (or again 200).
  void setRefuseDateStarts(bool refuse);

  // The exact size of a generated list body (for tests of large lists).
  uint64_t listSize(const std::string& action) const;

  const PanelCatalogue& catalogue() const { return catalogue_; }
  // Unix seconds on the panel's clock.
  int64_t now() const;
  // How many programmes "xmltv.php" lists now.
  uint64_t guideProgrammeCount() const;

 private:
  test::Reply answer(const test::RecordedRequest& request);
  test::Reply api(const test::RecordedRequest& request);
  test::Reply stream(const test::RecordedRequest& request, const std::string& endpoint);
  test::Reply playlist(const test::RecordedRequest& request) const;
  test::Reply guide() const;
  test::Reply listings(const test::RecordedRequest& request) const;
  test::Reply liveMedia(const std::string& rest) const;
  std::optional<LiveChannelFault> liveFault(int64_t streamId) const;
  test::Reply catchup(const std::string& streamId, const std::string& start,
                      const std::string& minutes) const;
  test::Reply vodMedia(const std::string& endpoint, const std::string& rest) const;
  test::Reply image(const std::string& path) const;
  // The address of an item's picture; empty without one.
  std::string pictureUrl(PanelKind kind, PanelPicture picture, uint64_t index) const;
  // "backdrop_path": a list of the item's backdrop address, empty without one.
  nlohmann::json backdropPaths(PanelKind kind, uint64_t index) const;
  double preciseNow() const;
  // The body of `source` as first generated under `key` (the same bytes on
  // every request): the list's blocks are generated once and kept.
  test::BodySource generatedOnce(const std::string& key, test::BodySource source) const;
  nlohmann::json expiryText() const;
  std::optional<test::Reply> takeFault(const std::string& endpoint, bool& cut, uint64_t& cutAt);
  bool authorised(const std::string& user, const std::string& pass) const;

  XtreamPanelOptions options_;
  PanelCatalogue catalogue_;
  std::unique_ptr<PanelMedia> media_;
  std::unique_ptr<PanelArtwork> artwork_;
  std::unique_ptr<test::TestHttpServer> server_;
  mutable std::mutex mutex_;
  struct Fault {
    std::optional<test::Reply> reply;
    std::optional<uint64_t> cutAt;
  };
  std::map<std::string, std::deque<Fault>> faults_;
  std::map<std::string, size_t> counts_;
  std::map<int64_t, LiveChannelFault> liveFaults_;
  std::atomic<bool> refuseDateStarts_{false};
  mutable std::mutex listsMutex_;
  mutable std::map<std::string, std::shared_ptr<GeneratedBody>> lists_;  // by listsMutex_
};

}  // namespace ombrix::tools
