/*
 * A run lives in one shared RunState, which the probe coroutines, the time limit and the cancel
 * function read and change. The probes start together, and their results pass through update and
 * publish, which keep the newest report and send it to the stream. A run ends with a verdict from
 * classify, an error through fail, the time limit or a cancel. The flags cancelled, ending and
 * closed settle which of these wins, so code that resumes after waiting for a probe checks them
 * before it touches the report.
 */
#include "core/sources/source_diagnostic_service.h"

#include <QTimer>
#include <QUrl>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/text/ascii_text.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

using Id = DiagnosticCheckId;
using Status = DiagnosticCheckStatus;

// The coroutines of a run take a shared pointer to this state by value, so it lives until the last
// of them returns.
struct RunState {
  std::shared_ptr<IoSourceDiagnosticProbes> probes;
  // Not owned, like the telemetry pointer below; both objects must outlive the run, not just the
  // service.
  Clock* clock = nullptr;
  Telemetry* telemetry = nullptr;
  SourceDiagnosticTarget target;
  state::StreamController<SourceDiagnosticReport> controller;
  SourceDiagnosticReport current;
  // Set before cancelRun waits for anything. From then on publish and update drop what they are
  // given, and finish leaves closing the stream to cancelRun, which still has a report to add.
  bool cancelled = false;
  bool closed = false;
  // Set once the run is being ended by its time limit or an error: late
  // probe results are dropped from then on.
  bool ending = false;
  std::unique_ptr<ClockTimer> timer;
};

using Run = std::shared_ptr<RunState>;

// `closing` lets the final report through once `ending` is set, because onTimeLimit sets that flag
// first and publishes afterwards. It does not override `closed` or `cancelled`.
void publish(RunState& run, SourceDiagnosticReport report, bool closing = false) {
  if (run.closed || run.cancelled || (run.ending && !closing)) return;
  run.current = std::move(report);
  run.controller.add(run.current);
}

// Replaces the matching check in a copy of the list and publishes a new report. Other fields of
// `current`, such as an account stored just before, are carried along by copyWith.
void update(RunState& run, Id id, const DiagnosticProbeResult& result) {
  if (run.closed || run.cancelled || run.ending) return;
  std::vector<DiagnosticCheck> checks = run.current.checks;
  for (DiagnosticCheck& check : checks) {
    if (check.id != id) continue;
    check.status = result.status;
    check.code = result.code;
    check.latency = result.latency;
  }
  publish(run, run.current.copyWith({.checks = std::move(checks)}));
}

// finish, onTimeLimit and cancelRun can reach this in the same run; the flag makes a second call
// do nothing.
void close(RunState& run) {
  if (run.closed) return;
  run.closed = true;
  run.controller.close();
}

// The end of a run: its timer stops, its probes are cancelled and, unless it
// was cancelled, its stream closes.
QCoro::Task<void> finish(Run run) {
  run->timer.reset();
  co_await run->probes->cancel();
  if (!run->cancelled) close(*run);
}

// When several tasks fail, the first sets `ending` before it waits for anything, so later ones
// return at once and their errors are not reported.
QCoro::Task<void> fail(Run run, std::string errorText) {
  if (run->closed || run->cancelled || run->ending) co_return;
  bool reported = true;
  try {
    const Telemetry::Data tags{{"feature", "source_diagnostic"},
                               {"diagnostic.stage", "run_probes"}};
    Telemetry::Contexts contexts;
    contexts["diagnostic"] =
        Telemetry::Data{{"stage", "run_probes"}, {"source_type", run->target.sourceType}};
    run->telemetry->captureException(redactLogText(errorText), "",
                                     std::string("source diagnostic probe execution failed"), tags,
                                     contexts);
  } catch (...) {
    reported = false;
  }
  if (!reported) {
    // The stream ends without a closing report.
    run->ending = true;
    co_await finish(run);
    co_return;
  }
  // Checks that have finished keep their results, and open ones stay "running" beside the
  // inconclusive outcome.
  publish(*run,
          run->current.copyWith(
              {.finishedAt = run->clock->now(), .outcome = DiagnosticOutcome::inconclusive}),
          true);
  run->ending = true;
  co_await finish(run);
}

