/*
 * Drives libmpv through its asynchronous client API. An operation builds a Request, sendRaw()
 * files a Reply under a new id, and the coroutine sleeps until drain() reads the event with that
 * id. libmpv's wakeup callback comes from other threads and only queues drain() on the object's
 * own thread, where the state is changed without locks. The events also set the flags from which
 * the playing and buffering signals follow. dispose() stops playback and releases the engine in
 * the background; after it, requests end without reaching libmpv.
 */
#include "core/player/mpv_player.h"

#include <clocale>
#include <cmath>
#include <coroutine>
#include <cstring>
#include <mutex>
#include <utility>
#include <variant>

#include <mpv/client.h>
#include <QMetaObject>
#include <QPointer>

#include "base/async/async.h"
#include "core/player/hls_playlist_bound.h"
#include "core/player/mpv_handle.h"
#include "core/player/mpv_names.h"
#include "core/player/native_log_channel.h"
#include "core/player/stream_url_policy.h"
#include "runtime/http/http_client.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {
namespace {

namespace n = mpv_names;

// Observed properties, identified by their reply id.
enum Observed : uint64_t {
  // These ids come back in the same event field as the ids of requests. The event's type keeps the
  // two apart, so equal numbers do not clash.
  kObsTimePos = 1,
  kObsDuration,
  kObsPause,
  kObsPausedForCache,
  kObsTrackList,
  kObsWidth,
  kObsHeight,
  kObsAudioParams,
  kObsSubText,
};

// Subtitle codecs that are pictures: libmpv draws those itself.
bool isBitmapSubtitleCodec(const std::optional<std::string>& codec) {
  if (!codec) return false;
  return *codec == "hdmv_pgs_subtitle" || *codec == "dvd_subtitle" || *codec == "dvb_subtitle" ||
         *codec == "xsub" || *codec == "dvb_teletext";
}

// Limits how much log text one failure message can carry; further lines of the same open are
// dropped.
constexpr size_t kMaxOpenMessages = 8;

// A Duration counts microseconds here: 1.5 seconds become 1500000. Rounding keeps values that
// binary fractions miss slightly on the intended microsecond.
Duration fromSeconds(double seconds) {
  return Duration(static_cast<int64_t>(std::llround(seconds * 1e6)));
}

// Six decimals keep each microsecond: 1500000 gives "1.500000". The point depends on the numeric
// locale that createPlayer() sets.
std::string secondsText(Duration d) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(d.count()) / 1e6);
  return buffer;
}

// Returns a pointer into the event's own data, which libmpv frees at the next wait; the helpers
// below therefore return copies.
const mpv_node* nodeMapValue(const mpv_node& map, const char* key) {
  if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
  for (int i = 0; i < map.u.list->num; ++i)
    if (std::strcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
  return nullptr;
}

std::optional<std::string> mapText(const mpv_node& map, const char* key) {
  const mpv_node* v = nodeMapValue(map, key);
  if (!v || v->format != MPV_FORMAT_STRING) return std::nullopt;
  return std::string(v->u.string);
}

std::optional<int64_t> mapInt(const mpv_node& map, const char* key) {
  const mpv_node* v = nodeMapValue(map, key);
  if (!v) return std::nullopt;
  if (v->format == MPV_FORMAT_INT64) return v->u.int64;
  // Cuts the fraction off, so 2.9 gives 2.
  if (v->format == MPV_FORMAT_DOUBLE) return static_cast<int64_t>(v->u.double_);
  return std::nullopt;
}

bool mapFlag(const mpv_node& map, const char* key) {
  const mpv_node* v = nodeMapValue(map, key);
  return v && v->format == MPV_FORMAT_FLAG && v->u.flag;
}

template <typename Track>
Track convertTrack(const mpv_node& entry) {
  Track track;
  // Kept as text because it goes back to libmpv unchanged as the value of aid or sid.
  track.id = std::to_string(mapInt(entry, "id").value_or(0));
  track.title = mapText(entry, "title");
  track.language = mapText(entry, "lang");
  track.isDefault = mapFlag(entry, "default");
  return track;
}

void setOption(mpv_handle* handle, const char* name, const std::string& value) {
  const int rc = mpv_set_option_string(handle, name, value.c_str());
  if (rc < 0) throw MpvError(std::string(name) + ": " + mpv_error_string(rc));
}

}  // namespace

