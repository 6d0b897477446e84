/*
 * Streams the progress of a source's catalogue sync and sends edits of source records to the
 * backend. A listened stream owns a Session that follows the orchestrator's events while
 * runSession awaits the run, delivers the closing value and closes the stream. A full sync goes
 * through the synchronizer, which calls back into runFullCatalogueSync; a partial one becomes a
 * DirectCatalogueSyncRun, and both reach SyncCoordinator::syncOne. The runSession coroutine keeps
 * the Session alive while callbacks hold weak pointers, so a late event finds nothing to act on.
 * Edits wait for the backend's answer before they touch hooks or cached lists.
 */
#include "core/sync/source_actions.h"

#include <cctype>

#include <QDebug>
#include <QTimer>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/cache_service.h"
#include "core/sources/sync_failure.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_orchestrator.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

constexpr const char* kRunCancelReason = "catalogue_sync_cancelled";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string syncTextLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isAbsoluteWebAddress(const std::string& url) {
  const std::string lower = syncTextLower(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// A partial sync: the coordinator's run behind the synchronizer's handle.
class DirectCatalogueSyncRun final : public CatalogueSyncRun {
 public:
  // The sync starts here, not in completed(): QCoro tasks run at once up to their first
  // suspension. The body may use token_, done_ and result_ because their initializers have already
  // run.
  DirectCatalogueSyncRun(SyncCoordinator& coordinator, std::string sourceId, std::string profileId,
                         SyncOneOptions options)
      : sourceId_(std::move(sourceId)) {
    // Replaces whatever token the options carried, so that cancel() on this object is what stops
    // the run.
    options.cancelToken = token_;
    detach(fill(coordinator, sourceId_, std::move(profileId), std::move(options), done_, result_),
           "catalogue_sync_direct");
  }

  // Copies the members into locals before the wait, so the coroutine does not reach through this
  // once it has suspended and the run object may be released meanwhile. The result is read only
  // after the wait, when fill has written it.
  QCoro::Task<CatalogueSourceResult> completed() override {
    auto done = done_;
    auto result = result_;
    const std::string sourceId = sourceId_;
    co_await done->wait();
    co_return CatalogueSourceResult{sourceId, result->items, result->elapsed, result->inserted,
                                    result->updated};
  }
  void cancel() override { token_.cancel(kRunCancelReason); }

 private:
  // Static, with its own shared pointers to the completion and the result, so the detached
  // coroutine does not depend on the run object's lifetime. The coordinator is held by reference
  // and has to outlive it.
  static QCoro::Task<void> fill(SyncCoordinator& coordinator, std::string sourceId,
                                std::string profileId, SyncOneOptions options,
                                std::shared_ptr<SharedCompletion> done,
                                std::shared_ptr<SyncResult> result) {
    try {
      auto run = coordinator.syncOne(sourceId, profileId, options);
      *result = co_await std::move(run);
      // Comes after the result is stored, since completing first would let a waiter read the
      // default values.
      done->complete();
    } catch (...) {
      // Keeps the failure for whoever awaits completed() instead of letting it escape into the
      // detached task.
      done->fail(std::current_exception());
    }
  }

  std::string sourceId_;
  CancelToken token_;
  std::shared_ptr<SharedCompletion> done_ = std::make_shared<SharedCompletion>();
  std::shared_ptr<SyncResult> result_ = std::make_shared<SyncResult>();
};

// Carries the source id only, as a sign of life for the synchronizer. The counts shown to the user
// travel separately, through the Session's own listener on the orchestrator.
CatalogueSyncProgress mapCatalogueProgress(const SyncProgressEvent& event) {
  return CatalogueSyncProgress{event.sourceId};
}

// The synchronizer's runner: one full sync through the coordinator, its
// progress ticks taken from the orchestrator's events of the source.
QCoro::Task<CatalogueSourceResult> runFullCatalogueSync(SyncCoordinator* coordinator,
                                                        SyncOrchestrator* orchestrator,
                                                        CatalogueSyncRequest request) {
  // Bridges two kinds of cancellation: the request's own signal is passed on to a CancelToken, the
  // form that syncOne takes through its options.
  CancelToken token;
  request.cancellation->onCancel([token] { token.cancel(kRunCancelReason); });
  const std::string sourceId = request.sourceId;
  const std::string profileId = request.profileId;
  auto onProgress = request.onProgress;
  // Listens before syncOne is called so that the first events of the run are not missed.
  state::StreamSubscription events =
      orchestrator->progress().listen(state::StreamObserver<SyncProgressEvent>{
          [sourceId, profileId, onProgress](const SyncProgressEvent& e) {
            // The orchestrator's stream is not limited to this run, so events of another source,
            // or of the same source under another profile, are dropped.
            if (e.sourceId != sourceId || e.profileId != profileId) return;
            if (onProgress) onProgress(mapCatalogueProgress(e));
          },
          {},
          {}});
  SyncOneOptions options;
  options.cancelToken = token;
  options.connectionVersion = request.connectionVersion;
  options.definitionVersion = request.definitionVersion;
  SyncResult result;
  try {
    auto run = coordinator->syncOne(sourceId, profileId, options);
    result = co_await std::move(run);
  } catch (...) {
    // The listener is ended on this path as well as after success; otherwise ticks could still
    // reach onProgress after the run has failed.
    events.cancel();
    throw;
  }
  events.cancel();
  co_return CatalogueSourceResult{sourceId, result.items, result.elapsed, result.inserted,
                                  result.updated};
}

// Joins the names with commas in the set's iteration order. An empty set gives empty text, which
// differs from an absent set, reported by the caller as "all".
std::string joinContentTypes(const CatalogueContentTypeSet& types) {
  std::string out;
  for (CatalogueContentType type : types) {
    if (!out.empty()) out += ",";
    out += std::string(toName(type));
  }
  return out;
}

}  // namespace

// The state of one listened `syncWithProgress` stream.
struct SourceActions::Session {
  // Not owned; the coordinator must outlive the session.
  SyncCoordinator* coordinator = nullptr;
  std::optional<ScheduledCatalogueSynchronizer> synchronizer;
  std::string profileId;
  std::string sourceId;
  Source source;
  SyncWithProgressOptions options;
  state::StreamObserver<SyncProgress> out;
  // Once true, no value and no onDone reaches the listener. It is set by cleanup, or beforehand by
  // a listener that leaves.
  bool closed = false;
  std::optional<state::StreamSubscription> events;
  std::shared_ptr<CatalogueSyncRun> run;
  CancelToken::Subscription callerCancel;
  // The phase named in a failure report; it keeps this value if the run fails before its first
  // event.
  std::string lastPhase = "starting";

  void deliver(const SyncProgress& value) {
    if (!closed && out.onValue) out.onValue(value);
  }
  // Stops following the events and closes the stream (once).
  void cleanup() {
    // Runs before the closed check because a departing listener sets closed first, and the event
    // subscription must still be released then.
    if (events) {
      events->cancel();
      events.reset();
    }
    callerCancel.reset();
    if (closed) return;
    // Set before onDone is called, so a cleanup triggered from inside onDone returns early and
    // does not announce the end twice.
    closed = true;
    if (out.onDone) out.onDone();
  }
};

// The synchronizer is given the member profileId_, since the parameter has been moved from by
// then; this relies on profileId_ being declared before synchronizer_. The runner captures the two
// pointers rather than this, so a copy of the synchronizer does not refer back to this object.
SourceActions::SourceActions(http::HttpClient& backend, std::string profileId,
                             SyncCoordinator& coordinator, SyncOrchestrator& orchestrator,
                             std::shared_ptr<LocalSourceSyncStateRepository> syncState)
    : backend_(backend),
      profileId_(std::move(profileId)),
      coordinator_(coordinator),
      orchestrator_(orchestrator),
      syncState_(std::move(syncState)),
      synchronizer_(
          [coordinator = &coordinator, orchestrator = &orchestrator](CatalogueSyncRequest request) {
            return runFullCatalogueSync(coordinator, orchestrator, std::move(request));
          },
          profileId_) {}

// Turns missing counts into 0. An upsert event with 500 processed and no total becomes current
// 500, total 0 and an empty knownTotal, which lets the reader tell an unknown total from a real
// zero.
std::optional<SyncProgress> SourceActions::mapOrchestratorEvent(const SyncProgressEvent& event) {
  SyncProgress p;
  switch (event.phase) {
    case SyncPhase::credentials:
      return SyncProgress::connecting;
    case SyncPhase::download:
      p.phase = "downloading";
      p.current = event.processed.value_or(0);
      p.total = event.total.value_or(0);
      p.subLabel = event.subLabel;
      p.byteMessage = event.message;
      p.downloadFraction = event.downloadFraction;
      return p;
    case SyncPhase::parse:
      // The rows read so far, when the parse tells them.
      p = SyncProgress::parsing;
      p.current = event.processed.value_or(0);
      p.total = event.total.value_or(0);
      return p;
    case SyncPhase::upsert:
      p.phase = "storing";
      p.current = event.processed.value_or(0);
      p.total = event.total.value_or(0);
      p.knownTotal = event.total;
      return p;
    case SyncPhase::push:
      return SyncProgress::pushingUserCatalog;
    case SyncPhase::analyze:
      return SyncProgress::cleanup;
    case SyncPhase::complete:
    case SyncPhase::error:
      return std::nullopt;
  }
  // Reached only by a value outside the listed phases; it also gives every path a return.
  return std::nullopt;
}

// Decides by type first and by text last. A SyncFailure of provider origin is expected at once, an
// HTTP answer with a positive status is judged by that status alone, and everything else is
// searched for known phrases. A null pointer or an exception not derived from std::exception
// counts as unexpected.
bool SourceActions::isExpectedSyncConnectivityFailure(const std::exception_ptr& error) {
  if (!error) return false;
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const SyncFailure& failure) {
    if (failure.origin() == "provider") return true;
    // A mapped transport failure keeps the client's text in its details.
    text = std::string(failure.what()) + " " + failure.details().value_or("");
  } catch (const http::HttpException& e) {
    if (e.kind() == http::HttpErrorKind::badResponse && e.response() && e.response()->status > 0) {
      const int status = e.response()->status;
      if (status == 401 || status == 404 || status == 421 || status == 451) return true;
      const bool toProvider = e.request() && isAbsoluteWebAddress(e.request()->url);
      if (!toProvider) return false;
      return status == 403 || status >= 500;
    }
    text = e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    return false;
  }
  // The entries must stay in lower case, because the text is lowered before the search.
  // "Connection Refused by peer" then matches "connection refused".
  static const char* const kMarkers[] = {
      "connection closed",      "connection reset",
      "connection abort",       "connection refused",
      "socket has been closed", "network is unreachable",
      "failed host lookup",     "no address associated with hostname",
      "handshakeexception",     "connection timeout",
      "connect timeout",        "receive timeout",
      "status code of 520",     "status code of 512",
      "status code of 502",     "status code of 503",
      "status code of 504",     "status code of 524",
      "status code of 404",     "status code of 451",
      "status code of 401",     "status code of 403",
      "status code of 421"};
  const std::string lower = syncTextLower(text);
  for (const char* marker : kMarkers)
    if (lower.find(marker) != std::string::npos) return true;
  return false;
}

