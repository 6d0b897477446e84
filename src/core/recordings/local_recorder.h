#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/recordings/in_memory_recorder.h"

class QProcess;

namespace ombrix {

class SecureStorage;

struct LocalRecorderOptions {
  // The folder of the jobs file "recordings.json" (and of the videos when
  // `videoDirectory` is empty, under "recordings/").
  std::filesystem::path dataDirectory;
  // Where the videos are written (the user's videos or data folder).
  std::filesystem::path videoDirectory;
  Clock* clock = nullptr;  // Clock::system() when null
  QString ffmpeg;          // the program's path
  Millis restartDelay{5000};
  Millis sizePollInterval{1000};
  // Where the jobs' stream addresses are kept: an Xtream address carries the
  // panel's account in its path, so it never reaches the jobs file. Without
  // a store the addresses live only while Ombrix runs.
  std::shared_ptr<SecureStorage> secrets;
};

// A recorder on this desktop that captures while Ombrix runs: the in-memory
// recorder's store and rules, kept in a JSON file (mode 0600, written
// atomically; tokens and account addresses are never written), and one
// ffmpeg process per running capture (an argument vector, never a shell).
//
// - A job starts at its "startMs" on the clock ("waiting", then "recording"
//   once bytes arrive, "bytes" from the file's size); a start already passed
//   when the recorder opens makes the job "missed".
// - An early exit records a "connection_lost" gap and starts again after the
//   restart delay until "endMs"; the end gives "completed", or "incomplete"
//   after gaps or a late start; no bytes give "missed" ("no_data").
// - Ending a running job stops its capture ("stopped", the part kept);
//   ending a finished video removes its file ("deleted").
//
// Thread affinity: the UI thread.
class LocalRecorder final : public QObject, public RecorderChannel {
  Q_OBJECT

 public:
  explicit LocalRecorder(LocalRecorderOptions options, QObject* parent = nullptr);
  ~LocalRecorder() override;

  // The ffmpeg program on the PATH; empty when there is none.
  static QString findFfmpeg();
  // A file name from a programme title: no separators or control
  // characters, at most 80 bytes, never empty or a dot name.
  static std::string safeFileName(std::string_view title);

  QCoro::Task<std::optional<nlohmann::ordered_json>> invoke(
      std::string operation, nlohmann::ordered_json arguments) override;
  bool canCapture() const override { return true; }

  std::filesystem::path recordingsDirectory() const;
  std::filesystem::path jobsFile() const;
  const InMemoryRecorder& store() const { return store_; }
  bool capturing(const std::string& id) const { return captures_.contains(id); }

 private:
  struct Capture;
  void load();
  void persist();
  // Keeps the stream address of a job that may still capture in the secure
  // store, and forgets it once the job is done.
  void keepStream(const nlohmann::ordered_json& job);
  QCoro::Task<void> restoreStream(std::string id);
  void plan();
  void begin(const std::string& id);
  void launch(const std::string& id);
  void exited(const std::string& id);
  void pollSize(const std::string& id);
  // Stops the process, keeps what it wrote; the job's status is the caller's.
  void stopCapture(const std::string& id);
  void finish(const std::string& id);
  void update(const std::string& id, const nlohmann::ordered_json& changes);
  Clock& clock() const;
  std::function<void()> later(std::function<void()> work);
  int64_t nowMs() const;

  LocalRecorderOptions options_;
  InMemoryRecorder store_;
  std::map<std::string, std::unique_ptr<Capture>> captures_;
  std::map<std::string, std::unique_ptr<ClockTimer>> starts_;
  // The stream addresses handed to the secure store, by job id.
  std::map<std::string, std::string> keptStreams_;
};

}  // namespace ombrix