// Runs one task of the body; an escaping error ends the run.
QCoro::Task<void> guarded(Run run, std::function<QCoro::Task<void>()> body) {
  // The exception is stored because co_await is not allowed inside a catch block, and fail has to
  // be awaited.
  std::exception_ptr error;
  try {
    // `body` is a parameter and so lives in this coroutine's frame, which keeps the lambda's
    // captures alive while its task is suspended.
    auto task = body();
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) co_await fail(run, describeException(error));
}

QCoro::Task<void> probeInto(Run run, Id id, QCoro::Task<DiagnosticProbeResult> probe) {
  const DiagnosticProbeResult result = co_await std::move(probe);
  if (!run->cancelled) update(*run, id, result);
}

QCoro::Task<void> connectionTask(Run run) {
  const DiagnosticConnectionResult result = co_await run->probes->connection();
  if (run->cancelled || run->closed || run->ending) co_return;
  // Stored without publishing; the update that follows sends it out together with the internet
  // check.
  run->current.connectionType = result.connectionType;
  update(*run, Id::internet, result.result);
}

// Fills two checks from one probe call, since the account check has no probe of its own. If the
// answer holds no account, an Xtream source gets a failed "account_unavailable", while a playlist
// gets the status unavailable, which classify does not count as a failure.
QCoro::Task<void> providerTask(Run run) {
  const ProviderDiagnosticResult result = co_await run->probes->provider(run->target);
  if (run->cancelled || run->closed || run->ending) co_return;
  update(*run, Id::providerService, result.result);
  if (!run->target.isXtream() && !result.account) {
    update(*run, Id::account, DiagnosticProbeResult{Status::unavailable, "m3u_source", {}});
    co_return;
  }
  DiagnosticProbeResult account{Status::failed, "account_unavailable", result.result.latency};
  if (result.account) {
    run->current.account = result.account;
    if (result.account->isHealthy()) {
      account.status = Status::passed;
      account.code = "ok";
    } else {
      // A status of "Expired" gives the code "account_expired"; the check stays failed, as set
      // above.
      account.code = "account_" + asciiLowered(result.account->status);
    }
  }
  update(*run, Id::account, account);
}

QCoro::Task<void> onTimeLimit(Run run) {
  if (run->cancelled || run->closed || run->ending) co_return;
  // Set before the wait, so that results arriving while the probes are being cancelled no longer
  // change the report.
  run->ending = true;
  co_await run->probes->cancel();
  publish(*run,
          run->current.copyWith(
              {.finishedAt = run->clock->now(), .outcome = DiagnosticOutcome::inconclusive}),
          true);
  close(*run);
}

