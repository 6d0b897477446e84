#include "core/sync/source_actions.h"

#include <QTimer>

#include "core/async/async.h"
#include "core/http/http_exception.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_orchestrator.h"

namespace ombrix {

// The state of one listened `syncWithProgress` stream.
struct SourceActions::Session {
  SyncCoordinator* coordinator = nullptr;
  std::string profileId;
  std::string sourceId;
  Source source;
  SyncWithProgressOptions options;
  state::StreamObserver<SyncProgress> out;
  bool closed = false;
  std::optional<state::StreamSubscription> events;
  CancelToken runToken;  // the run's own token, never the caller's
  CancelToken::Subscription callerCancel;
  std::string lastPhase = "starting";

  void deliver(const SyncProgress& value) {
    if (!closed && out.onValue) out.onValue(value);
  }
  // Stops following the events and closes the stream (once).
  void cleanup() {
    if (events) {
      events->cancel();
      events.reset();
    }
    callerCancel.reset();
    if (closed) return;
    closed = true;
    if (out.onDone) out.onDone();
  }
};

SourceActions::SourceActions(http::HttpClient& backend, std::string profileId,
                             SyncCoordinator& coordinator, SyncOrchestrator& orchestrator,
                             std::shared_ptr<LocalSourceSyncStateRepository> syncState)
    : backend_(backend),
      profileId_(std::move(profileId)),
      coordinator_(coordinator),
      orchestrator_(orchestrator),
      syncState_(std::move(syncState)) {}

std::optional<SyncProgress> SourceActions::mapOrchestratorEvent(const SyncProgressEvent& event) {
  SyncProgress p;
  switch (event.phase) {
    case SyncPhase::credentials:
      p.phase = "connecting";
      return p;
    case SyncPhase::download:
      p.phase = "downloading";
      p.current = event.processed.value_or(0);
      p.total = event.total.value_or(0);
      p.subLabel = event.subLabel;
      p.byteMessage = event.message;
      p.downloadFraction = event.downloadFraction;
      return p;
    case SyncPhase::parse:
      p.phase = "parsing";
      return p;
    case SyncPhase::upsert:
      p.phase = "storing";
      p.current = event.processed.value_or(0);
      p.total = event.total.value_or(0);
      p.knownTotal = event.total;
      return p;
    case SyncPhase::push:
      p.phase = "pushing_user_catalog";
      return p;
    case SyncPhase::analyze:
      p.phase = "cleanup";
      return p;
    case SyncPhase::complete:
    case SyncPhase::error:
      return std::nullopt;
  }
  return std::nullopt;
}

state::ValueStream<SyncProgress> SourceActions::syncWithProgress(std::string sourceId,
                                                                 Source source,
                                                                 SyncWithProgressOptions options) {
  SyncCoordinator* coordinator = &coordinator_;
  SyncOrchestrator* orchestrator = &orchestrator_;
  const std::string profileId = profileId_;
  return state::ValueStream<SyncProgress>([=](state::StreamObserver<SyncProgress> observer) {
    auto session = std::make_shared<Session>();
    session->coordinator = coordinator;
    session->profileId = profileId;
    session->sourceId = sourceId;
    session->source = source;
    session->options = options;
    session->out = std::move(observer);
    std::weak_ptr<Session> weak = session;

    session->events = orchestrator->progress().listen(state::StreamObserver<SyncProgressEvent>{
        [weak](const SyncProgressEvent& e) {
          auto s = weak.lock();
          if (!s || e.sourceId != s->sourceId || e.profileId != s->profileId) return;
          s->lastPhase = toString(e.phase);
          if (s->closed) return;
          if (auto value = mapOrchestratorEvent(e)) s->deliver(*value);
        },
        {},
        {}});

    if (options.cancelToken) {
      if (options.cancelToken->isCancelled()) {
        session->cleanup();
        return state::StreamSubscription();
      }
      session->callerCancel = options.cancelToken->onCancel([weak](const std::string&) {
        QTimer::singleShot(0, [weak] {
          if (auto s = weak.lock()) {
            s->runToken.cancel("catalogue_sync_cancelled");
            s->cleanup();
          }
        });
      });
    }

    detach(runSession(session), "source_sync");
    return state::StreamSubscription([weak] {
      auto s = weak.lock();
      if (!s) return;
      s->runToken.cancel("catalogue_sync_cancelled");
      s->closed = true;  // the listener has gone: nothing more is delivered
      s->cleanup();
    });
  });
}

QCoro::Task<void> SourceActions::runSession(std::shared_ptr<Session> session) {
  SyncOneOptions run;
  run.cancelToken = session->runToken;
  run.connectionVersion = session->source.connectionVersion;
  run.definitionVersion = session->source.definitionVersion;
  run.contentTypes = session->options.contentTypes;
  run.execution = session->options.execution;

  std::optional<SyncProgress> last;
  try {
    auto task = session->coordinator->syncOne(session->sourceId, session->profileId, run);
    co_await std::move(task);
    last = SyncProgress{};
    last->phase = "done";
    last->result = SyncCompletion{session->sourceId};
  } catch (const http::HttpException& e) {
    last = SyncProgress{};
    last->phase = "error";
    if (e.kind() == http::HttpErrorKind::cancelled) {
      last->message = "Cancelled";
    } else {
      last->message = e.what();
      last->error = std::current_exception();
    }
  } catch (const std::exception& e) {
    last = SyncProgress{};
    last->phase = "error";
    last->message = e.what();
    last->error = std::current_exception();
  }
  if (last) session->deliver(*last);
  session->cleanup();
}

}  // namespace ombrix
