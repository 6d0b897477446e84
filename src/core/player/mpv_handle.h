#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct mpv_handle;

namespace ombrix {

// A libmpv call that failed; the text holds mpv's own error string.
class MpvError : public std::runtime_error {
 public:
  explicit MpvError(const std::string& message) : std::runtime_error(message) {}
};

// The libmpv events the application reacts to; the rest are `other`.
enum class MpvEventKind {
  none,
  fileLoaded,
  playbackRestart,
  endFile,
  shutdown,
  propertyChange,
  other
};

// Owns one libmpv instance (create → options → initialize … terminate).
// Not thread-safe: one owner thread calls everything, including waitEvent.
// Every failing call throws MpvError.
class MpvHandle {
 public:
  MpvHandle();
  ~MpvHandle();
  MpvHandle(const MpvHandle&) = delete;
  MpvHandle& operator=(const MpvHandle&) = delete;

  // Before initialize().
  void setOption(const char* name, const std::string& value);
  void initialize();

  // Runs a command given as an argument vector ("loadfile", url).
  void command(const std::vector<std::string>& arguments);
  // A numeric property, none while it is unavailable ("time-pos" before playback).
  std::optional<double> doubleProperty(const char* name) const;
  void setProperty(const char* name, const std::string& value);

  // Waits up to `timeout` for the next event.
  MpvEventKind waitEvent(std::chrono::milliseconds timeout);

 private:
  mpv_handle* handle_ = nullptr;
};

}  // namespace ombrix