// Builds and sends the report for a failure that isExpectedSyncConnectivityFailure has rejected,
// which is why the tag below is a fixed "false". The error must not be null, as it is rethrown to
// find its type. A std::exception raised while reporting is logged and goes no further, so the
// stream can still deliver its error value.
void SourceActions::_safeCaptureException(const std::exception_ptr& error, const Session& session) {
  try {
    std::string errorText = "unknown error";
    std::optional<int> httpStatus;
    std::optional<std::string> httpType;
    try {
      std::rethrow_exception(error);
    } catch (const SyncFailure& failure) {
      errorText = failure.what();
      httpStatus = failure.httpStatus();
    } catch (const http::HttpException& e) {
      errorText = e.what();
      httpType = http::toString(e.kind());
      if (e.response()) httpStatus = e.response()->status;
    } catch (const std::exception& e) {
      errorText = e.what();
    } catch (...) {
    }
    // httpStatus and httpType stay empty for errors that are not HTTP related, and their keys are
    // then left out rather than sent blank.
    Telemetry::Data context{
        {"phase", session.lastPhase},
        {"source_type", session.source.isXtream() ? "xtream" : "m3u"},
        {"content_scope",
         session.options.contentTypes ? joinContentTypes(*session.options.contentTypes) : "all"},
        {"is_tvos", "false"}};
    if (httpType) context["dio_type"] = *httpType;
    if (httpStatus) context["http_status"] = std::to_string(*httpStatus);
    // Provider errors may carry panel addresses with the account's user
    // name and password: every text leaves redacted.
    for (auto& [key, value] : context) value = redactLogText(value);
    const Telemetry::Data tags{{"feature", "catalogue_sync"},
                               {"sync.phase", session.lastPhase},
                               {"sync.expected_connectivity_failure", "false"},
                               {"database.engine", "native"}};
    Telemetry::instance().captureException(redactLogText(errorText), "",
                                           redactLogText("syncWithProgress: V3 sync threw"), tags,
                                           Telemetry::Contexts{{"catalogue_sync", context}});
  } catch (const std::exception& e) {
    qCDebug(lcSync).noquote() << "SourceActions: Telemetry.captureException failed: "
                              << QString::fromStdString(redactLogText(e.what()));
  }
}