QCoro::Task<void> body(Run run) {
  publish(*run, run->current);
  // The state owns the timer, so a strong pointer in the callback would form a cycle that keeps
  // both alive.
  run->timer =
      run->clock->schedule(SourceDiagnosticService::kRunLimit, [weak = std::weak_ptr(run)] {
        if (auto r = weak.lock()) detach(onTimeLimit(r), "source diagnostic");
      });
  const SourceDiagnosticTarget& target = run->target;
  const std::string host = QUrl(QString::fromStdString(target.uri)).host().toStdString();
  IoSourceDiagnosticProbes& probes = *run->probes;
  std::vector<QCoro::Task<void>> tasks;
  // A QCoro task starts running when it is created, so each push launches its probe without
  // waiting for the others.
  tasks.push_back(guarded(run, [run] { return connectionTask(run); }));
  tasks.push_back(guarded(run, [run] { return providerTask(run); }));
  tasks.push_back(guarded(
      run, [run, &probes] { return probeInto(run, Id::ombrixService, probes.ombrixService()); }));
  tasks.push_back(guarded(
      run, [run, &probes, host] { return probeInto(run, Id::systemDns, probes.systemDns(host)); }));
  for (auto [id, resolver] : {std::pair{Id::cloudflareDns, DiagnosticDnsResolver::cloudflare},
                              std::pair{Id::googleDns, DiagnosticDnsResolver::google},
                              std::pair{Id::adguardDns, DiagnosticDnsResolver::adguard}}) {
    tasks.push_back(guarded(run, [run, &probes, host, id = id, resolver = resolver] {
      return probeInto(run, id, probes.publicDns(resolver, host));
    }));
  }
  tasks.push_back(guarded(
      run, [run, &probes, uri = target.uri] { return probeInto(run, Id::tcp, probes.tcp(uri)); }));
  tasks.push_back(guarded(run, [run, &probes, uri = target.uri]() -> QCoro::Task<void> {
    if (QUrl(QString::fromStdString(uri)).scheme().toLower() == QLatin1String("https"))
      return probeInto(run, Id::tls, probes.tls(uri));
    // This lambda captures nothing, so its coroutine does not depend on the temporary closure,
    // which is gone once the statement ends.
    return probeInto(run, Id::tls, []() -> QCoro::Task<DiagnosticProbeResult> {
      co_return DiagnosticProbeResult{Status::unavailable, "not_https", {}};
    }());
  }));
  // Waiting in turn takes only as long as the slowest task: with probes of 2, 5 and 3 seconds the
  // loop ends after about 5.
  for (auto& task : tasks) co_await std::move(task);

  // After the time limit, an error or a cancel, the closing report belongs to that path and no
  // verdict is formed.
  if (!run->cancelled && !run->closed && !run->ending) {
    std::exception_ptr error;
    try {
      const DiagnosticOutcome verdict = SourceDiagnosticService::classify(run->current);
      publish(*run, run->current.copyWith({.finishedAt = run->clock->now(), .outcome = verdict}));
    } catch (...) {
      error = std::current_exception();
    }
    if (error) {
      co_await fail(run, describeException(error));
      co_return;
    }
  }
  co_await finish(run);
}

// The closing report goes straight to the controller because publish drops everything once
// `cancelled` is set. A second call, or one after the stream has closed, does nothing.
QCoro::Task<void> cancelRun(Run run) {
  if (run->cancelled || run->closed) co_return;
  run->cancelled = true;
  run->timer.reset();
  co_await run->probes->cancel();
  run->controller.add(run->current.copyWith(
      {.finishedAt = run->clock->now(), .outcome = DiagnosticOutcome::cancelled}));
  close(*run);
}

// A check missing from the report counts as not failed.
bool failedCheck(const SourceDiagnosticReport& report, Id id) {
  const DiagnosticCheck* check = report.check(id);
  return check && check->status == Status::failed;
}

bool statusIs(const SourceDiagnosticReport& report, Id id, Status status) {
  const DiagnosticCheck* check = report.check(id);
  return check && check->status == status;
}

}  // namespace

SourceDiagnosticService::SourceDiagnosticService(std::shared_ptr<IoSourceDiagnosticProbes> probes,
                                                 Clock& clock, Telemetry* telemetry)
    : probes_(std::move(probes)), clock_(clock), telemetry_(telemetry) {}

// No probe updates the catalogue and epg checks, so what is set here stands for the whole run. A
// single movie is enough for the catalogue to pass.
SourceDiagnosticReport SourceDiagnosticService::initialReport(const SourceDiagnosticTarget& target,
                                                              DateTime now) {
  SourceDiagnosticReport report;
  report.startedAt = now;
  report.sourceType = target.sourceType;
  report.catalogue = target.catalogue;
  report.outcome = DiagnosticOutcome::running;
  const DiagnosticCatalogue& local = target.catalogue;
  for (Id id : kDiagnosticCheckIds) {
    DiagnosticCheck check{id, Status::running, "running", std::nullopt};
    if (id == Id::catalogue) {
      const bool empty = local.movies + local.series + local.live <= 0;
      check.status = empty ? Status::warning : Status::passed;
      check.code = empty ? "catalogue_empty" : "ok";
    } else if (id == Id::epg) {
      const bool empty = local.epgPrograms <= 0;
      check.status = empty ? Status::warning : Status::passed;
      check.code = empty ? "epg_empty" : "ok";
    }
    report.checks.push_back(std::move(check));
  }
  return report;
}

