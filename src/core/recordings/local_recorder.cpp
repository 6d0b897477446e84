/*
 * Runs scheduled captures by pairing an in-memory job store with clock timers and one ffmpeg
 * process per running job. invoke() passes requests to the store, then re-arms the start timers
 * and rewrites the jobs file if the operation changed the store. A start timer leads to begin()
 * and launch(), a process exit back to launch() after a delay, and the end timer to finish(),
 * which settles the status. Job state lives in the store, while captures_ holds the running
 * processes and their timers.
 */
#include "core/recordings/local_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include <QDebug>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/recordings/recorder_operations.h"
#include "core/recordings/recording_records.h"
#include "runtime/platform/secure_storage.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;

// Keys that carry secrets and never reach the file.
constexpr const char* kUnstoredKeys[] = {"recordingAccessToken", "recordingRefreshToken",
                                         "accountInfoUrl"};

// A job's stream address in the secure store.
std::string streamKey(const std::string& id) { return "recording-stream:" + id; }

// Whether a job may still capture, and so needs its stream address.
bool awaitsCapture(const std::string& status) {
  return status == "waiting" || status == "recording" || recording::reservesSlot(status);
}

// Runs detached, so the parameters are taken by value and outlive the caller. Nobody awaits the
// result, so a failure ends here in a warning that names neither the key nor the address.
QCoro::Task<void> storeStream(std::shared_ptr<SecureStorage> secrets, std::string key,
                              std::string address) {
  try {
    auto writing = secrets->write(std::move(key), std::move(address));
    co_await std::move(writing);
  } catch (const std::exception&) {
    qCWarning(lcRecordings, "[recordings] local recorder: keeping a stream address failed");
  }
}

QCoro::Task<void> forgetStream(std::shared_ptr<SecureStorage> secrets, std::string key) {
  try {
    auto deleting = secrets->deleteKey(std::move(key));
    co_await std::move(deleting);
  } catch (const std::exception&) {
    qCWarning(lcRecordings, "[recordings] local recorder: forgetting a stream address failed");
  }
}