// Adds this instance's profile to the call and lets the orchestrator's errors pass to the caller.
QCoro::Task<void> SourceActions::refreshLiveFormats(std::string sourceId) {
  auto refreshing = orchestrator_.refreshLiveFormats(std::move(sourceId), profileId_);
  co_await std::move(refreshing);
}

// Both a failed request and a reply that does not parse surface to the caller; nothing is cached
// here.
QCoro::Task<XtreamCredentials> SourceActions::getXtreamCredentials(std::string sourceId) {
  const std::string path = "/profiles/" + profileId_ + "/sources/" + sourceId + "/credentials";
  auto request = backend_.get(path);
  http::HttpResponse response = co_await std::move(request);
  co_return XtreamCredentials::fromJson(response.json());
}

// The Xtream fields are written in every case, with empty text for absent ones, so an edit has to
// carry the values it wants to keep. Only epg_url can be missing from the body: an absent field
// omits the key, and a present null writes it as empty text.
nlohmann::ordered_json SourceActions::updateBody(const SourceEdit& edit) {
  nlohmann::ordered_json body;
  body["name"] = edit.name;
  body["url"] = edit.url;
  body["is_active"] = edit.isActive;
  body["xtream_host"] = edit.xtreamHost.value_or("");
  body["xtream_username"] = edit.xtreamUsername.value_or("");
  body["xtream_password"] = edit.xtreamPassword.value_or("");
  if (edit.epgUrl.isPresent()) body["epg_url"] = edit.epgUrl.optional().value_or("");
  return body;
}

