#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "models/catalogue_content_type.h"

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"

namespace ombrix {

enum class SyncPhase { credentials, download, parse, upsert, push, analyze, complete, error };
const char* toString(SyncPhase phase);
std::optional<SyncPhase> syncPhaseFromName(std::string_view name);

using CatalogueContentTypeSet = std::set<CatalogueContentType>;
bool isFullCatalogue(const CatalogueContentTypeSet& types);
CatalogueContentTypeSet allCatalogueContentTypes();

struct SyncExecutionContext {
  SyncExecutionMode mode = SyncExecutionMode::blocking;
  std::optional<std::string> sourceName;
  std::optional<DateTime> notBefore;
  // Awaited inside the publishing transaction, before the commit.
  std::function<QCoro::Task<void>()> beforePublish;
};

struct SyncProgressEvent {
  std::string sourceId;
  std::string profileId;
  SyncPhase phase = SyncPhase::credentials;
  std::optional<int64_t> processed;
  std::optional<int64_t> total;
  std::optional<std::string> message;
  Duration elapsed{0};
  std::optional<std::string> subLabel;
  std::optional<double> downloadFraction;

  std::string toString() const;
};

struct SyncResult {
  int64_t items = 0;
  Duration elapsed{0};
  int64_t inserted = 0;
  int64_t updated = 0;
  int64_t deleted = 0;

  static SyncResult empty() { return {}; }
  std::string toString() const;
};

// The end of a coordinated run: a result or the error the run threw.
class SyncOutcome {
 public:
  static SyncOutcome ok(SyncResult result);
  static SyncOutcome fail(std::exception_ptr error);
  const std::optional<SyncResult>& result() const { return result_; }
  std::exception_ptr error() const { return error_; }
  std::string toString() const;

 private:
  std::optional<SyncResult> result_;
  std::exception_ptr error_;
};

// At most one byte-count report per label every 250 ms, unless it advanced
// by 256 KiB since the last one.
class SyncProgressThrottle {
 public:
  static constexpr Millis minInterval{250};
  static constexpr int64_t byteStep = 262144;
  explicit SyncProgressThrottle(Clock& clock = Clock::system()) : clock_(clock) {}
  bool shouldEmit(const std::string& label, int64_t bytes);

 private:
  Clock& clock_;
  std::map<std::string, std::pair<std::chrono::steady_clock::time_point, int64_t>> last_;
};

// Per-phase durations, peak memory and network bytes of one run, printed as
// one "SYNC_METRIC {…}" line.
class SyncPhaseMetrics {
 public:
  SyncPhaseMetrics(std::string sourceId, std::string deviceProfile, Clock& clock = Clock::system(),
                   std::function<void(const std::string&)> print = {});
  void enter(const std::string& phase);
  void networkProgress(const std::string& label, int64_t bytes);
  void finish(int64_t rows, bool success);
  int64_t networkBytes() const { return networkBytes_; }

 private:
  void closeActive();
  void sampleRss();

  std::string sourceId_;
  std::string deviceProfile_;
  Clock& clock_;
  std::function<void(const std::string&)> print_;
  std::vector<std::string> order_;
  std::map<std::string, int64_t> startMicros_;
  std::map<std::string, int64_t> durationMs_;
  std::optional<std::string> active_;
  int64_t maxRss_ = 0;
  int64_t networkBytes_ = 0;
  std::map<std::string, int64_t> lastBytes_;
};

// "512B", "1.5KB/1024.0KB", "1.0MB/2.0MB".
std::string formatSyncBytes(int64_t received, int64_t total);

}  // namespace ombrix
