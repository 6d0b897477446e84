#pragma once

// The source diagnostic: the source and the target of one source, and the
// operation that starts a run.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sources/source_diagnostic_probes.h"
#include "core/sources/source_diagnostic_service.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "runtime/state/state.h"

namespace ombrix {

// What the diagnostic tests of `source`: for an Xtream source the panel's
// account endpoint (the credentials' host, its path without one trailing
// "/", then "/player_api.php", with the user name and password as query);
// otherwise the source's url, with the account endpoint of a panel's
// playlist export as `accountUri`. Throws FormatException "Invalid source
// URL" for an address without scheme or host.
SourceDiagnosticTarget buildSourceDiagnosticTarget(
    const Source& source, const SourceStats& stats, int64_t epgPrograms,
    std::optional<DateTime> lastSyncedAt, const std::optional<XtreamCredentials>& credentials);

// Whether a failed preparation may heal by itself: network and time-out
// failures and 5xx answers; never a refused request, a missing source or a
// malformed address.
bool isRetriableDiagnosticFailure(const std::exception_ptr& error);

// The clock of the diagnostic (run limit, stamps, retry back-off).
extern const state::Provider<Clock*> sourceDiagnosticClockProvider;

// Where the probes reach out; tests point them at loopback servers.
extern const state::Provider<std::function<SourceDiagnosticProbeSettings()>>
    sourceDiagnosticProbeSettingsProvider;

// The source with that id in the current profile's list (read once, not
// watched). Fails with StateError "Source not found".
extern const state::Family<state::FutureProvider<Source>, std::string> diagnosticSourceProvider;

// The target of the source: local counts, guide count, last sync on this
// device (else the backend's), and the provider address. A failure is
// reported to the crash reporter with its stage, once; network, time-out
// and 5xx failures of the credentials request are tried again up to three
// times with back-off (0.5 s, 1 s, 2 s).
extern const state::Family<state::FutureProvider<SourceDiagnosticTarget>, std::string>
    sourceDiagnosticTargetProvider;

// Starts a new, independent run: a fresh probe set and service each time.
using SourceDiagnosticStarter = std::function<SourceDiagnosticRun(SourceDiagnosticTarget)>;
extern const state::Provider<SourceDiagnosticStarter> sourceDiagnosticStarterProvider;

}  // namespace ombrix