SourceDiagnosticRun SourceDiagnosticService::start(SourceDiagnosticTarget target) {
  auto run = std::make_shared<RunState>();
  run->probes = probes_;
  run->clock = &clock_;
  run->telemetry = telemetry_ ? telemetry_ : &Telemetry::instance();
  // Must come before the next line, which moves the target away.
  run->current = initialReport(target, clock_.now());
  run->target = std::move(target);
  QTimer::singleShot(0, [run] { detach(body(run), "source diagnostic"); });
  return SourceDiagnosticRun{run->controller.stream(), [run] { return cancelRun(run); }};
}

// An earlier rule hides the later ones: with an expired account and a failed tls check the verdict
// is accountIssue, because the account is tested first.
DiagnosticOutcome SourceDiagnosticService::classify(const SourceDiagnosticReport& report) {
  const bool internet = failedCheck(report, Id::internet);
  const bool service = failedCheck(report, Id::ombrixService);
  const bool systemDns = failedCheck(report, Id::systemDns);
  const Id publicIds[] = {Id::cloudflareDns, Id::googleDns, Id::adguardDns};
  bool allPublicFailed = true;
  bool anyPublicPassed = false;
  for (Id id : publicIds) {
    allPublicFailed = allPublicFailed && failedCheck(report, id);
    anyPublicPassed = anyPublicPassed || statusIs(report, id, Status::passed);
  }
  // A failed internet check alone does not decide this. If the ombrix service check has not
  // failed, the later rules apply, and when none of them matches the loop at the end gives
  // inconclusive.
  if (internet && service) return DiagnosticOutcome::networkIssue;
  if (service && systemDns && allPublicFailed) return DiagnosticOutcome::networkIssue;
  // One working public resolver is enough, as it shows that lookups succeed when they bypass the
  // system's resolver.
  if (systemDns && anyPublicPassed) return DiagnosticOutcome::dnsIssue;
  if (report.account && asciiLowered(report.account->status) != "active")
    return DiagnosticOutcome::accountIssue;
  // Catches refused credentials even when no account was read; it has to precede the general
  // provider failure below.
  if (const DiagnosticCheck* provider = report.check(Id::providerService);
      provider && (provider->code == "http_401" || provider->code == "http_403"))
    return DiagnosticOutcome::accountIssue;
  if (failedCheck(report, Id::tls)) return DiagnosticOutcome::tlsIssue;
  if (failedCheck(report, Id::tcp)) return DiagnosticOutcome::providerIssue;
  if (failedCheck(report, Id::providerService)) return DiagnosticOutcome::providerIssue;
  if (statusIs(report, Id::catalogue, Status::warning))
    return DiagnosticOutcome::localCatalogueIssue;
  if (statusIs(report, Id::epg, Status::warning)) return DiagnosticOutcome::localCatalogueIssue;
  // A failure without a deciding rule above, such as "account_unavailable", makes the verdict
  // inconclusive. Failed public resolvers are skipped, so a network that blocks them can still be
  // healthy.
  for (const DiagnosticCheck& check : report.checks) {
    if (check.status != Status::failed) continue;
    if (check.id == Id::cloudflareDns || check.id == Id::googleDns || check.id == Id::adguardDns)
      continue;
    return DiagnosticOutcome::inconclusive;
  }
  return DiagnosticOutcome::healthy;
}

}  // namespace ombrix
