/*
 * Turns sync progress, results and measurements into text, and limits how often byte progress is
 * passed on. One table of phase names serves both directions, from enum to name and back. The
 * throttle remembers the time and bytes of the last accepted event per label. The metrics
 * collector is fed by enter as phases change and by networkProgress while data arrives; finish
 * then closes the open phase and prints the totals as one SYNC_METRIC line of JSON.
 */
#include "core/sync/sync_records.h"

#include <QDebug>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"

namespace ombrix {

namespace {
// The position is the numeric value of the SyncPhase, so both must keep the same order.
// syncPhaseFromName also relies on there being 8 names.
const char* kPhases[] = {"credentials", "download", "parse",    "upsert",
                         "push",        "analyze",  "complete", "error"};

int64_t wholeMillis(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Steps by 1024: 1023 gives "1023B", 1536 gives "1.5KB" and 1048576 gives "1.0MB".
std::string unit(int64_t n) {
  char text[64];
  if (n < 1024)
    std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(n));
  else if (n <= 1048575)
    std::snprintf(text, sizeof text, "%.1fKB", double(n) / 1024.0);
  else
    std::snprintf(text, sizeof text, "%.1fMB", double(n) / 1048576.0);
  return text;
}
}  // namespace

const char* toString(SyncPhase phase) { return kPhases[static_cast<int>(phase)]; }

std::optional<SyncPhase> syncPhaseFromName(std::string_view name) {
  for (int i = 0; i < 8; ++i)
    if (name == kPhases[i]) return static_cast<SyncPhase>(i);
  return std::nullopt;
}

bool isFullCatalogue(const CatalogueContentTypeSet& types) { return types.size() == 3; }

CatalogueContentTypeSet allCatalogueContentTypes() {
  return {CatalogueContentType::live, CatalogueContentType::movie, CatalogueContentType::series};
}

std::string SyncProgressEvent::toString() const {
  std::string text = "SyncProgressEvent(src=" + sourceId + ", phase=" + ombrix::toString(phase) +
                     ", elapsed=" + std::to_string(wholeMillis(elapsed)) + "ms";
  // A count without a total prints as "5/null"; a total without a count is left out.
  if (processed)
    text += ", " + std::to_string(*processed) + "/" + (total ? std::to_string(*total) : "null");
  if (message) text += ", " + *message;
  if (subLabel) text += ", sub=" + *subLabel;
  return text + ")";
}

std::string SyncResult::toString() const {
  return "SyncResult(items=" + std::to_string(items) +
         ", dur=" + std::to_string(wholeMillis(elapsed)) + "ms, +" + std::to_string(inserted) +
         " ~" + std::to_string(updated) + " -" + std::to_string(deleted) + ")";
}

SyncOutcome SyncOutcome::ok(SyncResult result) {
  SyncOutcome out;
  out.result_ = result;
  return out;
}

SyncOutcome SyncOutcome::fail(std::exception_ptr error) {
  SyncOutcome out;
  out.error_ = std::move(error);
  return out;
}

std::string SyncOutcome::toString() const {
  if (result_) return "SyncOutcome.ok(" + result_->toString() + ")";
  return "SyncOutcome.fail(" + (error_ ? describeException(error_) : std::string()) + ")";
}

bool SyncProgressThrottle::shouldEmit(const std::string& label, int64_t bytes) {
  if (bytes < 0) return true;
  const auto now = clock_.monotonic();
  auto it = last_.find(label);
  // An event is held back only if both the time and the byte growth since the last accepted one
  // are too small. last_ is not changed then, so small steps add up until one passes.
  if (it != last_.end() && now - it->second.first < minInterval &&
      bytes - it->second.second < byteStep)
    return false;
  last_[label] = {now, bytes};
  return true;
}

SyncPhaseMetrics::SyncPhaseMetrics(std::string sourceId, std::string deviceProfile, Clock& clock,
                                   std::function<void(const std::string&)> print)
    : sourceId_(std::move(sourceId)),
      deviceProfile_(std::move(deviceProfile)),
      clock_(clock),
      print_(std::move(print)) {
  if (!print_)
    print_ = [](const std::string& line) {
      qCDebug(lcSync).noquote() << QString::fromStdString(line);
    };
}

void SyncPhaseMetrics::enter(const std::string& phase) {
  if (active_ == phase) return;
  closeActive();
  // A phase entered again keeps its first place in the output.
  if (std::find(order_.begin(), order_.end(), phase) == order_.end()) order_.push_back(phase);
  active_ = phase;
  startMicros_[phase] = clock_.now().microsecondsSinceEpoch();
  sampleRss();
}

void SyncPhaseMetrics::closeActive() {
  if (!active_) return;
  durationMs_[*active_] = (clock_.now().microsecondsSinceEpoch() - startMicros_[*active_]) / 1000;
  active_.reset();
}

// The second number in /proc/self/statm is the resident size in pages. If it cannot be read, the
// maximum stays as it was.
void SyncPhaseMetrics::sampleRss() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (statm >> pages >> resident) {
    const int64_t bytes = int64_t(resident) * sysconf(_SC_PAGESIZE);
    if (bytes > maxRss_) maxRss_ = bytes;
  }
}

void SyncPhaseMetrics::networkProgress(const std::string& label, int64_t bytes) {
  if (bytes < 0) return;
  const int64_t previous = lastBytes_.count(label) ? lastBytes_[label] : 0;
  // The caller passes the running total of a label, so only the growth is added. A smaller value
  // counts as a fresh start: 100, 250, 40 add 100, 150 and 40, together 290.
  networkBytes_ += bytes < previous ? bytes : bytes - previous;
  lastBytes_[label] = bytes;
}

void SyncPhaseMetrics::finish(int64_t rows, bool success) {
  // Closing the active phase first gives it a duration; without that the last phase could be
  // missing from phase_ms.
  closeActive();
  sampleRss();
  nlohmann::ordered_json phases = nlohmann::ordered_json::object();
  for (const auto& name : order_)
    if (durationMs_.count(name)) phases[name] = durationMs_[name];
  nlohmann::ordered_json line = {
      {"source_id", sourceId_}, {"device_profile", deviceProfile_}, {"success", success},
      {"rows", rows},           {"network_bytes", networkBytes_},   {"max_rss_bytes", maxRss_},
      {"phase_ms", phases}};
  print_("SYNC_METRIC " + line.dump());
}

std::string formatSyncBytes(int64_t received, int64_t total) {
  // With no usable total only the received part is shown.
  if (total < 1) return unit(received);
  return unit(received) + "/" + unit(total);
}

}  // namespace ombrix