std::string storedText(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Falls back to 0, so a job without an "endMs" counts as already over in plan() and begin().
int64_t storedNumber(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<int64_t>() : 0;
}

// A missing or unreadable file counts as 0 bytes, so callers can add sizes and treat 0 as no data.
uint64_t fileSize(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

// Appends `part` to `into` and removes it.
void appendCapturePart(const std::filesystem::path& part, const std::filesystem::path& into) {
  // An empty or missing part leaves `into` unopened, so a failed attempt creates no empty video.
  if (fileSize(part) > 0) {
    std::ifstream in(part, std::ios::binary);
    std::ofstream out(into, std::ios::binary | std::ios::app);
    out << in.rdbuf();
  }
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
}

bool changesStore(const std::string& operation) {
  namespace op = recorder;
  return operation == op::kSaveJob || operation == op::kSaveRule || operation == op::kEndJob ||
         operation == op::kWithdrawJob || operation == op::kDeleteRule ||
         operation == op::kSuspend || operation == op::kUpdateSettings ||
         operation == op::kRetryBlocked;
}

}  // namespace

// A timer's work, run once its callback returned (the work may end the timer).
std::function<void()> LocalRecorder::later(std::function<void()> work) {
  // begin(), launch() and finish() drop the timer that called them, and with it the callback
  // holding their `id`. The copy of `work` queued here survives that, and with `this` as context
  // it isn't run once the recorder is destroyed.
  return [this, work = std::move(work)] { QTimer::singleShot(0, this, work); };
}

// Lives from begin() to stopCapture(). `path` is the joined video, `part` what the current process
// writes. `process` is null before the first launch and between an exit and the relaunch;
// `restart` is set while another launch is pending.
struct LocalRecorder::Capture {
  std::filesystem::path path;
  std::filesystem::path part;
  std::unique_ptr<QProcess> process;
  std::unique_ptr<ClockTimer> end;
  std::unique_ptr<ClockTimer> poll;
  std::unique_ptr<ClockTimer> restart;
  bool stopping = false;
};

LocalRecorder::LocalRecorder(LocalRecorderOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  // Nothing to grant on this desktop.
  store_.setGrants(true, true);
  (void)store_.invoke(recorder::kRequestPermissions, nullptr);
  (void)store_.invoke(recorder::kRequestExactAlarms, nullptr);
  // load() first settles jobs whose time has passed, so plan() arms only what is left, and
  // persist() saves those outcomes.
  load();
  plan();
  persist();
}

LocalRecorder::~LocalRecorder() {
  // Signals are cut before terminating, so exited() can't run on a recorder being destroyed. The
  // store isn't saved here: a job last saved as "recording" is settled by the next load() from its
  // file's size.
  for (auto& [id, capture] : captures_) {
    capture->stopping = true;
    if (capture->process) {
      capture->process->disconnect();
      capture->process->terminate();
      if (!capture->process->waitForFinished(2000)) capture->process->kill();
    }
    appendCapturePart(capture->part, capture->path);
  }
}

QString LocalRecorder::findFfmpeg() {
  return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

std::string LocalRecorder::safeFileName(std::string_view title) {
  std::string name;
  // Works on bytes, so UTF-8 text above 0x7f passes unchanged. "../News" becomes ".._News" here
  // and "_News" after the trim.
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':') {
      name += '_';
    } else {
      name += c;
    }
  }
  // Trimmed of dots and spaces at both ends (no "..", no hidden file).
  const size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  // With 79 ASCII bytes followed by "é", the cut leaves only the lead byte 0xC3 at position 80. It
  // is no continuation byte, so the loop keeps it and the last check drops it: 79 bytes remain.
  if (name.size() > 80) {
    name.resize(80);
    // Never a cut UTF-8 sequence at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
      name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return name.empty() ? std::string("recording") : name;
}

std::filesystem::path LocalRecorder::recordingsDirectory() const {
  if (!options_.videoDirectory.empty()) return options_.videoDirectory;
  return options_.dataDirectory / "recordings";
}

std::filesystem::path LocalRecorder::jobsFile() const {
  return options_.dataDirectory / "recordings.json";
}

Clock& LocalRecorder::clock() const { return options_.clock ? *options_.clock : Clock::system(); }

int64_t LocalRecorder::nowMs() const { return recording::wholeMillis(clock().now()); }

QCoro::Task<std::optional<Json>> LocalRecorder::invoke(std::string operation, Json arguments) {
  if (operation == recorder::kEndJob && arguments.is_object()) {
    // Done before the store handles the operation, while the job still has its old status:
    // stopCapture() writes the final size into a job still seen as running, and a finished file is
    // removed only if not already marked deleted.
    const std::string id = storedText(arguments, "id");
    if (const auto job = store_.job(id)) {
      const std::string status = storedText(*job, "status");
      if (captures_.contains(id)) {
        stopCapture(id);
      } else if ((status == "completed" || status == "incomplete" || status == "stopped" ||
                  status == "missed") &&
                 !storedText(*job, "path").empty() && !job->value("deleted", false)) {
        std::error_code ignored;
        std::filesystem::remove(storedText(*job, "path"), ignored);
      }
    }
  }
  auto handling = store_.invoke(operation, std::move(arguments));
  std::optional<Json> answer = co_await std::move(handling);
  // A refusal by the store leaves through the co_await above, so a failed operation neither
  // re-plans nor saves.
  if (changesStore(operation)) {
    plan();
    persist();
  }
  co_return answer;
}

void LocalRecorder::load() {
  std::ifstream in(jobsFile());
  if (!in) return;
  // With exceptions off, broken JSON yields a discarded value, which isn't an object and so takes
  // the warning path.
  const Json stored = Json::parse(in, nullptr, false);
  if (!stored.is_object()) {
    qCWarning(lcRecordings, "[recordings] local recorder: unreadable jobs file skipped");
    return;
  }
  const int64_t now = nowMs();
  if (const auto jobs = stored.find("jobs"); jobs != stored.end() && jobs->is_array()) {
    for (Json job : *jobs) {
      if (!job.is_object()) continue;
      const std::string status = storedText(job, "status");
      if (status == "recording" || status == "waiting") {
        // Ombrix ended during the capture: what was written is kept.
        const std::string path = storedText(job, "path");
        appendCapturePart(path + ".part", path);
        const uint64_t bytes = path.empty() ? 0 : fileSize(path);
        job["bytes"] = bytes;
        job["status"] = bytes > 0 ? "incomplete" : "missed";
        job["reason"] = bytes > 0 ? "connection_lost" : "no_data";
      } else if (recording::reservesSlot(status) && storedNumber(job, "startMs") < now) {
        // Applies even if the end is still ahead: a job from 20:00 to 21:00 is missed when the
        // recorder opens at 20:10.
        job["status"] = "missed";
        job["reason"] = "late_start";
      }
      const std::string id = storedText(job, "id");
      const bool pending = awaitsCapture(storedText(job, "status"));
      store_.putJob(std::move(job));
      if (pending && options_.secrets) detach(restoreStream(id), "recording-stream");
    }
  }
  if (const auto rules = stored.find("rules"); rules != stored.end() && rules->is_array()) {
    for (const Json& rule : *rules) {
      if (rule.is_object()) store_.putRule(rule);
    }
  }
  if (const auto settings = stored.find("settings"); settings != stored.end()) {
    (void)store_.invoke(recorder::kUpdateSettings, *settings);
  }
}

QCoro::Task<void> LocalRecorder::restoreStream(std::string id) {
  // The recorder may be destroyed during the read, so `self` is tested before a member is used
  // again, and the local `secrets` keeps the secure store alive meanwhile.
  const QPointer<LocalRecorder> self(this);
  const std::shared_ptr<SecureStorage> secrets = options_.secrets;
  std::optional<std::string> address;
  try {
    auto reading = secrets->read(streamKey(id));
    address = co_await std::move(reading);
  } catch (const std::exception&) {
    qCWarning(lcRecordings, "[recordings] local recorder: reading a stream address failed");
  }
  if (!self || !address || address->empty()) co_return;
  const auto job = store_.job(id);
  // A job saved again during the read may already have an address, and that newer one wins.
  if (!job || !storedText(*job, "streamUrl").empty()) co_return;
  keptStreams_[id] = *address;
  update(id, {{"streamUrl", *address}});
}

// keptStreams_ remembers what was handed over, so running this on every save writes an unchanged
// address just once.
void LocalRecorder::keepStream(const Json& job) {
  const std::string id = storedText(job, "id");
  const std::string address = storedText(job, "streamUrl");
  const auto kept = keptStreams_.find(id);
  if (!awaitsCapture(storedText(job, "status"))) {
    if (kept == keptStreams_.end()) return;
    keptStreams_.erase(kept);
    if (options_.secrets) detach(forgetStream(options_.secrets, streamKey(id)), "recording-stream");
    return;
  }
  // An empty address may mean that the read from the secure store is still pending, so the stored
  // one is left alone.
  if (address.empty() || (kept != keptStreams_.end() && kept->second == address)) return;
  keptStreams_[id] = address;
  if (options_.secrets) {
    detach(storeStream(options_.secrets, streamKey(id), address), "recording-stream");
  }
}

void LocalRecorder::persist() {
  Json jobs = Json::array();
  // The loop works on copies: the keys are erased from the copy, and the store's own job keeps the
  // "streamUrl" that launch() needs.
  for (Json job : store_.jobMaps()) {
    keepStream(job);
    for (const char* key : kUnstoredKeys) job.erase(key);
    job.erase("streamUrl");
    jobs.push_back(std::move(job));
  }
  const Json stored = {
      {"jobs", jobs}, {"rules", store_.ruleMaps()}, {"settings", store_.settings()}};
  std::error_code error;
  std::filesystem::create_directories(options_.dataDirectory, error);
  const std::filesystem::path target = jobsFile();
  const std::filesystem::path temporary = target.string() + ".tmp";
  const std::string text = stored.dump();
  // The mode given here applies only when the file is created; the fchmod below also covers a
  // temporary file left from an earlier run.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0;
  if (written) {
    ::fchmod(fd, 0600);
    size_t offset = 0;
    while (written && offset < text.size()) {
      const ssize_t n = ::write(fd, text.data() + offset, text.size() - offset);
      written = n > 0;
      if (written) offset += static_cast<size_t>(n);
    }
    // Synced before the rename, so the jobs file's name doesn't come to point at content still
    // unwritten.
    written = written && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write.
    written = ::close(fd) == 0 && written;
  }
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    qCWarning(lcRecordings, "[recordings] local recorder: saving the jobs failed");
  }
}

