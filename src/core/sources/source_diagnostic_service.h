#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/sources/source_diagnostic_probes.h"
#include "core/sources/source_diagnostic_report.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class Telemetry;

// The handle of one diagnostic run: its reports (one listener) and a way
// to stop it.
struct SourceDiagnosticRun {
  state::ValueStream<SourceDiagnosticReport> stream;
  std::function<QCoro::Task<void>()> cancel;
};

// Runs one diagnostic of a source: the twelve checks, the ten network ones
// concurrently, within 15 seconds, then one verdict. The stream carries the
// initial report, one report per finished network check, and one closing
// report (a verdict, inconclusive after an error or the time limit, or
// cancelled); it never carries an error. The run only reads.
//
// One service with its own probe set serves exactly one run. `clock` gives
// `startedAt`/`finishedAt` and the time limit. Unexpected errors go to
// `telemetry` (default: the process's reporter) with credentials redacted.
//
// Thread affinity: the UI thread.
class SourceDiagnosticService {
 public:
  static constexpr Millis kRunLimit{15'000};

  SourceDiagnosticService(std::shared_ptr<IoSourceDiagnosticProbes> probes, Clock& clock,
                          Telemetry* telemetry = nullptr);

  // Returns at once; the run's body starts in a later turn of the event
  // loop, so the caller subscribes to `stream` before the first report.
  SourceDiagnosticRun start(SourceDiagnosticTarget target);

  // The report a run starts with: the ten network checks running, the
  // catalogue and guide decided from the local counts.
  static SourceDiagnosticReport initialReport(const SourceDiagnosticTarget& target, DateTime now);
  // The verdict of a report (first matching rule).
  static DiagnosticOutcome classify(const SourceDiagnosticReport& report);

 private:
  std::shared_ptr<IoSourceDiagnosticProbes> probes_;
  Clock& clock_;
  Telemetry* telemetry_;
};

}  // namespace ombrix