// With enabled true, everyDays 7 and liveOnStartup true, the body holds enabled,
// auto_sync_every_days 7, auto_sync_live_on_startup true, and null for the movie and series flags.
// The other three intervals do not appear.
nlohmann::ordered_json SourceActions::autoSyncBody(const SourceAutoSyncEdit& edit) {
  nlohmann::ordered_json body;
  body["enabled"] = edit.enabled;
  const std::pair<const char*, const std::optional<int64_t>*> intervals[] = {
      {"auto_sync_every_days", &edit.everyDays},
      {"auto_sync_live_every_days", &edit.liveEveryDays},
      {"auto_sync_movie_every_days", &edit.movieEveryDays},
      {"auto_sync_series_every_days", &edit.seriesEveryDays}};
  for (const auto& [key, value] : intervals) {
    // The first star follows the pointer to the edit's field, the second reads the optional, which
    // the condition has shown to be set.
    if (*value) body[key] = **value;
  }
  const std::pair<const char*, const std::optional<bool>*> flags[] = {
      {"auto_sync_live_on_startup", &edit.liveOnStartup},
      {"auto_sync_movie_on_startup", &edit.movieOnStartup},
      {"auto_sync_series_on_startup", &edit.seriesOnStartup}};
  for (const auto& [key, value] : flags) {
    // Both branches are spelled as ordered_json because a bool and a nullptr have no common type
    // for the conditional.
    body[key] = *value ? nlohmann::ordered_json(**value) : nlohmann::ordered_json(nullptr);
  }
  return body;
}