// ---- replies -------------------------------------------------------------

struct MpvPlayer::Reply {
  // True from the start when sending failed, so that awaiting the reply does not suspend.
  bool done = false;
  // libmpv's status code; negative means failure.
  int error = 0;
  bool disposed = false;  // failed because the player was disposed
  // Filled by a successful Get only.
  std::optional<std::string> value;
  // Room for one waiter; null while nobody awaits the reply.
  std::coroutine_handle<> waiter;
};

// Lets a coroutine wait for a Reply. Shared ownership keeps the reply alive after pending_ has let
// go of it, and the result is handed out as a copy.
class MpvPlayer::ReplyAwaiter {
 public:
  explicit ReplyAwaiter(std::shared_ptr<Reply> reply) : reply_(std::move(reply)) {}
  bool await_ready() const noexcept { return reply_->done; }
  // No lock guards this handle, so awaiting has to happen on the thread that runs drain().
  void await_suspend(std::coroutine_handle<> h) noexcept { reply_->waiter = h; }
  Reply await_resume() const { return *reply_; }

 private:
  std::shared_ptr<Reply> reply_;
};

// One request in one of four shapes. Names of properties are borrowed pointers and must stay valid
// until sendRaw() returns; values and command arguments are owned.
struct MpvPlayer::Request {
  struct Command {
    std::vector<std::string> arguments;
  };
  struct SetText {
    const char* name;
    std::string value;
  };
  struct SetList {
    const char* name;
    std::vector<std::string> values;
  };
  struct Get {
    const char* name;
  };
  std::variant<Command, SetText, SetList, Get> body;
};

// ---- lifetime -------------------------------------------------------------

MpvCore::~MpvCore() {
  if (handle_) mpv_terminate_destroy(handle_);
}

std::unique_ptr<MpvPlayer> createPlayer(const MpvPlayerOptions& options) {
  // libmpv refuses to start unless numbers are formatted the C way.
  static std::once_flag binding;
  // The locale belongs to the whole process, so setting it once serves all players, and a later
  // change of LC_NUMERIC elsewhere would reach them all.
  std::call_once(binding, [] { std::setlocale(LC_NUMERIC, "C"); });
  return std::unique_ptr<MpvPlayer>(new MpvPlayer(options));
}

