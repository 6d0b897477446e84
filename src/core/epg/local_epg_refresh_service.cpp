/*
 * Refreshes the stored guide of one source: decide whether it is due, find the address, download
 * and unpack, publish what is on air, then import the full window. `refreshWithOutcome` is the
 * entry; it lets callers for one source share a result and queues a follow-up when a forced call
 * meets a running one. `_runRefresh` walks the steps in order with a `Currency` noted at the start
 * and checked between them, so a stop, an edit or a newer forced call ends a run at its next
 * check. Stored preferences remember the last refresh, the last attempt and a pending replacement.
 */
#include "core/epg/local_epg_refresh_service.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "base/text/ascii_text.h"
#include "core/epg/xmltv_parser.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_refresh_writer.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/stores/m3u_epg_discovery.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/async_gate.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

namespace {

constexpr int64_t kHourMs = 3'600'000;
// Used by both `importGuide` and `purgeNow`. If the two windows drifted apart, a purge could
// delete rows that an import had just stored.
constexpr int64_t kBackSeconds = 1'209'600;  // 14 days
constexpr int64_t kAheadSeconds = 604'800;   // 7 days

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: `a&é` gives
// `a%26%C3%A9`.
std::string encodeUriComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::strchr("-_.!~*'()", c) != nullptr) {
      // `strchr` also finds the terminator of its list, so a zero byte passes the test above; this
      // check sends it on to be written as `%00`.
      if (c != 0) {
        out.push_back(static_cast<char>(c));
        continue;
      }
    }
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0f]);
  }
  return out;
}

// Unset for a missing key and for text without a leading number. Digits before other text still
// count: `12x` gives 12.
std::optional<int64_t> storedMs(const KeyValueStore& store, const std::string& key) {
  const auto value = store.get(key);
  if (!value) return std::nullopt;
  char* end = nullptr;
  const long long n = std::strtoll(value->c_str(), &end, 10);
  if (end == value->c_str()) return std::nullopt;
  return n;
}