// The shared tail of update and updateAutoSync, run after the backend has accepted the edit. The
// device copy is patched before the cached lists are dropped, so a list read again after the drop
// can find the new record on the device.
QCoro::Task<Source> SourceActions::finishEdit(http::HttpResponse response) {
  const nlohmann::json reply = response.json();
  // Has to precede the access below: on a const json object, operator[] with a missing key is
  // undefined behaviour rather than an exception.
  if (!reply.is_object() || !reply.contains("source") || !reply["source"].is_object()) {
    throw FormatException("The reply holds no source");
  }
  Source source = Source::fromJson(reply["source"]);
  if (hooks_.patchDeviceCopy) co_await hooks_.patchDeviceCopy(profileId_, source);
  co_await CacheService::invalidateSourceLists(profileId_);
  co_return source;
}

QCoro::Task<Source> SourceActions::update(std::string sourceId, SourceEdit edit) {
  http::HttpRequest request;
  request.method = "PUT";
  request.url = "/profiles/" + profileId_ + "/sources/" + sourceId;
  // Converting to plain json sorts the keys by name, so the order in which updateBody adds them is
  // not kept in the request.
  request.json(nlohmann::json(updateBody(edit)));
  http::HttpResponse response = co_await backend_.send(std::move(request));
  // Done only once the backend has taken the edit, and before the reply is examined, so a reply
  // without a source still leaves the recordings suspended. The empty profile means the suspension
  // is not limited to one profile, unlike in unlink.
  if (!edit.isActive && hooks_.suspendRecordings) {
    co_await hooks_.suspendRecordings(sourceId, std::nullopt);
  }
  co_return co_await finishEdit(std::move(response));
}

QCoro::Task<Source> SourceActions::updateAutoSync(std::string sourceId, SourceAutoSyncEdit edit) {
  http::HttpRequest request;
  request.method = "PUT";
  request.url = "/profiles/" + profileId_ + "/sources/" + sourceId + "/auto-sync";
  request.json(nlohmann::json(autoSyncBody(edit)));
  http::HttpResponse response = co_await backend_.send(std::move(request));
  co_return co_await finishEdit(std::move(response));
}

QCoro::Task<void> SourceActions::link(std::string sourceId) {
  auto posting =
      backend_.post("/profiles/" + profileId_ + "/sources/" + sourceId + "/link", http::HttpBody{});
  co_await std::move(posting);
}

// A failed request throws before the hook, so recordings go on while the link still exists. The
// suspension names this profile only.
QCoro::Task<void> SourceActions::unlink(std::string sourceId) {
  http::HttpRequest request;
  request.method = "DELETE";
  request.url = "/profiles/" + profileId_ + "/sources/" + sourceId;
  co_await backend_.send(std::move(request));
  if (hooks_.suspendRecordings) co_await hooks_.suspendRecordings(sourceId, profileId_);
}

// Nothing starts until the stream is listened to. The listener works on copied values and on
// pointers to the coordinator and orchestrator, and runSession is static, so the SourceActions
// object itself is not used later. Sharing one full run between streams rests on the copied
// synchronizer.
state::ValueStream<SyncProgress> SourceActions::syncWithProgress(
    const std::string& sourceId, const Source& source, const SyncWithProgressOptions& options) {
  SyncCoordinator* coordinator = &coordinator_;
  SyncOrchestrator* orchestrator = &orchestrator_;
  const ScheduledCatalogueSynchronizer synchronizer = synchronizer_;
  const std::string profileId = profileId_;
  return state::ValueStream<SyncProgress>([=](state::StreamObserver<SyncProgress> observer) {
    auto session = std::make_shared<Session>();
    session->coordinator = coordinator;
    session->synchronizer = synchronizer;
    session->profileId = profileId;
    session->sourceId = sourceId;
    session->source = source;
    session->options = options;
    session->out = std::move(observer);
    std::weak_ptr<Session> weak = session;

    // Subscribed before the run starts, so its first events already find a listener.
    session->events = orchestrator->progress().listen(state::StreamObserver<SyncProgressEvent>{
        [weak](const SyncProgressEvent& e) {
          auto s = weak.lock();
          if (!s || e.sourceId != s->sourceId || e.profileId != s->profileId) return;
          // Recorded even for phases that map to no value, so a failure report names the latest
          // phase seen.
          s->lastPhase = toString(e.phase);
          if (s->closed) return;
          if (auto value = mapOrchestratorEvent(e)) s->deliver(*value);
        },
        {},
        {}});

    if (options.cancelToken) {
      // A token cancelled beforehand ends the stream with onDone alone; no run is created.
      if (options.cancelToken->isCancelled()) {
        session->cleanup();
        return state::StreamSubscription();
      }
      // The token's callbacks run inside `cancel`: the run is stopped from
      // the event loop.
      session->callerCancel = options.cancelToken->onCancel([weak](const std::string&) {
        // Cleanup drops the very subscription whose callback is executing, which is another reason
        // to leave cancel first. The session may be gone when the timer fires, hence the second
        // lock.
        QTimer::singleShot(0, [weak] {
          if (auto s = weak.lock()) {
            if (s->run) s->run->cancel();
            s->cleanup();
          }
        });
      });
    }

    // The coroutine runs at once up to its first suspension, so the run is normally in place
    // before the subscription below can be cancelled. Its shared pointer is what keeps the session
    // alive from here on.
    detach(runSession(session), "source_sync");
    return state::StreamSubscription([weak] {
      auto s = weak.lock();
      if (!s) return;
      // Because closed is already true, cleanup releases the subscriptions but does not call
      // onDone. Cancelling through the caller's token differs: there the listener is still present
      // and gets onDone.
      s->closed = true;  // the listener has gone: nothing more is delivered
      if (s->run) s->run->cancel();
      s->cleanup();
    });
  });
}

