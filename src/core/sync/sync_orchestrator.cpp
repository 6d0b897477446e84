/*
 * Carries one catalogue sync from credentials to the published state, with everything that belongs
 * to it kept in a shared Run. syncSourceTypes sets the order: credentials, the M3U or Xtream road,
 * the push, the published state and last a deferred job on one of two queues. The M3U road only
 * downloads and parses, so its write is a separate step here, while the Xtream road stores its
 * rows itself and reports back through callbacks. Those callbacks and the heartbeat hold the run
 * weakly, and a run's progress goes through emitEvent, which remembers the phase and counts. An
 * exception from these steps is recorded by recordFailure and then thrown again to the caller.
 */
#include "core/sync/sync_orchestrator.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/io/freed_memory.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sync/catalogue_fingerprint.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_error_texts.h"
#include "core/sync/sync_orchestrator_run.h"
#include "data/local/app_database.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

// A sync of this many items or more gives the memory its write freed back.
constexpr int64_t kGiveBackMemoryAfterItems = 20000;

int64_t millisOf(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Keeps the order of the pairs: live 5 and movie 2 give "{live: 5, movie: 2}", and an empty list
// gives "{}".
std::string breakdownText(const std::vector<std::pair<std::string, int64_t>>& breakdown) {
  std::string text = "{";
  for (size_t i = 0; i < breakdown.size(); ++i) {
    if (i) text += ", ";
    text += breakdown[i].first + ": " + std::to_string(breakdown[i].second);
  }
  return text + "}";
}

// The data map of the "Source sync failed" log entry.
nlohmann::ordered_json failureData(const std::string& sourceId, SyncPhase phase,
                                   const std::exception_ptr& error, Duration elapsed) {
  // An ordered map keeps the keys in the order they are set here, so the entry starts with the
  // source, the phase and the error type.
  nlohmann::ordered_json data;
  data["source_id"] = sourceId;
  data["phase"] = toString(phase);
  // Rethrowing is how the type behind an exception_ptr is found. Handlers are tried from top to
  // bottom, so std::exception has to stay below the specific types, or it would catch those that
  // derive from it.
  try {
    std::rethrow_exception(error);
  } catch (const SyncFailure& e) {
    data["error_type"] = "SyncFailure";
    data["elapsed_ms"] = millisOf(elapsed);
    data["origin"] = e.origin();
    if (e.httpStatus()) data["http_status"] = *e.httpStatus();
  } catch (const http::HttpException& e) {
    data["error_type"] = "HttpException";
    data["elapsed_ms"] = millisOf(elapsed);
    data["dio_type"] = http::toString(e.kind());
    if (e.response()) data["http_status"] = e.response()->status;
  } catch (const db::SqliteException& e) {
    data["error_type"] = "SqliteException";
    data["elapsed_ms"] = millisOf(elapsed);
    // SQLite keeps the primary result code in the low byte of the extended one: 2067 (a unique
    // constraint) & 0xFF gives 19 (a constraint).
    data["sqlite_code"] = e.extendedCode() & 0xFF;
    data["sqlite_extended_code"] = e.extendedCode();
  } catch (const FormatException&) {
    data["error_type"] = "FormatException";
    data["elapsed_ms"] = millisOf(elapsed);
  } catch (const std::exception& e) {
    // Through the reference typeid gives the dynamic type. The entry takes that name and not
    // what(), whose free text could carry a URL or a credential.
    data["error_type"] = typeid(e).name();
    data["elapsed_ms"] = millisOf(elapsed);
  } catch (...) {
    data["error_type"] = "unknown";
    data["elapsed_ms"] = millisOf(elapsed);
  }
  return data;
}

}  // namespace

// The references below are bound to members of context_, not to the arguments, so context_ has to
// be declared before them and before the parts: members are initialised in declaration order,
// whatever the order of this list.
SyncOrchestrator::SyncOrchestrator(http::HttpClient& backend, AppDatabase& database,
                                   LocalChannelRepository& channels,
                                   LocalCategoryRepository& categories,
                                   LocalSourceSyncStateRepository& syncStates,
                                   SyncOrchestratorSettings settings)
    : context_(backend, database, channels, categories, syncStates, std::move(settings)),
      db_(context_.db),
      channels_(context_.channels),
      syncStates_(context_.syncStates),
      contentStates_(context_.contentStates.get()),
      clock_(context_.clock),
      xtreamClientFactory_(context_.xtreamClientFactory),
      debugPrint_(context_.debugPrint),
      foregroundQueue_(context_.foregroundQueue),
      backgroundQueue_(context_.backgroundQueue) {}

// After a shutDown that saw all its work end this returns at once; after one that ran out of time
// it waits again.
SyncOrchestrator::~SyncOrchestrator() { shutDown(); }

