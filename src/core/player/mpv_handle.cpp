/*
 * Wraps one libmpv client with blocking calls: the constructor creates it, options go in before
 * initialize(), and the destructor ends it. Negative status codes become MpvError through one
 * helper, except when a property is read, where failure means no value. Events are pulled one at a
 * time and reduced to their kind.
 */
#include "core/player/mpv_handle.h"

#include <clocale>

#include <mpv/client.h>

namespace ombrix {

namespace {

void check(int status, const char* what) {
  if (status < 0) throw MpvError(std::string(what) + ": " + mpv_error_string(status));
}

}  // namespace

MpvHandle::MpvHandle() {
  // libmpv refuses to start unless numbers are formatted the C way.
  std::setlocale(LC_NUMERIC, "C");
  handle_ = mpv_create();
  if (!handle_) throw MpvError("mpv_create failed");
}

// Blocks until the engine has quit.
MpvHandle::~MpvHandle() {
  if (handle_) mpv_terminate_destroy(handle_);
}

void MpvHandle::setOption(const char* name, const std::string& value) {
  check(mpv_set_option_string(handle_, name, value.c_str()), name);
}

void MpvHandle::initialize() { check(mpv_initialize(handle_), "mpv_initialize"); }

void MpvHandle::command(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& a : arguments) argv.push_back(a.c_str());
  // mpv_command finds the end of the arguments by this null pointer. The other pointers borrow
  // from `arguments`, which outlives the call.
  argv.push_back(nullptr);
  check(mpv_command(handle_, argv.data()), arguments.empty() ? "command" : arguments[0].c_str());
}

std::optional<double> MpvHandle::doubleProperty(const char* name) const {
  double value = 0;
  if (mpv_get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

void MpvHandle::setProperty(const char* name, const std::string& value) {
  check(mpv_set_property_string(handle_, name, value.c_str()), name);
}

MpvEventKind MpvHandle::waitEvent(std::chrono::milliseconds timeout) {
  // libmpv takes seconds: 250 ms becomes 0.25. The event belongs to libmpv and lasts only until
  // the next wait, so its pointer must not be kept.
  const mpv_event* event = mpv_wait_event(handle_, static_cast<double>(timeout.count()) / 1000.0);
  switch (event->event_id) {
    case MPV_EVENT_NONE:
      return MpvEventKind::none;
    case MPV_EVENT_FILE_LOADED:
      return MpvEventKind::fileLoaded;
    case MPV_EVENT_PLAYBACK_RESTART:
      return MpvEventKind::playbackRestart;
    case MPV_EVENT_END_FILE:
      return MpvEventKind::endFile;
    case MPV_EVENT_SHUTDOWN:
      return MpvEventKind::shutdown;
    case MPV_EVENT_PROPERTY_CHANGE:
      return MpvEventKind::propertyChange;
    default:
      return MpvEventKind::other;
  }
}

}  // namespace ombrix