void LocalRecorder::plan() {
  const int64_t now = nowMs();
  std::map<std::string, std::unique_ptr<ClockTimer>> next;
  for (const Json& job : store_.jobMaps()) {
    const std::string id = storedText(job, "id");
    if (storedText(job, "status") != "scheduled" || captures_.contains(id)) continue;
    if (storedNumber(job, "endMs") <= now) continue;
    // A start already passed gives 0: with start 1000 and now 4000 the job begins at once.
    const int64_t wait = std::max<int64_t>(0, storedNumber(job, "startMs") - now);
    // Re-armed every time: the job's start may have moved.
    next[id] = clock().schedule(Millis(wait), later([this, id] { begin(id); }));
  }
  starts_ = std::move(next);
}

void LocalRecorder::begin(const std::string& id) {
  starts_.erase(id);
  const auto job = store_.job(id);
  // A queued begin() can arrive after the job was ended or already begun, so its state is checked
  // again.
  if (!job || storedText(*job, "status") != "scheduled" || captures_.contains(id)) return;
  const int64_t now = nowMs();
  const int64_t endMs = storedNumber(*job, "endMs");
  if (endMs <= now) return;
  std::error_code error;
  std::filesystem::create_directories(recordingsDirectory(), error);
  auto capture = std::make_unique<Capture>();
  capture->path = recordingsDirectory() / (safeFileName(storedText(*job, "title")) + "-" +
                                           safeFileName(id).substr(0, 8) + ".ts");
  // ffmpeg overwrites its output on each launch (-y), so it gets a separate part that is appended
  // to the video afterwards.
  capture->part = capture->path.string() + ".part";
  Json changes = {{"status", "waiting"}, {"path", capture->path.string()}, {"bytes", 0}};
  // More than a few seconds late: the start is missing from the video.
  const int64_t startMs = storedNumber(*job, "startMs");
  // A start at 100000 begun at 112000 records the gap 100000 to 112000; begun at 103000 it records
  // none.
  if (now - startMs > 5000) {
    Json gaps = job->value("interruptions", Json::array());
    gaps.push_back({{"startMs", startMs}, {"endMs", now}, {"reason", "late_start"}});
    changes["interruptions"] = gaps;
  }
  // finish() destroys the capture that owns this timer, hence later(); pollSize() leaves the
  // capture in place and is called directly.
  capture->end = clock().schedule(Millis(endMs - now), later([this, id] { finish(id); }));
  capture->poll = clock().schedule(
      options_.sizePollInterval, [this, id] { pollSize(id); }, true);
  captures_[id] = std::move(capture);
  update(id, changes);
  launch(id);
}