// The order matters: the stopping flag and the cancellation come first so that running work ends
// early, then the streams are closed so that events handled during the wait are dropped, and the
// alive flag falls last, when the wait is over.
void SyncOrchestrator::shutDown() {
  if (context_.stopping && context_.inFlight == 0) return;
  context_.stopping = true;
  context_.closing.cancel("sync engine closed");
  progressClosed_ = true;
  push_.closeIndexed(false);
  // Real time, not clock_, bounds the wait, so the limit holds whatever clock the settings
  // supplied.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The awaited work resumes through this thread's event loop, so a plain blocking wait would keep
  // it from ever finishing. The loop also ends at the deadline, with work possibly still in
  // flight.
  while (context_.inFlight > 0 && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  *context_.alive = false;
}

// Passes an event on without touching a run: phase, last counts and metrics change in emitEvent
// alone.
void SyncOrchestrator::emitObservedProgress(const SyncProgressEvent& event) {
  if (!progressClosed_) progress_.add(event);
}

// A QCoro task starts at the call and nothing is awaited here, so the closing is done when the
// call returns, even if the caller drops the task. It neither cancels nor waits for running syncs;
// shutDown does that.
QCoro::Task<void> SyncOrchestrator::dispose() {
  push_.closeIndexed(true);
  if (!progressClosed_) {
    progressClosed_ = true;
    progress_.close();
  }
  co_return;
}

// ---- run steps ----

Duration SyncOrchestrator::elapsed(const Run& run) const {
  // Once stoppedAt is set the time stands still, so the result, the state stored afterwards and
  // the complete event agree: a run stopped at 12 s that takes another second to store its state
  // still reports 12 s.
  if (run.stoppedAt) return *run.stoppedAt;
  return std::chrono::duration_cast<Duration>(clock_->monotonic() - run.started);
}

// Fills in identity, phase and time but no counts. An event sent on without setting them also
// replaces the counts that the heartbeat would repeat.
SyncProgressEvent SyncOrchestrator::ev(const Run& run, SyncPhase phase) const {
  SyncProgressEvent event;
  event.sourceId = run.sourceId;
  event.profileId = run.profileId;
  event.phase = phase;
  event.elapsed = elapsed(run);
  return event;
}

// The run's copies are taken before the event is moved away, and also when the stream is closed,
// because recordFailure reads the phase of a failure from run.phase.
void SyncOrchestrator::emitEvent(Run& run, SyncProgressEvent event) {
  run.phase = event.phase;
  run.lastProcessed = event.processed;
  run.lastTotal = event.total;
  run.metrics.enter(toString(event.phase));
  if (!progressClosed_) progress_.add(std::move(event));
}

// Replaces the current timer, so a call after each progress event moves the next beat 10 s away:
// steps that report every 3 s show no beat at all. The run owns the timer, hence the weak capture;
// a strong one would form a cycle and keep the run alive.
void SyncOrchestrator::startHeartbeat(const std::shared_ptr<Run>& run, SyncPhase phase) {
  run->heartbeat.reset();
  std::weak_ptr<Run> weak = run;
  run->heartbeat = clock_->schedule(
      std::chrono::seconds(10),
      [this, weak, phase] {
        auto r = weak.lock();
        if (!r || progressClosed_) return;
        // A beat keeps the counts shown: a long step does not read as a
        // new one that starts from nothing.
        SyncProgressEvent beat = ev(*r, phase);
        // The last counts belong to the phase of the last event. After 400 of 1000 rows in upsert
        // an upsert beat repeats 400 of 1000, while a beat for a different phase leaves them out.
        if (r->phase == phase) {
          beat.processed = r->lastProcessed;
          beat.total = r->lastTotal;
        }
        emitEvent(*r, std::move(beat));
      },
      true);
}

// Cancellation is cooperative: a step notices it here or through the token it was given. Leaving
// by exception sends a cancelled run down the same path as a failed one, where recordFailure tells
// the two apart.
void SyncOrchestrator::throwIfCancelled(const Run& run) const {
  throwIfShareEnded(run.sourceId);
  if (run.token.isCancelled()) throw syncCancelled("sync cancelled");
}

QCoro::Task<SyncResult> SyncOrchestrator::syncSource(std::string sourceId, CancelToken cancelToken,
                                                     std::string profileId,
                                                     SyncRunOptions options) {
  // Overrides any content types the caller put into the options, so this entry is a full sync in
  // every case.
  options.contentTypes = allCatalogueContentTypes();
  co_return co_await syncSourceTypes(std::move(sourceId), std::move(cancelToken),
                                     std::move(profileId), std::move(options));
}

QCoro::Task<SyncResult> SyncOrchestrator::syncSourceTypes(std::string sourceId,
                                                          CancelToken cancelToken,
                                                          std::string profileId,
                                                          SyncRunOptions options) {
  // Shared ownership lets callbacks, the timer and the coroutines below check whether the run
  // still exists after this function has ended.
  auto run = std::make_shared<Run>(sourceId, profileId, cancelToken, *clock_, debugPrint_);
  run->connectionVersion = options.connectionVersion;
  run->definitionVersion = options.definitionVersion;
  run->execution = options.execution;
  // An empty set counts like an absent one and means all types, so no run goes ahead with nothing
  // to fetch.
  run->contentTypes = options.contentTypes && !options.contentTypes->empty()
                          ? *options.contentTypes
                          : allCatalogueContentTypes();
  run->started = clock_->monotonic();

  // C++ forbids co_await inside a catch handler. The exception is therefore kept here and handled
  // after the try block, where recordFailure can wait for the database.
  std::exception_ptr failure;
  SyncResult result;
  try {
    // A token cancelled before the start ends the run before any event is sent or the backend is
    // asked.
    throwIfCancelled(*run);
    emitEvent(*run, ev(*run, SyncPhase::credentials));
    // The pages the connections hold from earlier reads (the views', an
    // earlier sync's deferred work) are handed back before this run needs
    // memory of its own, and until its deferred work is done they keep few
    // pages (the reads beside it take theirs from the system's file cache).
    // Not waited for.
    run->lowPages = db_.holdPagesLow();
    enrichment_.supersede(sourceId);
    track(db_.releaseMemory(), "sync_release_memory");
    run->creds = co_await inputs_.fetchCredentials(profileId, sourceId, cancelToken);

    if (run->creds.isM3u()) {
      // Before the download: they are part of what tells an unchanged playlist.
      run->hidden = co_await inputs_.fetchHiddenCategoryIds(profileId);
      co_await runM3uRoad(run);
    } else {
      co_await runXtreamRoad(run);
    }
    throwIfCancelled(*run);

    // For an unchanged playlist m3uPublished has already set items to the stored row count, so the
    // events, the result and the published state below are right although nothing is written.
    if (run->creds.isM3u() && run->unchanged) {
      debug("[sync] " + sourceId + ": playlist unchanged since the last sync (" +
            std::to_string(run->items) + " items), nothing to write");
    } else if (run->creds.isM3u()) {
      co_await writeM3uCatalogue(run);
    }

    SyncProgressEvent counted = ev(*run, SyncPhase::upsert);
    counted.processed = run->items;
    counted.total = run->items;
    emitEvent(*run, std::move(counted));
    // Read back for the log beside the run's end, which does not wait for it.
    track(logStoredCounts(sourceId), "sync_counts");
    // The check stands before the push, so a run cancelled by now does not reach startPush.
    throwIfCancelled(*run);

    emitEvent(*run, ev(*run, SyncPhase::push));
    // Started but not awaited: the caller gets its result without waiting for the backend, and the
    // deferred job receives the task instead.
    const std::shared_ptr<QCoro::Task<void>> push = startPush(*run);

    emitEvent(*run, ev(*run, SyncPhase::analyze));
    run->heartbeat.reset();
    // Besides freezing the elapsed time, this silences late row, byte and store reports, whose
    // callbacks return once stoppedAt is set. Without it such a report could put the phase back
    // after the final events.
    run->stoppedAt = elapsed(*run);
    result = SyncResult{run->items, *run->stoppedAt, run->diff.inserted, run->diff.updated,
                        run->diff.deleted};

    // The Xtream road sets published through its onPublished callback, once the state is stored.
    // Other runs, an unchanged playlist included, store it here in a catalogue transaction of
    // their own.
    if (!run->published) {
      std::function<QCoro::Task<void>()> persist = [this, run]() -> QCoro::Task<void> {
        auto task = persistPublishedState(run, run->items);
        co_await std::move(task);
      };
      co_await writer_.inCatalogueTransaction(std::move(persist));
    }

    // Comes after the state is stored: if that throws, no deferred job is queued for the run.
    scheduleDeferredWork(*run, push);

    SyncProgressEvent complete = ev(*run, SyncPhase::complete);
    complete.message = result.toString();
    emitEvent(*run, std::move(complete));
    run->metrics.finish(run->items, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Awaited before the rethrow, so the attempt to store the error text is over by the time the
    // caller sees the exception.
    co_await recordFailure(run, failure);
    std::rethrow_exception(failure);
  }
  co_return result;
}

QCoro::Task<void> SyncOrchestrator::writeM3uCatalogue(std::shared_ptr<Run> run) {
  const std::string& sourceId = run->sourceId;
  const std::set<std::string>& hidden = run->hidden;
  // Runs before items is read from the catalogue's size, so hidden rows count neither in the
  // result nor towards the scratch threshold below.
  if (!hidden.empty()) {
    int64_t removed = 0;
    removed = run->catalogue.dropHidden(hidden);
    if (removed > 0) {
      debug("[sync] " + sourceId + ": skipped " + std::to_string(removed) +
            " hidden-only channels (" + std::to_string(run->catalogue.categories().size()) +
            " categories remaining)");
    }
  }
  emitEvent(*run, ev(*run, SyncPhase::upsert));
  startHeartbeat(run, SyncPhase::upsert);
  const auto writeStart = clock_->monotonic();
  std::weak_ptr<Run> weak = run;
  std::function<QCoro::Task<void>()> onWritten = [this, weak]() -> QCoro::Task<void> {
    auto r = weak.lock();
    if (!r) co_return;
    // The hook goes before the source's records: if it throws, they are not saved.
    if (r->execution && r->execution->beforePublish) {
      auto hook = r->execution->beforePublish();
      co_await std::move(hook);
    }
    auto save = m3uRoad_.saveSourceRecords(r->sourceId, r->creds.url, r->epgUrl, r->identities,
                                           r->playback);
    co_await std::move(save);
  };
  // The rows go to the write (their one owner from here on). A playlist
  // matches no title: the push sends none.
  run->items = static_cast<int64_t>(run->catalogue.size());
  run->pushItems = nlohmann::json::array();
  // The write tells its rows as it stores them.
  ParsedCatalogueWriter::RowProgress onRows = [this, weak](int64_t written, int64_t total) {
    auto r = weak.lock();
    if (!r || r->stoppedAt) return;
    SyncProgressEvent stored = ev(*r, SyncPhase::upsert);
    stored.processed = written;
    stored.total = total;
    emitEvent(*r, std::move(stored));
  };
  // A large playlist of a source that stores nothing yet may take the
  // publication of a scratch file (SyncOrchestratorSettings::
  // m3uScratchMinimumRows); a source's stored items keep their ids and user
  // data through the write by difference.
  bool firstLoad = false;
  // The row count is queried only for a playlist that reaches the minimum, so a smaller one goes
  // straight to the write by difference without this query.
  if (run->items >= context_.m3uScratchMinimumRows) {
    auto count = channels_.countBySource(sourceId);
    firstLoad = co_await std::move(count) == 0;
  }
  if (firstLoad) {
    const int64_t rows = run->items;
    // The first load reports steps instead of rows, so they are scaled to rows: step 3 of 4 with
    // 20000 rows shows 15000. The max keeps a step count of 0 from dividing by zero.
    M3uSyncRoad::StepProgress onStep = [onRows, rows](int done, int steps) {
      onRows(rows * done / std::max(steps, 1), rows);
    };
    auto publish = m3uRoad_.publishFirstLoad(ParsedCatalogueWriter::hold(std::move(run->catalogue)),
                                             std::move(onWritten), std::move(onStep));
    // The rows were moved out in the call above. Assigning an empty catalogue gives the moved-from
    // member a known state while the write is awaited.
    run->catalogue = {};
    run->diff = co_await std::move(publish);
  } else {
    auto apply = writer_.applyToDb(std::move(onWritten), std::move(run->catalogue), false,
                                   std::move(onRows));
    run->catalogue = {};
    run->diff = co_await std::move(apply);
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_->monotonic() - writeStart)
          .count();
  debug("[sync] " + sourceId + (firstLoad ? ": scratch publication" : ": diff-apply") +
        " done in " + std::to_string(ms) + "ms: inserted=" + std::to_string(run->diff.inserted) +
        " updated=" + std::to_string(run->diff.updated) +
        " deleted=" + std::to_string(run->diff.deleted));
}

// A QCoro task can be moved but not copied. The shared pointer lets this run and the queued job
// refer to the same one, and null means there is no push to wait for.
std::shared_ptr<QCoro::Task<void>> SyncOrchestrator::startPush(Run& run) {
  const bool pushesFilms = run.contentTypes.count(CatalogueContentType::movie) ||
                           run.contentTypes.count(CatalogueContentType::series);
  if (run.creds.isM3u() && run.unchanged) {
    // The backend already has what an unchanged playlist would push.
    return nullptr;
  }
  if (run.creds.isM3u()) {
    auto task =
        tracked(push_.pushUserCatalog(std::move(run.pushItems), run.profileId, run.sourceId));
    return std::make_shared<QCoro::Task<void>>(std::move(task));
  }
  if (!pushesFilms) return nullptr;
  // Unlike the M3U branch, which hands over the run's own items, this push reads the stored
  // titles, so it relies on the Xtream road having written them.
  auto task = tracked(push_.pushUserCatalogFromLocalPaged(run.profileId, run.sourceId));
  return std::make_shared<QCoro::Task<void>>(std::move(task));
}

void SyncOrchestrator::scheduleDeferredWork(const Run& run,
                                            const std::shared_ptr<QCoro::Task<void>>& push) {
  // A run without an execution context counts as foreground, just like one in blocking mode; the
  // remaining modes go to the background queue.
  const bool foreground = !run.execution || run.execution->mode == SyncExecutionMode::blocking;
  SyncEnrichmentQueue& queue = foreground ? foregroundQueue_ : backgroundQueue_;
  // What a large write held (rows, texts, the raised page cache) is freed
  // by now but stays resident in the allocator: once the deferred work is
  // done too, it is handed back, so that the next sync and the screens start
  // from what the catalogue needs. Not before: the hand-back holds the
  // allocator's locks for a few tens of milliseconds, which the UI thread
  // would feel while it shows the sync's progress.
  const bool giveBack =
      run.items >= kGiveBackMemoryAfterItems && !(run.creds.isM3u() && run.unchanged);
  // The job copies what it needs from the run, because it may start after the run is gone. It is
  // mutable so that it can drop its own lowPages at the end.
  SyncEnrichmentQueue::Job job = [this, push, types = run.contentTypes, creds = run.creds,
                                  profileId = run.profileId, sourceId = run.sourceId, giveBack,
                                  lowPages = run.lowPages]() mutable -> QCoro::Task<void> {
    // The failure is kept until the memory has been handed back, so a failed enrichment does not
    // skip that step. It then reaches whoever holds the task from the queue.
    std::exception_ptr failure;
    try {
      auto task = enrichment_.runDeferredEnrichment(push, types, creds, profileId, sourceId);
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    // With the limit of 20000, a run of exactly 20000 items qualifies and one of 19999 does not;
    // an unchanged playlist of 50000 does not either, as it wrote no rows.
    if (giveBack) {
      // The connections' caches and mappings: the writer's, which the
      // deferred work filled again after the publication had handed them
      // back, and the readers', which the checks, the push and the views'
      // first reads of the new catalogue filled; then what they freed.
      try {
        auto release = db_.releaseMemory();
        co_await std::move(release);
      } catch (const std::exception& e) {
        // Logged and not passed on, so the trim below and the release of lowPages still take
        // place.
        AppLogger::instance().warning("sync", std::string("Database memory kept: ") + e.what());
      }
      auto trim = [] { giveBackFreedMemory(); };
      co_await runInBackground(std::move(trim));
    }
    // Ends this job's hold when its work is done, not whenever the queue destroys the job, and
    // before a kept failure leaves the function.
    lowPages.reset();
    if (failure) std::rethrow_exception(failure);
  };
  // Tracked but not awaited: syncSourceTypes goes on to its complete event while the job may still
  // be queued.
  track(queue.schedule(std::move(job)), "sync_enrichment");
}

QCoro::Task<void> SyncOrchestrator::recordFailure(std::shared_ptr<Run> run,
                                                  std::exception_ptr error) {
  // A failure after the run had stopped, such as one while storing the state, keeps the time
  // already reported.
  if (!run->stoppedAt) run->stoppedAt = elapsed(*run);
  // Metrics and heartbeat are ended before the cancellation check, so a cancelled run, which
  // returns early below, leaves no timer running. A negative item count is passed on as 0.
  run->metrics.finish(std::max<int64_t>(run->items, 0), false);
  run->heartbeat.reset();
  if (isSyncCancellation(error)) {
    debug("[sync_orchestrator] syncSource " + run->sourceId + " cancelled");
    co_return;
  }
  AppLogger::instance().error("sync", "Source sync failed",
                              failureData(run->sourceId, run->phase, error, *run->stoppedAt));
  const std::string text = formatSyncErrorMessage(error, "en");
  try {
    auto mark = syncStates_.markError(run->sourceId, text);
    co_await std::move(mark);
  } catch (const std::exception& e) {
    // Swallowed on purpose of the caller's error: syncSourceTypes rethrows the first failure, and
    // an exception from here would replace it.
    debug("[sync_orchestrator] markError failed for " + run->sourceId + ": " + e.what());
  }
  // The description may quote a request that contains the panel's user name and password, so both
  // are handed to the redaction before the line is logged.
  debug("[sync_orchestrator] syncSource " + run->sourceId + " failed: " +
        redactSourceCredentials(describeException(error), run->creds.xtreamUsername,
                                run->creds.xtreamPassword));
}

// ---- M3U road ----

QCoro::Task<void> SyncOrchestrator::runM3uRoad(std::shared_ptr<Run> run) {
  // A playlist is one download, so the counts go from 0 of 1 to 1 of 1; progress within the file
  // shows in the byte text and in downloadFraction.
  SyncProgressEvent start = ev(*run, SyncPhase::download);
  start.processed = 0;
  start.total = 1;
  start.subLabel = "playlist";
  emitEvent(*run, std::move(start));

  std::weak_ptr<Run> weak = run;
  M3uRoadCallbacks callbacks;
  callbacks.onDownloadProgress = [this, weak](int64_t received, int64_t total) {
    auto r = weak.lock();
    if (!r || r->stoppedAt) return;
    r->metrics.networkProgress("playlist", received);
    // The metrics above see every report, while the throttle limits only the events sent to
    // listeners.
    if (!r->throttle.shouldEmit("playlist", received)) return;
    SyncProgressEvent e = ev(*r, SyncPhase::download);
    e.processed = 0;
    e.total = 1;
    e.message = formatSyncBytes(received, total);
    e.subLabel = "playlist";
    // Without a known size the fraction stays unset. 3 MB of 12 MB gives 0.25, and the clamp holds
    // it at 1 if more arrives than was announced.
    if (total >= 1) e.downloadFraction = std::clamp(double(received) / double(total), 0.0, 1.0);
    emitEvent(*r, std::move(e));
  };
  callbacks.onDownloaded = [this, weak] {
    auto r = weak.lock();
    if (!r) return;
    SyncProgressEvent downloaded = ev(*r, SyncPhase::download);
    downloaded.processed = 1;
    downloaded.total = 1;
    downloaded.subLabel = "playlist";
    emitEvent(*r, std::move(downloaded));
  };
  callbacks.isPublished = [this, weak](std::string playlistSha256) {
    return m3uPublished(weak, std::move(playlistSha256));
  };
  callbacks.onParseStart = [this, weak] {
    auto r = weak.lock();
    if (!r) return;
    emitEvent(*r, ev(*r, SyncPhase::parse));
    startHeartbeat(r, SyncPhase::parse);
  };
  // The rows built so far, out of the entries read.
  callbacks.onParseProgress = [this, weak](int64_t entries, int64_t rows) {
    auto r = weak.lock();
    if (!r || r->stoppedAt) return;
    SyncProgressEvent e = ev(*r, SyncPhase::parse);
    e.processed = rows;
    // Keeps the total from falling below the progress: 620 rows out of 500 entries show as 620 of
    // 620.
    e.total = std::max(entries, rows);
    emitEvent(*r, std::move(e));
    startHeartbeat(r, SyncPhase::parse);
  };

  std::exception_ptr failure;
  try {
    auto road = m3uRoad_.run(run->token, run->creds.url, run->sourceId, callbacks);
    M3uRoadResult result = co_await std::move(road);
    // An unchanged result returns right after this, leaving the run's catalogue empty; its items
    // and provider counts were set by m3uPublished.
    run->unchanged = result.unchanged;
    if (result.unchanged) co_return;
    run->catalogue = std::move(result.catalogue);
    run->epgUrl = std::move(result.epgUrl);
    run->identities = std::move(result.identities);
    run->playback = std::move(result.playback);
    // Copied out now, because the write takes the catalogue away and persistPublishedState needs
    // these counts after it.
    run->providerItemCounts = {{CatalogueContentType::movie, run->catalogue.providerMoviesCount},
                               {CatalogueContentType::series, run->catalogue.providerSeriesCount},
                               {CatalogueContentType::live, run->catalogue.providerLiveCount}};
  } catch (...) {
    failure = std::current_exception();
  }
  run->heartbeat.reset();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> SyncOrchestrator::m3uPublished(std::weak_ptr<Run> weak,
                                                 std::string playlistSha256) {
  std::shared_ptr<Run> run = weak.lock();
  if (!run) co_return false;
  // The hash covers the playlist's digest, the URL and the hidden categories, so hiding or showing
  // a category leads to a full write even when the file's bytes are the same.
  const std::string hash =
      CatalogueFingerprint::fromM3uPlaylist(playlistSha256, run->creds.url, run->hidden)
          .providerPayloadHash();
  // Set before any of the returns below: on a mismatch the run goes on to write, and
  // persistPublishedState stores this hash for the next comparison.
  run->providerPayloadHash = hash;
  // A panel's export takes catch-up data from the panel's answer as well,
  // which the playlist's bytes do not show: it is always read again.
  if (!isFullCatalogue(run->contentTypes) ||
      XtreamPlaylistConnection::fromUrl(run->creds.url, false)) {
    co_return false;
  }
  const std::optional<LocalSourceSyncState> stored = co_await syncStates_.byId(run->sourceId);
  // No stored state, a different hash or a missing item count each mean that nothing proves the
  // stored rows are current, so the playlist is processed in full.
  if (!stored || stored->providerPayloadHash != hash || !stored->lastSyncItemsCount) {
    co_return false;
  }
  const ContentSyncStates contentStates = co_await contentStates_->bySource(run->sourceId);
  std::map<CatalogueContentType, int64_t> provided;
  // Each type needs its provider count, since persistPublishedState writes them again for an
  // unchanged run. They gather in a local map, so a return of false leaves the run's own counts as
  // they were.
  for (CatalogueContentType type : allCatalogueContentTypes()) {
    auto it = contentStates.find(type);
    if (it == contentStates.end() || !it->second.providerItemsCount) co_return false;
    provided[type] = *it->second.providerItemsCount;
  }
  // Rows removed or added since (a purge, a partial write) need the full road.
  const int64_t rows = co_await channels_.countBySource(run->sourceId);
  // If the last sync recorded 1200 rows and 1150 are left, the answer is false although the
  // playlist's hash matches.
  if (rows != *stored->lastSyncItemsCount) co_return false;
  run->providerItemCounts = std::move(provided);
  run->items = rows;
  co_return true;
}

// ---- Xtream road (main-road side) ----

QCoro::Task<void> SyncOrchestrator::runXtreamRoad(std::shared_ptr<Run> run) {
  // These counts stand until the first network report, which brings the road's own number of
  // endpoints.
  SyncProgressEvent start = ev(*run, SyncPhase::download);
  start.processed = 0;
  start.total = 3;
  emitEvent(*run, std::move(start));

  std::weak_ptr<Run> weak = run;
  XtreamRoadCallbacks callbacks;
  callbacks.onNetworkProgress = [this, weak](int64_t completed, int64_t endpoints,
                                             const std::string& label, int64_t received,
                                             int64_t totalBytes) {
    auto r = weak.lock();
    if (!r || r->stoppedAt) return;
    // Parse progress starts a timer that reports the parse phase. Stopping it here keeps a beat
    // from switching the display back to parse while bytes are still arriving.
    r->heartbeat.reset();
    r->metrics.networkProgress(label, received);
    // Without a usable size the label's share is removed, so an old fraction does not stay in the
    // sum below.
    if (received < 0 || totalBytes < 1) {
      r->fractions.erase(label);
    } else {
      r->fractions[label] = std::clamp(double(received) / double(totalBytes), 0.0, 1.0);
    }
    // The shares are updated before the throttle is asked, so bytes from a skipped report still
    // count in the next event.
    if (!r->throttle.shouldEmit(label, received)) return;
    SyncProgressEvent e = ev(*r, SyncPhase::download);
    e.processed = completed;
    e.total = endpoints;
    if (received >= 0) e.message = formatSyncBytes(received, totalBytes);
    e.subLabel = label;
    if (!r->fractions.empty() || completed > 0) {
      // Finished endpoints count as 1 and open ones by their share: 1 done and another at 0.5, out
      // of 3, give 1.5 / 3 = 0.5. The clamp limits the result if an endpoint counts in both.
      double sum = double(completed);
      for (const auto& [_, f] : r->fractions) sum += f;
      e.downloadFraction = std::clamp(sum / double(std::max<int64_t>(endpoints, 1)), 0.0, 1.0);
    }
    emitEvent(*r, std::move(e));
  };
  callbacks.onParseProgress = [this, weak](int64_t processed, int64_t total,
                                           const std::string& label) {
    auto r = weak.lock();
    if (!r) return;
    SyncProgressEvent e = ev(*r, SyncPhase::parse);
    e.processed = processed;
    e.total = total;
    e.subLabel = label;
    emitEvent(*r, std::move(e));
    startHeartbeat(r, SyncPhase::parse);
  };
  callbacks.onUpsertStart = [this, weak] {
    auto r = weak.lock();
    if (!r) return;
    emitEvent(*r, ev(*r, SyncPhase::upsert));
    startHeartbeat(r, SyncPhase::upsert);
  };
  callbacks.onStoreProgress = [this, weak](int64_t stored, int64_t total) {
    auto r = weak.lock();
    if (!r || r->stoppedAt) return;
    SyncProgressEvent e = ev(*r, SyncPhase::upsert);
    e.processed = stored;
    e.total = total;
    emitEvent(*r, std::move(e));
    startHeartbeat(r, SyncPhase::upsert);
  };
  callbacks.onPublished = [this, weak](
                              int64_t items, std::string hash,
                              std::map<CatalogueContentType, std::string> hashes,
                              std::map<CatalogueContentType, int64_t> counts) -> QCoro::Task<void> {
    auto r = weak.lock();
    if (!r) co_return;
    // The three fields are set first because persistPublishedState reads them from the run.
    r->providerPayloadHash = hash;
    r->contentPayloadHashes = hashes;
    r->providerItemCounts = counts;
    auto persist = persistPublishedState(r, items);
    co_await std::move(persist);
    // Set only after the state is stored; if storing throws, the flag stays false.
    r->published = true;
  };

  auto road = xtreamRoad_.downloadParseWriteXtreamAdaptive(run->token, run->contentTypes,
                                                           run->creds, run->execution, callbacks,
                                                           run->profileId, run->sourceId);
  XtreamRoadResult result = co_await std::move(road);
  // The hashes and counts are taken from the result as well, so if the road did not call
  // onPublished, syncSourceTypes can still store the state from the run.
  run->diff = result.diff;
  run->providerPayloadHash = result.providerPayloadHash;
  run->contentPayloadHashes = result.contentPayloadHashes;
  run->providerItemCounts = result.providerItemCounts;
  run->items = result.total;
}

// ---- published state ----

QCoro::Task<void> SyncOrchestrator::logStoredCounts(std::string sourceId) {
  // Nobody awaits this task in the run, so it owns its copy of the source id, which stays valid
  // across the queries below.
  auto t0 = clock_->monotonic();
  const int64_t count = co_await channels_.countBySource(sourceId);
  auto t1 = clock_->monotonic();
  auto breakdown = co_await channels_.typeBreakdown(sourceId);
  auto t2 = clock_->monotonic();
  auto ms = [](auto d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  debug("[sync] " + sourceId + ": LocalChannels post-sync count=" + std::to_string(count) +
        " (count query: " + ms(t1 - t0) + "ms)");
  debug("[sync] " + sourceId + ": breakdown=" + breakdownText(breakdown) +
        " (breakdown query: " + ms(t2 - t1) + "ms)");
}

QCoro::Task<std::map<std::string, int64_t>> SyncOrchestrator::typeCountsOnWriter(
    std::string sourceId) {
  // On the writer: inside a publication this sees the rows about to commit.
  auto job = [sourceId](db::Connection& c) {
    std::map<std::string, int64_t> counts;
    auto rows =
        c.select("SELECT type, COUNT(*) FROM local_channels WHERE source_id = ? GROUP BY type",
                 db::args(sourceId));
    // GROUP BY returns no row for a type without items, so that type is missing from the map and
    // the reader has to treat it as 0.
    for (size_t i = 0; i < rows.size(); ++i) counts[rows[i][0].asText()] = rows[i][1].asInt();
    return counts;
  };
  co_return co_await db_.write(std::move(job));
}

// Stores the source's record first, then one entry for each content type of the run. Both callers
// shown run it as part of a publication or a catalogue transaction, and it reads the run's hashes
// and counts, which must be set before the call.
QCoro::Task<void> SyncOrchestrator::persistPublishedState(std::shared_ptr<Run> run, int64_t items) {
  throwIfCancelled(*run);
  const bool full = isFullCatalogue(run->contentTypes);
  std::optional<LocalSourceSyncState> stored;
  // A run of some types must not replace facts about the whole source. If a full sync stored 9000
  // items and a movie run brings 2000, the record keeps 9000 and the earlier payload hash; the
  // previous state is read for that.
  if (!full) stored = co_await syncStates_.byId(run->sourceId);

  SourceSyncRecord record;
  // A partial run records no connection version, since it does not show that the whole source was
  // read with that connection.
  record.connectionVersion = full ? run->connectionVersion : std::nullopt;
  // A partial run records its definition version only when it was given no connection version; a
  // full run records it in both cases.
  if (full || !run->connectionVersion) record.definitionVersion = run->definitionVersion;
  record.duration = elapsed(*run);
  record.itemsCount = items;
  if (!full && stored && stored->lastSyncItemsCount)
    record.itemsCount = *stored->lastSyncItemsCount;
  record.providerPayloadHash = run->providerPayloadHash;
  // Keeping the earlier hash lets a later full M3U run compare its playlist with the last full
  // payload.
  if (!full && stored && stored->providerPayloadHash) {
    record.providerPayloadHash = stored->providerPayloadHash;
  }
  auto mark = syncStates_.markSynced(run->sourceId, record);
  co_await std::move(mark);

  auto counts = co_await typeCountsOnWriter(run->sourceId);
  std::map<CatalogueContentType, ContentTypePublication> entries;
  // Types outside the run get no entry, so this call passes nothing about them.
  for (CatalogueContentType type : run->contentTypes) {
    ContentTypePublication p;
    auto it = counts.find(std::string(toName(type)));
    // A synced type without rows is recorded as 0, which differs from having no entry at all.
    p.itemsCount = it == counts.end() ? 0 : it->second;
    auto hash = run->contentPayloadHashes.find(type);
    if (hash != run->contentPayloadHashes.end()) p.payloadHash = hash->second;
    auto provided = run->providerItemCounts.find(type);
    // Without a provider count the field stays unset, and a later m3uPublished then refuses to
    // treat the playlist as unchanged.
    if (provided != run->providerItemCounts.end()) p.providerItemsCount = provided->second;
    entries[type] = p;
  }
  auto publish = contentStates_->markPublished(run->sourceId, entries);
  co_await std::move(publish);
  // Throws inside the caller's transaction, so a run cancelled during these writes fails there
  // instead of returning as if it were published.
  throwIfCancelled(*run);
}

// ---- the parts' runs ----

QCoro::Task<SyncResult> SyncOrchestrator::pushUserCatalogFromLocal(std::string profileId,
                                                                   std::string sourceId) {
  // Hands on the part's own task: no Run is created, so the heartbeat, the metrics and
  // recordFailure play no role here.
  return push_.pushUserCatalogFromLocal(std::move(profileId), std::move(sourceId));
}

QCoro::Task<void> SyncOrchestrator::hydrateSortMetadata(
    std::optional<SyncExecutionContext> execution, std::string profileId, std::string sourceId) {
  // Tracked like the engine's other background work: its callers let it go
  // on alone, and `shutDown` waits for it before the database it writes
  // goes.
  return tracked(enrichment_.hydrateSortMetadata(std::move(execution), std::move(profileId),
                                                 std::move(sourceId)));
}

QCoro::Task<void> SyncOrchestrator::refreshLiveFormats(std::string sourceId,
                                                       std::string profileId) {
  return probes_.refreshLiveFormats(std::move(sourceId), std::move(profileId));
}

// Both ids are plain strings and the profile comes first here, while refreshLiveFormats takes the
// source first; swapped arguments would still compile.
QCoro::Task<bool> SyncOrchestrator::detectCatchupModeForSource(std::string profileId,
                                                               std::string sourceId) {
  return probes_.detectCatchupModeForSource(std::move(profileId), std::move(sourceId));
}

}  // namespace ombrix