QCoro::Task<void> SourceActions::runSession(std::shared_ptr<Session> session) {
  // An empty but present set of content types already makes the sync partial; only the absence of
  // both options makes it full and shareable through the synchronizer.
  const bool full = !session->options.contentTypes && !session->options.execution;
  if (full) {
    session->run = session->synchronizer->refresh(
        session->sourceId, session->source.connectionVersion, session->source.definitionVersion,
        session->options.background ? CatalogueSyncPriority::background
                                    : CatalogueSyncPriority::userInitiated);
  } else {
    SyncOneOptions run;
    run.connectionVersion = session->source.connectionVersion;
    run.definitionVersion = session->source.definitionVersion;
    run.contentTypes = session->options.contentTypes;
    run.execution = session->options.execution;
    session->run = std::make_shared<DirectCatalogueSyncRun>(
        *session->coordinator, session->sourceId, session->profileId, std::move(run));
  }

  std::optional<SyncProgress> last;
  // A reference of its own keeps the run alive across the wait.
  std::shared_ptr<CatalogueSyncRun> run = session->run;
  std::exception_ptr failure;
  try {
    auto completed = run->completed();
    co_await std::move(completed);
    last = SyncProgress{};
    last->phase = "done";
    last->result = SyncCompletion{session->sourceId};
  } catch (...) {
    // Keeps the exception so it can be sorted, reported and delivered below, outside the handler.
    failure = std::current_exception();
  }
  if (failure) {
    // Three endings are told apart. A CatalogueSyncCancelled closes the stream without a value, a
    // cancelled transfer shows "error" with the message "Cancelled" but no error object, and any
    // other failure carries both its text and the exception.
    enum class Ending { leaseCancelled, transferCancelled, failed };
    Ending ending = Ending::failed;
    try {
      std::rethrow_exception(failure);
    } catch (const CatalogueSyncCancelled&) {
      ending = Ending::leaseCancelled;
    } catch (const http::HttpException& e) {
      if (e.kind() == http::HttpErrorKind::cancelled) ending = Ending::transferCancelled;
    } catch (...) {
    }
    if (ending == Ending::transferCancelled) {
      last = SyncProgress{};
      last->phase = "error";
      last->message = "Cancelled";
    } else if (ending == Ending::failed) {
      // Expected connectivity failures skip only the report; the listener still receives the error
      // value.
      if (!isExpectedSyncConnectivityFailure(failure)) _safeCaptureException(failure, *session);
      last = SyncProgress{};
      last->phase = "error";
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        last->message = e.what();
      } catch (...) {
        last->message = "Unknown error";
      }
      last->error = failure;
    }
  }
  // Must come before cleanup, which sets closed and would make deliver drop the value. If the
  // listener has already left, both calls change nothing it can see.
  if (last) session->deliver(*last);
  session->cleanup();
}

}  // namespace ombrix