void LocalRecorder::launch(const std::string& id) {
  const auto it = captures_.find(id);
  const auto job = store_.job(id);
  if (it == captures_.end() || !job) return;
  Capture& capture = *it->second;
  // Cleared so that exited() handles the next exit; while it is set, an exit counts as already
  // reported.
  capture.restart.reset();
  const std::string address = storedText(*job, "streamUrl");
  if (address.empty()) {
    // The address is still being read from the secure store (or is gone):
    // asked again after the restart delay; with nothing captured the job
    // ends "missed".
    capture.restart = clock().schedule(options_.restartDelay, later([this, id] { launch(id); }));
    return;
  }
  // "-c copy" passes packets on without re-encoding, and MPEG-TS output can be joined by plain
  // appending, which appendCapturePart() relies on.
  auto process = std::make_unique<QProcess>();
  process->setProgram(options_.ffmpeg);
  // Packets reach the file as they arrive, so the job turns "recording" with
  // the first bytes and an abrupt end loses nothing already received.
  process->setArguments({QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                         QStringLiteral("error"), QStringLiteral("-rw_timeout"),
                         QStringLiteral("15000000"), QStringLiteral("-i"),
                         QString::fromStdString(address), QStringLiteral("-c"),
                         QStringLiteral("copy"), QStringLiteral("-flush_packets"),
                         QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("mpegts"),
                         QStringLiteral("-y"), QString::fromStdString(capture.part.string())});
  // ffmpeg's own messages may quote the address: they are not kept.
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process.get(), &QProcess::finished, this, [this, id] { exited(id); });
  // A program that can't be started emits no finished signal, so that case is passed on here; a
  // crash does emit it and is handled there.
  connect(process.get(), &QProcess::errorOccurred, this, [this, id](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) exited(id);
  });
  // Owned by the capture before start(), because a start failure may be signalled from within it
  // and exited() then releases this pointer.
  capture.process = std::move(process);
  capture.process->start();
}

void LocalRecorder::pollSize(const std::string& id) {
  const auto it = captures_.find(id);
  if (it == captures_.end()) return;
  // The video holds earlier runs and the part the current one: 5000 joined bytes and 1000 new ones
  // give 6000.
  const uint64_t bytes = fileSize(it->second->path) + fileSize(it->second->part);
  const auto job = store_.job(id);
  if (!job) return;
  Json changes = {{"bytes", bytes}};
  const bool started = bytes > 0 && storedText(*job, "status") == "waiting";
  if (started) changes["status"] = "recording";
  update(id, changes);
  if (started) persist();
}