MpvPlayer::MpvPlayer(const MpvPlayerOptions& options)
    : textSubtitleLayer_(options.textSubtitleLayer) {
  mpv_handle* handle = mpv_create();
  if (!handle) throw MpvError("mpv_create failed");
  // From here on the handle has an owner. If a later step throws, ~MpvPlayer() does not run, but
  // this member is destroyed and ends the engine.
  core_ = std::make_shared<MpvCore>(handle);
  // "libmpv" hands the frames to a renderer inside the application instead of opening a window;
  // "null" discards them.
  setOption(handle, n::kVideoOutput, options.videoOutput ? "libmpv" : "null");
  // Tried from left to right; the last entry keeps playback running on a machine without a sound
  // device.
  setOption(handle, n::kAudioOutput, options.audioOutput ? "pulse,alsa,null" : "null");
  setOption(handle, n::kTerminal, "no");
  // Keeps the engine alive with nothing loaded, as before the first open and after a stop.
  setOption(handle, n::kIdle, "yes");
  setOption(handle, n::kKeepOpen, "no");
  setOption(handle, n::kHardwareDecoding, "auto-safe");
  // "demuxer-max-back-bytes" is a bound only when the engine does not lend
  // the unused forward budget to the back cache. A film's buffer plan pairs a
  // large forward budget (8 MiB a second) with seconds of read-ahead, so the
  // lent room would let the back cache keep every packet played, growing by
  // the stream's bit rate for as long as it plays.
  setOption(handle, n::kDemuxerDonateBuffer, "no");
  // An embedded engine: no user configuration, no bundled scripts and never
  // an external downloader started for a stream address.
  setOption(handle, n::kConfig, "no");
  setOption(handle, n::kLoadScripts, "no");
  setOption(handle, n::kYtdl, "no");
  // The network layer opens stream protocols only (never "file" or the
  // engine's other protocols on behalf of a stream or a playlist inside it).
  setOption(handle, n::kStreamLavfOptions,
            "protocol_whitelist=[" + networkProtocolAllowList() + "]");
  const int rc = mpv_initialize(handle);
  if (rc < 0) throw MpvError(std::string("mpv_initialize: ") + mpv_error_string(rc));
  mpv_request_log_messages(handle, options.logLevel.c_str());

  // libmpv reports an observed property once at the start and then at each change, so the flags
  // get their first values without a separate read.
  mpv_observe_property(handle, kObsTimePos, n::kTimePosition, MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle, kObsDuration, n::kDuration, MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle, kObsPause, n::kPause, MPV_FORMAT_FLAG);
  mpv_observe_property(handle, kObsPausedForCache, n::kPausedForCache, MPV_FORMAT_FLAG);
  mpv_observe_property(handle, kObsTrackList, n::kTrackList, MPV_FORMAT_NODE);
  mpv_observe_property(handle, kObsWidth, n::kVideoParamsWidth, MPV_FORMAT_INT64);
  mpv_observe_property(handle, kObsHeight, n::kVideoParamsHeight, MPV_FORMAT_INT64);
  mpv_observe_property(handle, kObsAudioParams, n::kAudioParams, MPV_FORMAT_NODE);
  mpv_observe_property(handle, kObsSubText, n::kSubText, MPV_FORMAT_STRING);
  // Comes last because the callback may fire from another thread as soon as it is set.
  mpv_set_wakeup_callback(handle, &MpvPlayer::onWakeup, this);
}

MpvPlayer::~MpvPlayer() {
  // No new wakeup arrives after this call, and Qt discards a queued drain() together with its
  // receiver. core_ is null when dispose() has already done this.
  if (core_) mpv_set_wakeup_callback(core_->handle(), nullptr, nullptr);
  failPendingReplies();
}

const MpvPropertyMap& MpvPlayer::renderingDefaults() {
  // Built on first use and kept. load() applies it at each open, so a change to one of these
  // properties does not carry over to the next item.
  static const MpvPropertyMap defaults = [] {
    MpvPropertyMap m;
    m[n::kTargetPrim] = "bt.709";
    m[n::kTargetTrc] = "srgb";
    m[n::kToneMapping] = "auto";
    m[n::kDither] = "ordered";
    m[n::kDitherDepth] = "auto";
    m[n::kHwdecSoftwareFallback] = "yes";
    return m;
  }();
  return defaults;
}

// ---- requests --------------------------------------------------------------