// Resident memory of the process, for the diagnostic line.
int64_t residentBytes() {
  // The second number is the resident page count; 25,000 pages of 4,096 bytes are 102,400,000
  // bytes. If the file cannot be opened the result is 0, which leaves a running maximum unchanged.
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0;
  int64_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

int64_t msSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace

// The outcome of one run that several callers await.
struct LocalEpgRefreshService::Shared {
  std::shared_ptr<AsyncGate> done = std::make_shared<AsyncGate>();
  LocalEpgRefreshOutcome outcome = LocalEpgRefreshOutcome::failed;
  std::exception_ptr error;
};

// The numbers a run noted at its start; any change revokes it.
struct LocalEpgRefreshService::Currency {
  LocalEpgRefreshService* service;
  std::string sourceId;
  int64_t epoch;
  int64_t sourceGeneration;
  int64_t generation;
  int64_t revocation;

  // True while the four numbers noted at the start still hold: two from the database,
  // `generation_`, which `stop` raises, and the source's own count, which `invalidateSource` and a
  // newly queued follow-up raise. No entry for the source counts as 0, the value that
  // `revocations_[sourceId]` creates at the start of a run. A run that noted 2 is out of date once
  // the count is 3.
  bool current() const {
    const auto it = service->revocations_.find(sourceId);
    const int64_t revocationNow = it == service->revocations_.end() ? 0 : it->second;
    return epoch == service->deps_.database.epgRefreshGeneration() &&
           sourceGeneration == service->deps_.database.epgSourceGeneration(sourceId) &&
           generation == service->generation_ && revocation == revocationNow;
  }
  // Called after awaits and again inside database work, because the numbers can change whenever
  // the run is suspended. Throwing lets the enclosing catch end the step; `_runRefresh` tests
  // `current()` itself where it wants a plain `failed`.
  void check() const {
    if (!current()) throw StateError("EPG refresh revoked");
  }
};

struct LocalEpgRefreshService::IngestResult {
  int64_t channelCount = 0;
  int64_t evicted = 0;
  int64_t programmeCount = 0;
};

// `downloads_` is built from members of `deps_`, so the class must declare `deps_` before it: C++
// initialises members in declaration order, not in the order written here.
LocalEpgRefreshService::LocalEpgRefreshService(Dependencies deps)
    : deps_(std::move(deps)),
      downloads_(deps_.http, *deps_.clock, deps_.workDirectory, deps_.maxDownloadBytes) {}

LocalEpgRefreshService::~LocalEpgRefreshService() = default;

// Both values are escaped because they may hold characters with a meaning in a query: a password
// `p&1` is sent as `p%261` and does not start a new parameter.
std::string LocalEpgRefreshService::xtreamGuideUrl(const XtreamCredentials& credentials) {
  return XtreamUrlBuilder::normaliseHost(credentials.host) +
         "/xmltv.php?username=" + encodeUriComponent(credentials.username) +
         "&password=" + encodeUriComponent(credentials.password);
}

void LocalEpgRefreshService::log(const std::string& line) const {
  // Redacts before either output is chosen: logged exception texts may quote a guide address, and
  // that can contain a user name and password.
  const std::string safe = redactLogText(line);
  if (deps_.console)
    deps_.console(safe);
  else
    qCDebug(lcEpg).noquote() << QString::fromStdString(safe);
}

int64_t LocalEpgRefreshService::nowMs() const {
  return deps_.clock->now().millisecondsSinceEpoch();
}

int LocalEpgRefreshService::addProgressListener(std::function<void()> listener) {
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void LocalEpgRefreshService::removeProgressListener(int id) { listeners_.erase(id); }

void LocalEpgRefreshService::_report(const std::string& sourceId, EpgLoadPhase phase,
                                     int64_t importedPrograms, int64_t receivedBytes,
                                     std::optional<int64_t> totalBytes) {
  auto next = progress_;
  next[sourceId] = EpgLoadProgress{sourceId,         phase,
                                   receivedBytes,    totalBytes,
                                   importedPrograms, background_.count(sourceId) > 0};
  progress_ = std::move(next);
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener();
}

// The parameter keeps the result alive after the run has left `inFlight_` or `followUps_`. An
// exception goes to each waiting caller, not just the one that started the run.
QCoro::Task<LocalEpgRefreshOutcome> LocalEpgRefreshService::wait(std::shared_ptr<Shared> shared) {
  co_await waitFor(shared->done);
  if (shared->error) std::rethrow_exception(shared->error);
  const LocalEpgRefreshOutcome outcome = shared->outcome;
  co_return outcome;
}

// Three cases. With no run for the source, one is started. A plain call joins the run in progress.
// A forced call, or the first one after an edit, cannot use a run that began before it, so it
// waits for one follow-up that later forced calls share: with run R active, a plain call gets R's
// result and two forced calls both get that of a single follow-up F.
QCoro::Task<LocalEpgRefreshOutcome> LocalEpgRefreshService::refreshWithOutcome(
    std::string sourceId, std::string profileId, EpgRefreshBatch* batch, bool force) {
  if (disposed_) co_return LocalEpgRefreshOutcome::failed;
  // Reading the mark also removes it, so one call after an edit acts as forced and the next ones
  // are ordinary. If that call starts the run, it goes without the batch, whose guide may have
  // been prepared before the edit.
  const bool invalidated = invalidated_.erase(sourceId) > 0;
  auto running = inFlight_.find(sourceId);
  if (running == inFlight_.end()) {
    auto shared = std::make_shared<Shared>();
    inFlight_[sourceId] = shared;
    EpgRefreshBatch* usedBatch = invalidated ? nullptr : batch;
    detach(runAndRecord(shared, sourceId, profileId, usedBatch, force || invalidated),
           "local_epg_refresh");
    co_return co_await wait(shared);
  }
  if (!force && !invalidated) {
    auto shared = running->second;
    co_return co_await wait(shared);
  }
  auto& followUp = followUps_[sourceId];
  if (!followUp) {
    followUp = std::make_shared<Shared>();
    // Revokes the active run, which then fails at its next check instead of finishing work that
    // the follow-up will repeat.
    ++revocations_[sourceId];
    // Noted now and compared when the follow-up's turn comes, so a stop or a database change in
    // between cancels it.
    const int64_t generation = generation_;
    const int64_t epoch = deps_.database.epgRefreshGeneration();
    const int64_t sourceGeneration = deps_.database.epgSourceGeneration(sourceId);
    detach(runFollowUp(followUp, running->second, sourceId, profileId, generation, epoch,
                       sourceGeneration),
           "local_epg_refresh");
  }
  auto queued = followUp;
  co_return co_await wait(queued);
}

QCoro::Task<void> LocalEpgRefreshService::runAndRecord(std::shared_ptr<Shared> shared,
                                                       std::string sourceId, std::string profileId,
                                                       EpgRefreshBatch* batch, bool force) {
  try {
    shared->outcome = co_await _runRefresh(sourceId, profileId, batch, force);
    if (shared->outcome == LocalEpgRefreshOutcome::failed)
      _report(sourceId, EpgLoadPhase::error);
    else if (shared->outcome == LocalEpgRefreshOutcome::refreshed)
      _report(sourceId, EpgLoadPhase::ready);
  } catch (...) {
    shared->error = std::current_exception();
    _report(sourceId, EpgLoadPhase::error);
  }
  // The entry goes before the gate opens. `runFollowUp` wakes on that gate and calls
  // `refreshWithOutcome` with force; if it still found this run, it would queue a further
  // follow-up instead of starting.
  if (auto it = inFlight_.find(sourceId); it != inFlight_.end() && it->second == shared) {
    inFlight_.erase(it);
  }
  background_.erase(sourceId);
  shared->done->open();
}

QCoro::Task<void> LocalEpgRefreshService::runFollowUp(std::shared_ptr<Shared> followUp,
                                                      std::shared_ptr<Shared> running,
                                                      std::string sourceId, std::string profileId,
                                                      int64_t generation, int64_t epoch,
                                                      int64_t sourceGeneration) {
  co_await waitFor(running->done);
  auto dequeue = [&] {
    if (auto it = followUps_.find(sourceId); it != followUps_.end() && it->second == followUp) {
      followUps_.erase(it);
    }
  };
  try {
    if (generation == generation_ && epoch == deps_.database.epgRefreshGeneration() &&
        sourceGeneration == deps_.database.epgSourceGeneration(sourceId)) {
      // Leaves the queue before its run starts, so a forced call that arrives during the run gets
      // a follow-up of its own and does not join work begun earlier.
      dequeue();
      followUp->outcome = co_await refreshWithOutcome(sourceId, profileId, nullptr, true);
    } else {
      followUp->outcome = LocalEpgRefreshOutcome::failed;
    }
  } catch (...) {
    followUp->error = std::current_exception();
  }
  dequeue();
  followUp->done->open();
}

QCoro::Task<std::vector<LocalEpgProgramsRowPatch>> LocalEpgRefreshService::quickPass(
    std::filesystem::path file, std::string sourceId, DateTime at,
    std::optional<std::unordered_set<std::string>> allowed, std::optional<XmltvLocalNames> names) {
  auto stream = XmltvParser::parseStreaming(XmltvInput{file, deps_.maxUnpackedBytes}, sourceId, at,
                                            at, std::move(allowed), std::move(names));
  std::vector<LocalEpgProgramsRowPatch> rows;
  bool last = false;
  while (auto batch = co_await stream->next()) {
    if (batch->error) std::rethrow_exception(batch->error);
    for (auto& row : batch->programmes) rows.push_back(std::move(row));
    last = batch->isLast;
    batch->acknowledge();
  }
  // A stream that ends without a batch marked last was cut off, and a partial guide must not pass
  // for a complete one.
  if (!last) throw FormatException("XMLTV stream ended without terminator");
  co_return rows;
}

QCoro::Task<std::shared_ptr<PreparedEpgGuide>> LocalEpgRefreshService::prepare(
    std::string sourceId, std::string url, bool force, std::shared_ptr<Currency> currency) {
  const auto started = std::chrono::steady_clock::now();
  auto lastReport = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  EpgGuideDownloads::Progress onProgress = [this, sourceId, lastReport](int64_t received,
                                                                        int64_t total) {
    // Limits how often listeners are called. A size below 1 counts as unknown and gives at most
    // one report per 100 ms; with a known size, a report needs a new whole percentage. Of
    // 200,000,000 bytes, 50,000,000 and 51,000,000 are both 25 %, so the second is dropped, and
    // 52,000,000 gives 26 % and is reported.
    const std::optional<int64_t> known = total >= 1 ? std::optional(total) : std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (!known) {
      if (*lastReport && now - **lastReport < std::chrono::milliseconds(100)) return;
    } else if (auto it = progress_.find(sourceId); it != progress_.end()) {
      const auto& previous = it->second;
      if (previous.totalBytes == known && previous.phase == EpgLoadPhase::downloading &&
          previous.receivedBytes * 100 / *known == received * 100 / *known) {
        return;
      }
    }
    *lastReport = now;
    _report(sourceId, EpgLoadPhase::downloading, 0, received, known);
  };
  auto downloaded = co_await downloads_.fetch(force, sourceId, url, std::move(onProgress));
  currency->check();
  log("[local_epg_refresh] " + sourceId + ": XMLTV downloaded " +
      std::to_string(downloaded->size()) + " bytes in " + std::to_string(msSince(started)) + "ms");
  _report(sourceId, EpgLoadPhase::preparing);

  // Unpacking streams from file to file on a background thread.
  auto workspace = co_await SyncTempWorkspace::create(deps_.workDirectory);
  // Read from the workspace before the next line moves it into the guide, after which `workspace`
  // is empty.
  const std::filesystem::path plain = std::filesystem::path(workspace->directory()) / "guide.xml";
  auto unpacked = std::make_shared<PreparedEpgGuide>(std::move(workspace), plain);
  const std::filesystem::path packed = downloaded->file();
  const uint64_t limit = deps_.maxUnpackedBytes;
  const auto unpackStarted = std::chrono::steady_clock::now();
  auto job = [packed, plain, limit] { return unpackEpgFile(packed, plain, limit); };
  const bool wasPacked = co_await runInBackground(std::move(job));
  // The file was plain already: the download itself is the guide, and the workspace goes with
  // `unpacked`.
  if (!wasPacked) co_return downloaded;
  log("[local_epg_refresh] " + sourceId + ": decompressed " + std::to_string(downloaded->size()) +
      " → " + std::to_string(unpacked->size()) + " bytes in " +
      std::to_string(msSince(unpackStarted)) + "ms");
  co_return unpacked;
}

QCoro::Task<LocalEpgRefreshOutcome> LocalEpgRefreshService::_runRefresh(std::string sourceId,
                                                                        std::string profileId,
                                                                        EpgRefreshBatch* batch,
                                                                        bool force) {
  auto currency = std::make_shared<Currency>(
      Currency{this, sourceId, deps_.database.epgRefreshGeneration(),
               deps_.database.epgSourceGeneration(sourceId), generation_, revocations_[sourceId]});
  KeyValueStore& prefs = deps_.preferences;
  // Set by `invalidateSource` and stored, so the wish to replace the old guide lasts until
  // `recordRefreshed` or `clearStoredGuide` removes it after a success.
  const bool replace = prefs.get(replaceGuideKey(sourceId)) == std::optional<std::string>("true");
  const DateTime now = deps_.clock->now();
  const int64_t startMs = now.millisecondsSinceEpoch();

  if (co_await isFreshEnough(sourceId, currency, replace, now, force)) {
    co_return LocalEpgRefreshOutcome::skipped;
  }
  GuideAddress address = co_await guideAddress(sourceId, profileId, currency, replace);
  if (address.outcome) co_return *address.outcome;
  if (!address.url) {
    log("[local_epg_refresh] " + sourceId + ": skip — no custom epg_url and no Xtream credentials");
    co_return LocalEpgRefreshOutcome::skipped;
  }
  const std::string url = *address.url;

  SourceDnsPreferences::instance().registerSourceHost(url);
  const auto totalStarted = std::chrono::steady_clock::now();
  int64_t maxRss = residentBytes();
  currency->check();
  {
    // Stored before the download, so an attempt that fails also holds off unforced runs for the
    // next hour. A completed refresh removes it again.
    const std::string key = lastAttemptKey(sourceId);
    const std::string value = std::to_string(startMs);
    co_await prefs.set(key, value);
  }
  currency->check();
  _report(sourceId, EpgLoadPhase::downloading);

  std::shared_ptr<PreparedEpgGuide> guide =
      co_await prepareGuide(sourceId, url, batch, force, currency, maxRss);
  if (!guide) co_return LocalEpgRefreshOutcome::failed;

  // Read again after the download, which may have taken long; the on-air pass and the import
  // window both use this one moment.
  const DateTime runNow = deps_.clock->now();
  XmltvLocalNames namesByTvgId = co_await localGuideNames(sourceId);
  std::optional<std::unordered_set<std::string>> allowed;
  std::optional<XmltvLocalNames> names;
  if (!namesByTvgId.empty()) {
    allowed.emplace();
    for (const auto& [id, list] : namesByTvgId) allowed->insert(id);
    names = namesByTvgId;
  }
  log("[local_epg_refresh] " + sourceId + ": " + std::to_string(namesByTvgId.size()) +
      " local EPG IDs");

  if (!co_await publishOnAirNow(sourceId, guide, runNow, allowed, names, currency)) {
    co_return LocalEpgRefreshOutcome::failed;
  }

  const auto ingestStarted = std::chrono::steady_clock::now();
  std::optional<IngestResult> imported =
      co_await importGuide(sourceId, guide, runNow, allowed, names, replace, currency, maxRss);
  if (!imported) co_return LocalEpgRefreshOutcome::failed;
  const IngestResult result = *imported;
  // Gives up this run's hold on the guide file once it has been read; a batch may still hold it
  // for another source.
  guide.reset();
  log("[local_epg_refresh] " + sourceId + ": streamed " + std::to_string(result.programmeCount) +
      " programmes (" + std::to_string(result.channelCount) + " channels) in " +
      std::to_string(msSince(totalStarted)) +
      "ms cumulative (ingest=" + std::to_string(msSince(ingestStarted)) + "ms)");

  // `ingest` skipped its commit in this case. No refresh time is written and the attempt time
  // stays, so unforced calls are skipped for the rest of the hour.
  if (result.programmeCount == 0) {
    log("[local_epg_refresh] " + sourceId +
        ": parsed 0 programmes — keeping last good EPG, will retry on next trigger");
    co_return LocalEpgRefreshOutcome::failed;
  }
  if (!currency->current()) co_return LocalEpgRefreshOutcome::failed;
  if (result.evicted > 0) {
    log("[local_epg_refresh] " + sourceId + ": evicted " + std::to_string(result.evicted) +
        " orphan programmes outside new feed span");
  }
  co_await recordRefreshed(sourceId, replace, currency);
  log("[local_epg_refresh] " + sourceId + ": complete in " + std::to_string(msSince(totalStarted)) +
      "ms — " + std::to_string(result.programmeCount) +
      " programmes ingested, max_rss_bytes=" + std::to_string(maxRss));
  // The guide is stored by now, so a failing callback is logged and the outcome stays `refreshed`.
  try {
    co_await deps_.onEpgRefresh();
  } catch (...) {
    log("[local_epg_refresh] post-refresh callback failed: " +
        describeException(std::current_exception()));
  }
  co_return LocalEpgRefreshOutcome::refreshed;
}

// A completed refresh counts for 72 hours if coverage is sufficient and for 6 if it is merely
// usable; a started attempt counts for one hour either way. A refresh 10 hours old is thus enough
// with sufficient coverage and too old with usable coverage.
QCoro::Task<bool> LocalEpgRefreshService::isFreshEnough(std::string sourceId,
                                                        std::shared_ptr<Currency> currency,
                                                        bool replace, DateTime now, bool force) {
  KeyValueStore& prefs = deps_.preferences;
  const int64_t startMs = now.millisecondsSinceEpoch();
  const EpgRefreshCoverage coverage = co_await deps_.repository.getRefreshCoverage(sourceId, now);
  currency->check();
  // Marks the run as background work for `_report`, since there is a guide to show meanwhile;
  // `runAndRecord` takes the mark away. Done before the force test, so forced runs carry it too.
  if (coverage.usable) background_.insert(sourceId);

  if (!force) {
    const auto lastRefresh = replace ? std::nullopt : storedMs(prefs, lastRefreshKey(sourceId));
    auto within = [&](const std::optional<int64_t>& stored, int64_t limit) {
      // A stored time in the future, as after the clock was set back, gives a negative age and
      // does not count; an age of exactly the limit does not count either.
      return stored && startMs - *stored >= 0 && startMs - *stored < limit;
    };
    if (coverage.sufficient && within(lastRefresh, 72 * kHourMs)) co_return true;
    if (coverage.usable && within(lastRefresh, 6 * kHourMs)) co_return true;
    if (within(storedMs(prefs, lastAttemptKey(sourceId)), kHourMs)) co_return true;
  }
  co_return false;
}

// The guide address.
QCoro::Task<LocalEpgRefreshService::GuideAddress> LocalEpgRefreshService::guideAddress(
    std::string sourceId, std::string profileId, std::shared_ptr<Currency> currency, bool replace) {
  // Tried in order: the custom address, the one the playlist announces, the one built from host,
  // user name and password. A set `outcome` ends the refresh at once; neither `url` nor `outcome`
  // means that no address was found.
  GuideAddress address;
  std::optional<std::string> custom;
  try {
    custom = co_await deps_.epgUrlFor(sourceId);
  } catch (...) {
    // A failed read is not the same as no custom address: going on could load a guide from another
    // address than the one set.
    address.outcome = LocalEpgRefreshOutcome::failed;
    co_return address;
  }
  if (custom && !trimmedAscii(*custom, " \t\r\n\f\v").empty()) {
    address.url = trimmedAscii(*custom, " \t\r\n\f\v");
    log("[local_epg_refresh] " + sourceId + ": using custom epg_url");
    co_return address;
  }
  std::optional<XtreamCredentials> credentials;
  if (deps_.credentials) credentials = co_await deps_.credentials(profileId, sourceId);
  if (credentials && !credentials->url.empty() && deps_.appMeta) {
    M3uEpgDiscovery discovery(*deps_.appMeta);
    const std::string playlistUrl = credentials->url;
    // Two levels of absence matter: no `lookup` means nothing is known about the playlist, so
    // stored rows stay; a `lookup` without `url` means that it names no guide, and then the rows
    // are cleared, provided a replacement is pending and no host offers another address.
    const auto lookup = co_await discovery.lookup(sourceId, playlistUrl);
    if (lookup && lookup->url) {
      address.url = *lookup->url;
    } else if (replace && lookup && credentials->host.empty()) {
      // The playlist announces no guide: clear the stored one on request.
      co_await clearStoredGuide(sourceId, currency);
      address.outcome = LocalEpgRefreshOutcome::refreshed;
      co_return address;
    }
  }
  if (!address.url && credentials && !credentials->host.empty() && !credentials->username.empty() &&
      !credentials->password.empty()) {
    address.url = xtreamGuideUrl(*credentials);
  }
  co_return address;
}

QCoro::Task<void> LocalEpgRefreshService::clearStoredGuide(std::string sourceId,
                                                           std::shared_ptr<Currency> currency) {
  KeyValueStore& prefs = deps_.preferences;
  auto clear = [this, sourceId, currency]() -> QCoro::Task<void> {
    currency->check();
    LocalEpgRefreshWriter writer(deps_.database, sourceId);
    std::function<QCoro::Task<int64_t>()> work = [&writer, currency]() -> QCoro::Task<int64_t> {
      const int64_t removed = co_await writer.deleteSourceRows();
      currency->check();
      co_return removed;
    };
    co_await writer.atomically<int64_t>(std::move(work));
  };
  co_await deps_.database.catalogueWriteMutex().protect(std::move(clear));
  // An edit during the deletion sets the replace key anew; this check keeps the next lines from
  // removing that new request.
  currency->check();
  const std::string key = replaceGuideKey(sourceId);
  co_await prefs.remove(key);
  try {
    co_await deps_.onEpgRefresh();
  } catch (...) {
    log("[local_epg_refresh] post-refresh callback failed: " +
        describeException(std::current_exception()));
  }
}

// The prepared (downloaded and unpacked) guide file; none when that failed.
QCoro::Task<std::shared_ptr<PreparedEpgGuide>> LocalEpgRefreshService::prepareGuide(
    std::string sourceId, std::string url, EpgRefreshBatch* batch, bool force,
    std::shared_ptr<Currency> currency, int64_t& maxRss) {
  std::shared_ptr<PreparedEpgGuide> guide;
  try {
    const std::string& address = url;
    EpgRefreshBatch::Prepare preparation = [this, sourceId, address, force, currency] {
      return prepare(sourceId, address, force, currency);
    };
    if (batch) {
      // The key ties a guide to this service, both generation numbers and the address. Sources
      // with one address share the guide; after `stop` raises `generation_` from 3 to 4 the key
      // differs and an older guide is not found.
      const std::string key = std::to_string(reinterpret_cast<uintptr_t>(this)) + ":" +
                              std::to_string(generation_) + ":" +
                              std::to_string(deps_.database.epgRefreshGeneration()) + ":" + address;
      guide = co_await batch->loadOrPrepare(key, std::move(preparation));
    } else {
      guide = co_await preparation();
    }
    currency->check();
    maxRss = std::max(maxRss, residentBytes());
    // A guide found in the batch ran no `prepare` for this source, so its phase still says
    // downloading and is moved on here.
    if (progress_.count(sourceId) && progress_[sourceId].phase == EpgLoadPhase::downloading) {
      _report(sourceId, EpgLoadPhase::preparing);
    }
  } catch (...) {
    log("[local_epg_refresh] " + sourceId +
        ": XMLTV preparation failed: " + describeException(std::current_exception()));
    co_return std::shared_ptr<PreparedEpgGuide>();
  }
  co_return guide;
}

// The source's own guide ids and channel names.
QCoro::Task<XmltvLocalNames> LocalEpgRefreshService::localGuideNames(std::string sourceId) {
  XmltvLocalNames namesByTvgId;
  std::string sql =
      "SELECT DISTINCT tvg_id, cleaned_name FROM local_channels WHERE source_id = ? AND "
      "type = 'live' AND tvg_id IS NOT NULL AND tvg_id != ''";
  db::SqlArgs args = db::args(sourceId);
  const auto rs = co_await deps_.database.select(std::move(sql), std::move(args));
  // Maps an id to its index in the result, which keeps the order of first appearance; an index
  // stays valid when the vector grows. Rows (a, One), (b, Two), (a, Uno) give a with One and Uno,
  // then b with Two.
  std::unordered_map<std::string, size_t> position;
  for (size_t i = 0; i < rs.size(); ++i) {
    const std::string tvgId = rs[i][0].asText();
    const std::string name = rs[i][1].asText();
    auto [it, added] = position.try_emplace(tvgId, namesByTvgId.size());
    if (added) namesByTvgId.push_back({tvgId, {}});
    auto& names = namesByTvgId[it->second].second;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  co_return namesByTvgId;
}

// Quick pass: the programmes on air now, published at once. False when it failed.
QCoro::Task<bool> LocalEpgRefreshService::publishOnAirNow(
    std::string sourceId, std::shared_ptr<PreparedEpgGuide> guide, DateTime runNow,
    std::optional<std::unordered_set<std::string>> allowed, std::optional<XmltvLocalNames> names,
    std::shared_ptr<Currency> currency) {
  try {
    const auto quickStarted = std::chrono::steady_clock::now();
    const std::filesystem::path file = guide->file();
    auto rows = co_await quickPass(file, sourceId, runNow, allowed, names);
    if (!rows.empty()) {
      auto publish = [this, sourceId, currency, &rows]() -> QCoro::Task<void> {
        currency->check();
        try {
          // The callback gets the rows before the database does, and its failure does not stop the
          // write.
          auto preview = rows;
          co_await deps_.onEpgPreview(sourceId, std::move(preview));
        } catch (...) {
          log("[local_epg_refresh] preview callback failed: " +
              describeException(std::current_exception()));
        }
        currency->check();
        LocalEpgRefreshWriter writer(deps_.database, sourceId);
        std::function<QCoro::Task<int>()> work = [&writer, &rows, currency]() -> QCoro::Task<int> {
          // The on-air rows replace what they overlap: should the full pass
          // never run, no channel shows two programmes at once.
          co_await writer.deleteOverlapping(rows);
          auto copy = rows;
          co_await writer.upsertBatch(std::move(copy));
          currency->check();
          co_return 0;
        };
        co_await writer.atomically<int>(std::move(work));
      };
      co_await deps_.database.catalogueWriteMutex().protect(std::move(publish));
    }
    log("[local_epg_refresh] " + sourceId + ": initial guide published " +
        std::to_string(rows.size()) + " programmes in " + std::to_string(msSince(quickStarted)) +
        "ms");
  } catch (...) {
    log("[local_epg_refresh] " + sourceId +
        ": initial guide parse failed: " + describeException(std::current_exception()));
    co_return false;
  }
  co_return true;
}

// What one import reads: the guide file, the retention window and the
// channels' filters; the highest resident size seen goes to `maxRss`.
struct LocalEpgRefreshService::GuideImport {
  std::string sourceId;
  std::shared_ptr<PreparedEpgGuide> guide;
  DateTime windowStart;
  DateTime windowEnd;
  std::optional<std::unordered_set<std::string>> allowed;
  std::optional<XmltvLocalNames> names;
  int64_t* maxRss = nullptr;
};

// Feeds parsed batches to `stage` and ends with one `commit` over the span of start times. The
// caller decides where rows go, straight into the tables or into a scratch stage, and this loop is
// the same for both.
QCoro::Task<LocalEpgRefreshService::IngestResult> LocalEpgRefreshService::ingest(
    const GuideImport& in, StageRows stage, CommitWindow commit) {
  auto stream =
      XmltvParser::parseStreaming(XmltvInput{in.guide->file(), deps_.maxUnpackedBytes}, in.sourceId,
                                  in.windowStart, in.windowEnd, in.allowed, in.names);
  IngestResult out;
  std::optional<DateTime> earliest;
  std::optional<DateTime> latest;
  bool last = false;
  while (auto batch = co_await stream->next()) {
    *in.maxRss = std::max(*in.maxRss, residentBytes());
    if (batch->error) std::rethrow_exception(batch->error);
    out.channelCount = batch->channelCount;
    out.programmeCount = batch->programmeCount;
    last = batch->isLast;
    // Must run before the rows are moved out below. Starts at 18:00, 20:00 and 06:00 the next day
    // give a span from 18:00 to 06:00; end times play no part.
    for (const auto& row : batch->programmes) {
      const DateTime start = row.startTime.value();
      if (!earliest || start.isBefore(*earliest)) earliest = start;
      if (!latest || start.isAfter(*latest)) latest = start;
    }
    std::vector<LocalEpgProgramsRowPatch> rows = std::move(batch->programmes);
    // The rows are ours now: the worker reads the next batch while these
    // are written, so at most one batch is in flight on each side.
    if (!last) batch->acknowledge();
    co_await stage(std::move(rows));
    _report(in.sourceId, EpgLoadPhase::importing, out.programmeCount);
  }
  // Stands before the commit, so a cut-off stream cannot evict stored rows on the strength of a
  // partial span.
  if (!last) throw FormatException("XMLTV stream ended without terminator");
  // Without programmes there is no span; `commit` is not called and `evicted` stays 0.
  if (out.programmeCount > 0 && earliest && latest) {
    const DateTime from = *earliest;
    const DateTime to = *latest;
    out.evicted = co_await commit(from, to);
  }
  co_return out;
}

// Writes straight into the tables as one atomic piece of work. The catalogue mutex is held from
// before the first parsed batch until after the commit, so other writers that use it wait for the
// whole import.
QCoro::Task<LocalEpgRefreshService::IngestResult> LocalEpgRefreshService::ingestDirectly(
    const GuideImport& in, bool replace, std::shared_ptr<Currency> currency) {
  IngestResult result;
  auto direct = [this, &in, currency, replace, &result]() -> QCoro::Task<void> {
    currency->check();
    LocalEpgRefreshWriter writer(deps_.database, in.sourceId);
    bool cleared = false;
    StageRows stage = [&writer, replace,
                       &cleared](std::vector<LocalEpgProgramsRowPatch> rows) -> QCoro::Task<void> {
      // The old rows go just before the first batch with programmes is written, once. A guide
      // without programmes therefore leaves them in place.
      if (replace && !cleared && !rows.empty()) {
        cleared = true;
        co_await writer.deleteSourceRows();
      }
      co_await writer.upsertBatch(std::move(rows));
    };
    CommitWindow commit = [&writer, currency](DateTime from, DateTime to) -> QCoro::Task<int64_t> {
      const int64_t evicted = co_await writer.commit(from, to);
      currency->check();
      co_return evicted;
    };
    std::function<QCoro::Task<IngestResult>()> work = [this, &in, &stage, &commit] {
      return ingest(in, stage, commit);
    };
    result = co_await writer.atomically<IngestResult>(std::move(work));
  };
  co_await deps_.database.catalogueWriteMutex().protect(std::move(direct));
  co_return result;
}

// Null both without a factory and after a failed opening; `importGuide` then falls back to
// `ingestDirectly`.
QCoro::Task<std::unique_ptr<EpgScratchStage>> LocalEpgRefreshService::openScratch(
    std::string sourceId) {
  if (!deps_.scratch) co_return std::unique_ptr<EpgScratchStage>();
  try {
    co_return co_await deps_.scratch(deps_.database, sourceId);
  } catch (...) {
    log("[local_epg_refresh] scratch unavailable: " + describeException(std::current_exception()));
  }
  co_return std::unique_ptr<EpgScratchStage>();
}

// Full import of the retention window; none when it failed.
QCoro::Task<std::optional<LocalEpgRefreshService::IngestResult>>
LocalEpgRefreshService::importGuide(std::string sourceId, std::shared_ptr<PreparedEpgGuide> guide,
                                    DateTime runNow,
                                    std::optional<std::unordered_set<std::string>> allowed,
                                    std::optional<XmltvLocalNames> names, bool replace,
                                    std::shared_ptr<Currency> currency, int64_t& maxRss) {
  _report(sourceId, EpgLoadPhase::importing);
  std::unique_ptr<EpgScratchStage> scratch = co_await openScratch(sourceId);
  // With `runNow` at 12:00 on the 15th, the window runs from 12:00 on the 1st to 12:00 on the
  // 22nd. The ingest functions take `in` by reference, which holds because they are awaited here
  // while this frame exists.
  const GuideImport in{sourceId,
                       guide,
                       runNow.subtract(std::chrono::seconds(kBackSeconds)),
                       runNow.add(std::chrono::seconds(kAheadSeconds)),
                       std::move(allowed),
                       std::move(names),
                       &maxRss};
  std::optional<IngestResult> result;
  try {
    if (!scratch) {
      result = co_await ingestDirectly(in, replace, currency);
    } else {
      EpgScratchStage* stageTo = scratch.get();
      StageRows stage = [stageTo](std::vector<LocalEpgProgramsRowPatch> rows) {
        return stageTo->stageBatch(std::move(rows));
      };
      CommitWindow commit = [stageTo, currency, replace](DateTime from, DateTime to) {
        std::function<void()> guard = [currency] { currency->check(); };
        return stageTo->publish(std::move(guard), from, to, replace);
      };
      result = co_await ingest(in, stage, commit);
    }
  } catch (...) {
    log("[local_epg_refresh] " + sourceId +
        ": XMLTV ingest failed: " + describeException(std::current_exception()));
    result.reset();
  }
  // Comes after the try block because C++ allows no `co_await` in a catch handler. It runs after
  // success and failure alike, and a failed cleanup is logged without changing the result.
  if (scratch) {
    try {
      co_await scratch->close();
    } catch (...) {
      log("[local_epg_refresh] scratch cleanup failed: " +
          describeException(std::current_exception()));
    }
  }
  co_return result;
}

// The freshness keys of a completed refresh.
QCoro::Task<void> LocalEpgRefreshService::recordRefreshed(std::string sourceId, bool replace,
                                                          std::shared_ptr<Currency> currency) {
  KeyValueStore& prefs = deps_.preferences;
  {
    const std::string key = lastRefreshKey(sourceId);
    const std::string value = std::to_string(nowMs());
    co_await prefs.set(key, value);
  }
  // An edit while the time was being stored has asked for a replacement again; the exception
  // leaves that key for the next run.
  currency->check();
  if (replace) {
    const std::string key = replaceGuideKey(sourceId);
    co_await prefs.remove(key);
  }
  {
    const std::string key = lastAttemptKey(sourceId);
    co_await prefs.remove(key);
  }
}

QCoro::Task<void> LocalEpgRefreshService::invalidateSource(std::string sourceId) {
  // The count and the mark change before the first await, so an active run is revoked and the next
  // call is forced even if the preferences below cannot be written.
  ++revocations_[sourceId];
  invalidated_.insert(sourceId);
  downloads_.clear();
  try {
    const std::string replaceKey = replaceGuideKey(sourceId);
    const std::string yes = "true";
    co_await deps_.preferences.set(replaceKey, yes);
    const std::string refreshKey = lastRefreshKey(sourceId);
    co_await deps_.preferences.remove(refreshKey);
    const std::string attemptKey = lastAttemptKey(sourceId);
    co_await deps_.preferences.remove(attemptKey);
  } catch (...) {
    log("[local_epg_refresh] freshness invalidation failed: " +
        describeException(std::current_exception()));
  }
}

QCoro::Task<void> LocalEpgRefreshService::purgeNow() {
  if (disposed_ || purging_) co_return;
  purging_ = true;
  try {
    const DateTime now = deps_.clock->now().toUtc();
    auto purge = [this, now]() -> QCoro::Task<int64_t> {
      if (disposed_) co_return 0;
      const DateTime from = now.subtract(std::chrono::seconds(kBackSeconds));
      const DateTime to = now.add(std::chrono::seconds(kAheadSeconds));
      co_return co_await deps_.repository.deleteOutsideRetentionWindow(from, to);
    };
    const int64_t count = co_await deps_.database.catalogueWriteMutex().protect(std::move(purge));
    if (count > 0 && !disposed_) {
      log("[local_epg_refresh] purged " + std::to_string(count) +
          " programmes outside retention window");
      co_await deps_.onEpgRefresh();
    }
  } catch (...) {
    log("[local_epg_refresh] purge failed: " + describeException(std::current_exception()));
  }
  // Reached after a failure too, since the catch above swallows it; otherwise no later purge could
  // start.
  purging_ = false;
}

void LocalEpgRefreshService::stop() {
  downloads_.clear();
  // Revokes active runs at their next check and queued follow-ups at their turn; new refreshes can
  // still start, unlike after `dispose`.
  ++generation_;
}

void LocalEpgRefreshService::dispose() {
  disposed_ = true;
  stop();
}

}  // namespace ombrix