void LocalRecorder::exited(const std::string& id) {
  const auto it = captures_.find(id);
  if (it == captures_.end() || it->second->stopping) return;
  Capture& capture = *it->second;
  if (capture.restart) return;  // already reported (start failure, then exit)
  // The process may be emitting the signal that led here, so it is deleted later from the event
  // loop.
  capture.process.release()->deleteLater();
  appendCapturePart(capture.part, capture.path);
  const auto job = store_.job(id);
  if (!job) return;
  const int64_t now = nowMs();
  Json gaps = job->value("interruptions", Json::array());
  // The gap stays open to the job's end until a restart closes it: an exit at 600000 in a job
  // ending at 3600000 gives 600000 to 3600000, and a restart at 605000 cuts it to 605000.
  gaps.push_back(
      {{"startMs", now}, {"endMs", storedNumber(*job, "endMs")}, {"reason", "connection_lost"}});
  update(id, {{"interruptions", gaps}, {"bytes", fileSize(capture.path)}});
  persist();
  capture.restart = clock().schedule(
      options_.restartDelay, later([this, id] {
        // Looked up again, since the job may have been ended or moved during the delay. At or past
        // its end nothing restarts, and finish() settles it.
        const auto again = store_.job(id);
        const auto found = captures_.find(id);
        if (!again || found == captures_.end() || nowMs() >= storedNumber(*again, "endMs")) return;
        // The gap ends as the capture starts again.
        Json gaps = again->value("interruptions", Json::array());
        if (!gaps.empty()) gaps.back()["endMs"] = nowMs();
        update(id, {{"interruptions", gaps}});
        launch(id);
      }));
}

void LocalRecorder::stopCapture(const std::string& id) {
  const auto it = captures_.find(id);
  if (it == captures_.end()) return;
  std::unique_ptr<Capture> capture = std::move(it->second);
  // Removed from the map first, so queued calls for this id find no capture; its timers go when
  // `capture` leaves scope.
  captures_.erase(it);
  capture->stopping = true;
  if (capture->process) {
    capture->process->disconnect(this);
    capture->process->terminate();
    if (!capture->process->waitForFinished(3000)) {
      capture->process->kill();
      capture->process->waitForFinished(1000);
    }
  }
  // Joined after the wait for the process, so its last packets count in the size stored below.
  appendCapturePart(capture->part, capture->path);
  // A gap still open ends where the capture stopped.
  if (const auto job = store_.job(id)) {
    Json gaps = job->value("interruptions", Json::array());
    const int64_t now = nowMs();
    for (auto& gap : gaps) {
      // With an end of 3600000 and a stop at 1200000, an open gap is cut to 1200000; gaps closed
      // earlier are unchanged.
      if (storedNumber(gap, "endMs") > now) gap["endMs"] = now;
    }
    update(id, {{"bytes", fileSize(capture->path)}, {"interruptions", gaps}});
  }
}

void LocalRecorder::finish(const std::string& id) {
  stopCapture(id);
  const auto job = store_.job(id);
  if (!job) return;
  const uint64_t bytes = storedNumber(*job, "bytes");
  const Json gaps = job->value("interruptions", Json::array());
  bool late = false;
  for (const auto& gap : gaps) late = late || storedText(gap, "reason") == "late_start";
  // No bytes outranks gaps, and a late start outranks a lost connection: a video with both kinds
  // of gap ends "incomplete" with "late_start".
  if (bytes == 0) {
    update(id, {{"status", "missed"}, {"reason", "no_data"}});
  } else if (!gaps.empty()) {
    update(id, {{"status", "incomplete"}, {"reason", late ? "late_start" : "connection_lost"}});
  } else {
    update(id, {{"status", "completed"}, {"reason", ""}});
  }
  persist();
}

// Replaces the given top-level keys and keeps the others, so "interruptions" is passed as a whole
// array. Changes memory only: callers that need it on disk call persist(). A job no longer in the
// store is skipped.
void LocalRecorder::update(const std::string& id, const Json& changes) {
  auto job = store_.job(id);
  if (!job) return;
  for (const auto& [key, value] : changes.items()) (*job)[key] = value;
  store_.putJob(std::move(*job));
}

}  // namespace ombrix