std::shared_ptr<MpvPlayer::Reply> MpvPlayer::sendRaw(const Request& request) {
  auto reply = std::make_shared<Reply>();
  // The reply is born finished, so awaiting it returns at once with `disposed` set.
  if (disposed_ || !core_) {
    reply->done = true;
    reply->disposed = true;
    reply->error = MPV_ERROR_UNINITIALIZED;
    return reply;
  }
  mpv_handle* h = core_->handle();
  // Ids only count up, so a late answer cannot be taken for that of another request.
  const uint64_t id = nextReplyId_++;
  int rc = 0;
  if (auto* c = std::get_if<Request::Command>(&request.body)) {
    std::vector<const char*> args;
    // The pointers borrow from the request. libmpv copies what it needs during the call, so the
    // request may go once sendRaw() returns.
    for (const auto& a : c->arguments) args.push_back(a.c_str());
    args.push_back(nullptr);
    rc = mpv_command_async(h, id, args.data());
  } else if (auto* s = std::get_if<Request::SetText>(&request.body)) {
    // For a string libmpv wants the address of the char pointer, not the pointer itself.
    const char* value = s->value.c_str();
    rc = mpv_set_property_async(h, id, s->name, MPV_FORMAT_STRING, &value);
  } else if (auto* l = std::get_if<Request::SetList>(&request.body)) {
    // A real string list: a value holding a comma stays one entry.
    std::vector<mpv_node> items(l->values.size());
    for (size_t i = 0; i < items.size(); ++i) {
      items[i].format = MPV_FORMAT_STRING;
      items[i].u.string = const_cast<char*>(l->values[i].c_str());
    }
    // The last field would hold keys, which an array has none of. An empty list is sent too and
    // clears the headers of the stream before.
    mpv_node_list list{static_cast<int>(items.size()), items.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    rc = mpv_set_property_async(h, id, l->name, MPV_FORMAT_NODE, &node);
  } else if (auto* g = std::get_if<Request::Get>(&request.body)) {
    rc = mpv_get_property_async(h, id, g->name, MPV_FORMAT_STRING);
  }
  // The request was not accepted and no event will answer it. Filed in pending_, it would leave
  // its waiter asleep.
  if (rc < 0) {
    reply->done = true;
    reply->error = rc;
    return reply;
  }
  // Filing it after the call is early enough, since drain() reads the answer on this same thread.
  pending_.emplace(id, reply);
  return reply;
}

MpvPlayer::ReplyAwaiter MpvPlayer::send(const Request& request) {
  return ReplyAwaiter(sendRaw(request));
}

// Awaits one request and turns a failure into MpvError, except when the player has been disposed.
// Callers hold the request in a named local until the await ends, because it is passed by
// reference.
QCoro::Task<void> MpvPlayer::_runCommand(const Request& request) {
  if (disposed_) co_return;
  ReplyAwaiter awaiter = send(request);
  const Reply reply = co_await awaiter;
  if (reply.error >= 0) co_return;
  if (reply.disposed) {
    if (disposed_) co_return;  // a command racing with shutdown
    throw MpvError(kDisposedMessage);
  }
  throw MpvError(mpv_error_string(reply.error));
}

void MpvPlayer::failPendingReplies() {
  // Emptying the member first lets a resumed coroutine touch pending_ without disturbing this
  // loop.
  auto pending = std::exchange(pending_, {});
  for (auto& [id, reply] : pending) {
    reply->done = true;
    reply->disposed = true;
    reply->error = MPV_ERROR_UNINITIALIZED;
    // resume() runs the waiter right here until it next suspends. Taking the handle out first
    // keeps it from being resumed twice.
    if (auto waiter = std::exchange(reply->waiter, {})) waiter.resume();
  }
}

// ---- operations ------------------------------------------------------------

QCoro::Task<void> MpvPlayer::open(std::string url, StreamHeaders headers,
                                  std::optional<Duration> start, bool play) {
  if (disposed_) co_return;
  // Tested before the serial moves, so a refused address does not cancel an open already under
  // way.
  if (!isNetworkStreamUrl(url)) {
    throw UnplayableStreamError(
        AppLocalizations::instance().playbackUnavailableCheckSource().toStdString());
  }
  // Each open or stop takes a new number. If open A holds 1 and open B takes 2 while A waits for
  // its check, A sees the difference and gives up without loading.
  const uint64_t serial = ++openSerial_;
  if (isHlsPlaylistAddress(url)) {
    // A client of the check's own: its connection to the provider ends
    // with it instead of idling beside the engine's.
    bool fits = true;
    QPointer<MpvPlayer> guard(this);
    {
      http::HttpClient client;
      auto checking = hlsPlaylistFitsBound(client, url, headers);
      fits = co_await std::move(checking);
    }
    // The guard is tested first: if the player was deleted during the wait, not even its members
    // may be read.
    if (!guard || disposed_ || serial != openSerial_) co_return;
    if (!fits) {
      // What played before stops: the error is this open's.
      Request stopping{Request::Command{{n::kStop}}};
      // Sent directly and not through stop(), which would raise openSerial_ and make this open
      // look outdated before it reports.
      co_await _runCommand(stopping);
      if (!guard || disposed_ || serial != openSerial_) co_return;
      emit errorOccurred("Playback failed: the stream's playlist is too large");
      co_return;
    }
  }
  co_await load(std::move(url), std::move(headers), start, play);
}

QCoro::Task<void> MpvPlayer::openLocalFile(std::string path, std::optional<Duration> start,
                                           bool play) {
  if (disposed_) co_return;
  // Cancels a playlist check still running in open(), which would otherwise load its stream over
  // this file.
  ++openSerial_;
  co_await load(std::move(path), StreamHeaders{}, start, play);
}

QCoro::Task<void> MpvPlayer::load(std::string url, StreamHeaders headers,
                                  std::optional<Duration> start, bool play) {
  co_await applyConfiguration(renderingDefaults());
  if (disposed_) co_return;

  std::vector<std::string> fields;
  // Headers, start and pause outlast a single file in the engine. Each is therefore written on
  // every load, even to its neutral value, and before loadfile makes use of it.
  for (const auto& [name, value] : headers.sanitized()) fields.push_back(name + ": " + value);
  Request headerList{Request::SetList{n::kHttpHeaderFields, std::move(fields)}};
  co_await _runCommand(headerList);
  // 90 seconds are sent as "90.000000". Without the reset to "none", the next item would begin at
  // the old position.
  Request startAt{Request::SetText{"start", start ? secondsText(*start) : "none"}};
  co_await _runCommand(startAt);
  // Set ahead of loading, so an item opened paused does not run until a later pause arrives.
  Request pauseFlag{Request::SetText{n::kPause, play ? "no" : "yes"}};
  co_await _runCommand(pauseFlag);
  Request load{Request::Command{{n::kLoadFile, url, n::kLoadReplace}}};
  // Success here means that the command was accepted. Whether the stream opens shows only in the
  // events that follow.
  co_await _runCommand(load);
}

QCoro::Task<void> MpvPlayer::play() {
  Request request{Request::SetText{n::kPause, "no"}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::pause() {
  Request request{Request::SetText{n::kPause, "yes"}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::stop() {
  // Also ends an open that is still checking its playlist and would otherwise start playing after
  // this stop.
  ++openSerial_;
  Request request{Request::Command{{n::kStop}}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::seek(Duration position) {
  Request request{Request::Command{{n::kSeek, secondsText(position), n::kSeekAbsolute}}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::setVolume(double volume) {
  // Noted before the engine answers, so it stays noted even if the engine refuses the value.
  if (!disposed_) noteVolume(volume);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", volume);
  Request request{Request::SetText{n::kVolume, text}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::setAudioTrack(UnifiedAudioTrack track) {
  // An id that is not in the last reported list is ignored without an error. The loop ends after
  // the await because drain() may have replaced the list in the meantime.
  for (const auto& t : tracks_.audio) {
    if (t.id != track.id) continue;
    Request request{Request::SetText{n::kAudioId, track.id}};
    co_await _runCommand(request);
    co_return;
  }
}

QCoro::Task<void> MpvPlayer::setSubtitleTrack(UnifiedSubtitleTrack track) {
  // These two are choices and not tracks, so the list does not hold them.
  bool known = track.id == "no" || track.id == "auto";
  for (const auto& t : tracks_.subtitle) known = known || t.id == track.id;
  if (!known) co_return;
  Request request{Request::SetText{n::kSubtitleId, track.id}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::loadExternalSubtitle(std::string pathOrUrl,
                                                  std::optional<std::string> language,
                                                  std::optional<std::string> title) {
  if (!pathOrUrl.starts_with("file://") && !pathOrUrl.starts_with("http"))
    pathOrUrl = "file://" + pathOrUrl;
  // libmpv reads these by position, title before language, so a missing title still has to fill
  // its place.
  Request request{Request::Command{
      {n::kSubAdd, pathOrUrl, n::kSubAddSelect, title.value_or(""), language.value_or("")}}};
  co_await _runCommand(request);
}

QCoro::Task<void> MpvPlayer::applyConfiguration(const MpvPropertyMap& properties) {
  if (disposed_ || !core_) co_return;
  // The map is used by reference across the waits and has to outlive the task; renderingDefaults()
  // does, being static.
  for (const auto& [name, value] : properties) {
    // Tested in each round because dispose() may run while the previous answer is awaited.
    if (disposed_) co_return;
    // A rejected property keeps its old value and never stops the batch.
    Request request{Request::SetText{name.c_str(), value}};
    ReplyAwaiter awaiter = send(request);
    co_await awaiter;
  }
}

// Reads a property as libmpv's text, whatever its own type. Unknown, unavailable and disposed all
// give none.
QCoro::Task<std::optional<std::string>> MpvPlayer::getProperty(const char* name) {
  if (disposed_ || !core_) co_return std::nullopt;
  Request request{Request::Get{name}};
  ReplyAwaiter awaiter = send(request);
  const Reply reply = co_await awaiter;
  if (reply.error < 0) co_return std::nullopt;
  co_return reply.value;
}

QCoro::Task<void> MpvPlayer::dispose() {
  if (disposed_) co_return;
  // Stop first, while commands are still accepted.
  {
    Request request{Request::Command{{n::kStop}}};
    ReplyAwaiter stopping = send(request);
    // Set after the stop is sent, since sendRaw() refuses once it is true, and before the wait, so
    // that no new request gets in and a second dispose() returns at once.
    disposed_ = true;
    co_await stopping;
  }
  if (!core_) co_return;
  mpv_set_wakeup_callback(core_->handle(), nullptr, nullptr);
  // drain() will not run for these any more, so their waiters would sleep on. With disposed_ set,
  // _runCommand() ends quietly for them.
  failPendingReplies();
  buffering_ = false;
  // Terminating libmpv waits for its threads: do it off the UI thread.
  auto release = [core = std::move(core_)]() mutable { core.reset(); };
  // The core has already moved into the closure, so drain() and sendRaw() find no engine while it
  // shuts down.
  co_await runInBackground(std::move(release));
}

// ---- events ----------------------------------------------------------------

void MpvPlayer::onWakeup(void* context) {
  auto* self = static_cast<MpvPlayer*>(context);
  // Only the call that turns the flag from false to true queues a drain(), so a burst of wakeups
  // costs one. libmpv forbids calling its API from inside this callback.
  if (self->drainPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      self, [self] { self->drain(); }, Qt::QueuedConnection);
}

void MpvPlayer::drain() {
  // Cleared before the queue is read: a wakeup during the loop then queues another drain() and no
  // event is left lying.
  drainPosted_ = false;
  if (!core_) return;
  std::vector<std::shared_ptr<Reply>> finished;
  // Code run from here may empty core_; this reference keeps the handle valid until the function
  // ends.
  const std::shared_ptr<MpvCore> core = core_;
  for (;;) {
    // A timeout of zero polls without blocking. The event's data is gone at the next call, so
    // handleEvent() has to copy what it keeps.
    mpv_event* event = mpv_wait_event(core->handle(), 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    handleEvent(*event, finished);
  }
  // The queue is empty now, so log lines that came behind a failed end have been collected.
  sendPendingFailure();
  // Waiters run only after all events are handled, so they see current flags. The loop uses locals
  // alone, since a waiter may dispose or delete the player.
  for (auto& reply : finished)
    if (auto waiter = std::exchange(reply->waiter, {})) waiter.resume();
}

void MpvPlayer::handleEvent(const mpv_event& event, std::vector<std::shared_ptr<Reply>>& finished) {
  switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
      auto it = pending_.find(event.reply_userdata);
      if (it == pending_.end()) return;
      auto reply = it->second;
      pending_.erase(it);
      reply->done = true;
      reply->error = event.error;
      if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY && event.error >= 0) {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        if (prop && prop->format == MPV_FORMAT_STRING && prop->data)
          reply->value = *static_cast<char**>(prop->data);
      }
      finished.push_back(std::move(reply));
      return;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
      handlePropertyChange(event);
      return;
    case MPV_EVENT_START_FILE:
      // A failure still waiting belongs to the file before and has to go out before its lines are
      // cleared.
      sendPendingFailure();
      loading_ = true;
      openMessages_.clear();
      framesFlowing_ = false;
      updatePlaying();
      // The member changes while the argument is evaluated, so a slot that reads it already finds
      // the new value.
      if (!buffering_) emit bufferingChanged(buffering_ = true);
      return;
    case MPV_EVENT_PLAYBACK_RESTART:
      loading_ = false;
      // This event follows a seek as well as a load. With loading over, the cache alone decides
      // whether buffering goes on.
      if (buffering_ != pausedForCache_) emit bufferingChanged(buffering_ = pausedForCache_);
      framesFlowing_ = true;
      updatePlaying();
      return;
    case MPV_EVENT_END_FILE: {
      loading_ = false;
      framesFlowing_ = false;
      updatePlaying();
      if (buffering_) emit bufferingChanged(buffering_ = false);
      const auto* end = static_cast<const mpv_event_end_file*>(event.data);
      if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
        // libmpv's own error carries no HTTP status: the open's warnings
        // and errors (the network layer's answer among them) go along,
        // once the lines still queued behind this event are read.
        sendPendingFailure();
        pendingFailure_ = std::string("Playback failed: ") + mpv_error_string(end->error);
        return;
      }
      // A normal end or a stop: the warnings gathered so far explain nothing any more.
      openMessages_.clear();
      return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
      const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
      if (!msg) return;
      NativeLogChannel::instance().publishEngineLine(msg->level, msg->prefix, msg->text);
      // libmpv's levels rise with detail, so this takes warnings and worse. Lines from steady
      // playback are left out, as neither flag is set then.
      if ((loading_ || pendingFailure_) && msg->log_level <= MPV_LOG_LEVEL_WARN &&
          openMessages_.size() < kMaxOpenMessages) {
        std::string line = redactLoggedUrls(std::string(msg->prefix) + ": " + msg->text);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        openMessages_.push_back(std::move(line));
      }
      return;
    }
    default:
      return;
  }
}

void MpvPlayer::sendPendingFailure() {
  if (!pendingFailure_) return;
  // Taken out before the signal, so a slot that leads back here does not send it twice.
  std::string text = *std::exchange(pendingFailure_, std::nullopt);
  // The result is one line: the failure first, then each collected message after a semicolon.
  for (const auto& line : openMessages_) text += "; " + line;
  openMessages_.clear();
  emit errorOccurred(text);
}

void MpvPlayer::updatePlaying() {
  // Both are needed: while a stream loads the engine is not paused, yet no frames flow and this
  // stays false.
  const bool playing = !enginePaused_ && framesFlowing_;
  if (playing != playing_) emit playingChanged(playing_ = playing);
}

void MpvPlayer::handlePropertyChange(const mpv_event& event) {
  const auto* prop = static_cast<const mpv_event_property*>(event.data);
  // Format none means that the property is unavailable at the moment. Position, duration and pause
  // then keep their last value, while width and height pass the absence on.
  const bool has = prop && prop->format != MPV_FORMAT_NONE && prop->data;
  switch (event.reply_userdata) {
    case kObsTimePos:
      if (has) emit positionChanged(fromSeconds(*static_cast<double*>(prop->data)));
      return;
    case kObsDuration:
      if (has) emit durationChanged(fromSeconds(*static_cast<double*>(prop->data)));
      return;
    case kObsPause:
      // libmpv stores a flag as an int, hence the cast.
      if (has) enginePaused_ = *static_cast<int*>(prop->data);
      updatePlaying();
      return;
    case kObsPausedForCache: {
      pausedForCache_ = has && *static_cast<int*>(prop->data);
      // Loading counts as well, so the cache flag turning false during an open does not end the
      // buffering state early.
      const bool buffering = pausedForCache_ || loading_;
      if (buffering != buffering_) emit bufferingChanged(buffering_ = buffering);
      return;
    }
    case kObsWidth:
      emit widthChanged(has ? std::optional<int>(*static_cast<int64_t*>(prop->data))
                            : std::nullopt);
      return;
    case kObsHeight:
      emit heightChanged(has ? std::optional<int>(*static_cast<int64_t*>(prop->data))
                             : std::nullopt);
      return;
    case kObsAudioParams: {
      UnifiedAudioParams params;
      if (has) {
        const auto& node = *static_cast<mpv_node*>(prop->data);
        if (auto count = mapInt(node, "channel-count")) {
          params.channelCount = static_cast<int>(*count);
          // The text is the bare number: 6 gives "6", which names no layout, so the media label is
          // chosen by channelCount.
          params.channels = std::to_string(*count);
        }
        if (auto rate = mapInt(node, "samplerate")) params.sampleRate = static_cast<int>(*rate);
      }
      emit audioParamsChanged(params);
      return;
    }
    case kObsTrackList: {
      UnifiedTracks tracks;
      UnifiedActiveTrack active;
      std::optional<std::string> activeSubtitleCodec;
      // Stands when no entry is marked as selected, so switching a track off is reported as well.
      active.audio.id = "no";
      active.subtitle.id = "no";
      if (has) {
        const auto& node = *static_cast<mpv_node*>(prop->data);
        if (node.format == MPV_FORMAT_NODE_ARRAY) {
          for (int i = 0; i < node.u.list->num; ++i) {
            const mpv_node& entry = node.u.list->values[i];
            const auto type = mapText(entry, "type");
            // Entries of other types, video among them, and those without a type are passed over.
            if (type == "audio") {
              tracks.audio.push_back(convertTrack<UnifiedAudioTrack>(entry));
              if (mapFlag(entry, "selected")) active.audio = tracks.audio.back();
            } else if (type == "sub") {
              tracks.subtitle.push_back(convertTrack<UnifiedSubtitleTrack>(entry));
              if (mapFlag(entry, "selected")) {
                active.subtitle = tracks.subtitle.back();
                activeSubtitleCodec = mapText(entry, "codec");
              }
            }
          }
        }
      }
      // Stored before the signals, so a slot that picks a track is checked against the new list.
      tracks_ = tracks;
      if (textSubtitleLayer_) {
        // libmpv draws picture subtitles only; text ones come through
        // subtitleTextChanged.
        const bool draws = isBitmapSubtitleCodec(activeSubtitleCodec);
        // The track list is reported often, so the property is written only when the answer
        // changes.
        if (libmpvDrawsSubtitles_ != draws) {
          libmpvDrawsSubtitles_ = draws;
          // Nobody awaits this reply; drain() simply drops it when the answer comes.
          sendRaw(Request{Request::SetText{n::kSubVisibility, draws ? "yes" : "no"}});
        }
      }
      emit tracksChanged(tracks);
      emit activeTrackChanged(active);
      return;
    }
    case kObsSubText: {
      std::string text;
      if (has) {
        if (const char* value = *static_cast<char**>(prop->data)) text = value;
      }
      // Empty text is sent too, which clears the line on show once a subtitle ends.
      emit subtitleTextChanged(text);
      return;
    }
    default:
      return;
  }
}

}  // namespace ombrix
