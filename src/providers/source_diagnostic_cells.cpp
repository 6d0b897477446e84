/*
 * Gathers what a source diagnostic needs into one target and starts runs on it. Preparation goes
 * from the profile's source list to the local counts, the guide count and the last sync, then to
 * the provider address. An Xtream source needs its credentials for that address, and only this
 * last step is retried. buildSourceDiagnosticTarget then assembles the target from its arguments
 * alone, without reading any provider. Starting is a separate step: the caller hands the finished
 * target to the starter, which shares the diagnostic clock with the retry back-off.
 */
#include "providers/source_diagnostic_cells.h"

#include <QUrl>

#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "data/local/schema_migrations.h"
#include "providers/local_database_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

// The provider yields a function instead of the settings, so startRun asks for them anew on each
// run.
const state::Provider<std::function<SourceDiagnosticProbeSettings()>>
    sourceDiagnosticProbeSettingsProvider =
        state::Provider<std::function<SourceDiagnosticProbeSettings()>>(
            [](state::Ref&) -> std::function<SourceDiagnosticProbeSettings()> {
              return [] { return SourceDiagnosticProbeSettings::defaults(); };
            },
            state::ProviderOptions{}.named("sourceDiagnosticProbeSettingsProvider"));

// The pointer is not owned: a clock put in its place must outlive the starters that captured it.
const state::Provider<Clock*> sourceDiagnosticClockProvider(
    [](state::Ref&) { return &Clock::system(); },
    state::ProviderOptions{}.named("sourceDiagnosticClockProvider"));

namespace {

// A URI with a scheme and a non-empty host, else "Invalid source URL".
QUrl requireSourceUrl(const std::string& text) {
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  // A text without scheme or host can still be valid for QUrl, so both are checked apart:
  // "panel:8080" parses as scheme "panel" with path "8080" and fails on the empty host.
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
    throw FormatException("Invalid source URL");
  return url;
}

std::string xtreamAccountEndpoint(const XtreamCredentials& credentials) {
  QUrl url = requireSourceUrl(credentials.host);
  QString path = url.path();
  // One slash at most is cut, to avoid a doubled one: "/tv/" becomes "/tv/player_api.php" and "/"
  // becomes "/player_api.php".
  if (path.endsWith('/')) path.chop(1);
  url.setPath(path + QStringLiteral("/player_api.php"));
  // Null strings remove the query and the fragment altogether. The account query is appended by
  // hand below, so a leftover "?" or "#" would put it in the wrong place.
  url.setQuery(QString());
  url.setFragment(QString());
  return url.toString(QUrl::FullyEncoded).toStdString() +
         "?username=" + encodeQueryComponent(credentials.username) +
         "&password=" + encodeQueryComponent(credentials.password);
}

// A stage of the preparation: its name goes with a failure's report.
struct StageFailure {
  std::string stage;
  std::exception_ptr error;
};

// Waits after the first, second and third failed attempt. The length is also the retry limit: at
// most four attempts with 3.5 s of waiting between them.
constexpr Millis kBackoff[] = {Millis(500), Millis(1000), Millis(2000)};

void reportPreparationFailure(const std::string& stage, const std::string& sourceType,
                              const std::exception_ptr& error) {
  const std::string text = describeException(error);
  // A throw from telemetry ends here, so that prepareTarget still rethrows the error that stopped
  // the preparation.
  try {
    const Telemetry::Data tags{{"feature", "source_diagnostic"},
                               {"diagnostic.stage", stage},
                               {"database.engine", "native"}};
    Telemetry::Contexts contexts;
    contexts["diagnostic"] = Telemetry::Data{{"stage", stage},
                                             {"source_type", sourceType},
                                             {"database_schema", std::to_string(kSchemaVersion)},
                                             {"is_tvos", "false"}};
    // The addresses built here carry a user name and password, so the exception text goes through
    // redactLogText before it is sent.
    Telemetry::instance().captureException(
        redactLogText(text), "", std::string("source diagnostic target preparation failed"), tags,
        contexts);
  } catch (...) {
  }
}

QCoro::Task<Source> findDiagnosticSource(state::Ref& ref, std::string sourceId) {
  auto reading = ref.read(sourcesProvider.future());
  const ProfileScopedList<Source> sources = co_await std::move(reading);
  for (const Source& source : sources)
    if (source.id == sourceId) co_return source;
  throw StateError("Source not found");
}

QCoro::Task<SourceDiagnosticTarget> prepareTarget(state::Ref& ref, std::string sourceId) {
  // Updated before each step, so that the handler at the end knows which one threw. The source
  // type stays "unknown" when loading the source itself failed.
  std::string stage = "load_source";
  std::string sourceType = "unknown";
  try {
    auto loading = ref.watch(diagnosticSourceProvider(sourceId).future());
    const Source source = co_await std::move(loading);
    sourceType = source.isXtream() ? "xtream" : "m3u";

    stage = "read_local_catalogue_stats";
    auto counting = ref.watch(localSourceStatsProvider(sourceId).future());
    const SourceStats stats = co_await std::move(counting);

    stage = "read_local_epg_count";
    std::shared_ptr<LocalEpgRepository> guide = ref.watch(localEpgRepositoryProvider);
    auto programs = guide->countBySource(sourceId);
    const int64_t epgPrograms = co_await std::move(programs);

    stage = "read_local_sync_state";
    auto syncing = ref.watch(deviceLastSyncedProvider(sourceId).future());
    std::optional<DateTime> lastSynced = co_await std::move(syncing);
    if (!lastSynced) lastSynced = source.lastSyncedAt;

    // A playlist source fetches nothing in this stage, but a malformed url is still reported under
    // its name, because buildSourceDiagnosticTarget throws while it is set.
    stage = "resolve_provider_uri";
    std::optional<XtreamCredentials> credentials;
    if (source.isXtream()) {
      Clock* clock = ref.read(sourceDiagnosticClockProvider);
      for (size_t attempt = 0;; ++attempt) {
        try {
          // Read inside the loop, so a failure to obtain the actions counts as an attempt like a
          // failed request.
          auto acting = ref.read(sourceActionsProvider.future());
          const std::shared_ptr<SourceActions> actions = co_await std::move(acting);
          auto fetching = actions->getXtreamCredentials(sourceId);
          credentials = co_await std::move(fetching);
          break;
        } catch (...) {
          const std::exception_ptr error = std::current_exception();
          // Attempts count from 0, so a failure of attempt 3 is final; this also keeps the index
          // into kBackoff within its three elements. The rethrown error reaches the outer handler,
          // which is why a failure healed by a retry is not reported.
          if (attempt >= std::size(kBackoff) || !isRetriableDiagnosticFailure(error)) throw;
        }
        // The wait stands after the handler because C++ forbids co_await inside one. A success has
        // already left the loop through the break.
        co_await clock->delay(kBackoff[attempt]);
      }
    }
    co_return buildSourceDiagnosticTarget(source, stats, epgPrograms, lastSynced, credentials);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    reportPreparationFailure(stage, sourceType, error);
    std::rethrow_exception(error);
  }
}

SourceDiagnosticRun startRun(Clock* clock,
                             const std::function<SourceDiagnosticProbeSettings()>& settings,
                             SourceDiagnosticTarget target) {
  auto probes = std::make_shared<IoSourceDiagnosticProbes>(settings());
  SourceDiagnosticService service(std::move(probes), *clock);
  return service.start(std::move(target));
}

}  // namespace

SourceDiagnosticTarget buildSourceDiagnosticTarget(
    const Source& source, const SourceStats& stats, int64_t epgPrograms,
    std::optional<DateTime> lastSyncedAt, const std::optional<XtreamCredentials>& credentials) {
  SourceDiagnosticTarget target;
  target.sourceType = source.isXtream() ? "xtream" : "m3u";
  if (source.isXtream()) {
    // Absent credentials become a default-constructed value, whose host still has to pass
    // requireSourceUrl.
    target.uri = xtreamAccountEndpoint(credentials.value_or(XtreamCredentials{}));
  } else {
    target.uri = requireSourceUrl(source.url).toString(QUrl::FullyEncoded).toStdString();
    // Reached only once the url has passed the check above. accountUri keeps its default when no
    // panel connection is recognised in the url.
    if (auto connection = XtreamPlaylistConnection::fromUrl(source.url, false))
      target.accountUri = connection->accountApiUri();
  }
  target.catalogue.movies = stats.movieCount;
  target.catalogue.series = stats.seriesCount;
  target.catalogue.live = stats.liveCount;
  target.catalogue.providerMovies = stats.providerMovieCount;
  target.catalogue.providerSeries = stats.providerSeriesCount;
  target.catalogue.providerLive = stats.providerLiveCount;
  target.catalogue.epgPrograms = epgPrograms;
  target.catalogue.lastSyncedAt = lastSyncedAt;
  return target;
}

bool isRetriableDiagnosticFailure(const std::exception_ptr& error) {
  // Rethrowing lets the handlers below match on the type. The pointer must not be null, since
  // rethrowing a null one is undefined behaviour.
  try {
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    // A status, when there is one, decides alone: 503 is retriable and 404 is not, whatever the
    // kind says. The kind counts only without a status.
    if (e.status()) return *e.status() >= 500 && *e.status() <= 599;
    return e.kind() == ApiErrorKind::network || e.kind() == ApiErrorKind::timeout ||
           e.kind() == ApiErrorKind::server;
  } catch (const http::HttpException& e) {
    if (e.response()) return e.status() >= 500 && e.status() <= 599;
    return e.kind() == http::HttpErrorKind::connectionTimeout ||
           e.kind() == http::HttpErrorKind::sendTimeout ||
           e.kind() == http::HttpErrorKind::receiveTimeout ||
           e.kind() == http::HttpErrorKind::connectionError;
  } catch (...) {
    return false;
  }
}

const state::Family<state::FutureProvider<Source>, std::string> diagnosticSourceProvider =
    state::FutureProvider<Source>::family<std::string>(
        [](state::Ref& ref, std::string sourceId) {
          return findDiagnosticSource(ref, std::move(sourceId));
        },
        state::autoDispose().named("diagnosticSourceProvider"));

// autoDispose lets the target go once nobody listens, so a later diagnostic prepares it again.
// While it is listened to, a change in a watched provider, such as the local counts or the sync
// time, also prepares it again.
const state::Family<state::FutureProvider<SourceDiagnosticTarget>, std::string>
    sourceDiagnosticTargetProvider =
        state::FutureProvider<SourceDiagnosticTarget>::family<std::string>(
            [](state::Ref& ref, std::string sourceId) {
              return prepareTarget(ref, std::move(sourceId));
            },
            state::autoDispose().named("sourceDiagnosticTargetProvider"));

const state::Provider<SourceDiagnosticStarter> sourceDiagnosticStarterProvider =
    state::Provider<SourceDiagnosticStarter>(
        [](state::Ref& ref) -> SourceDiagnosticStarter {
          Clock* clock = ref.watch(sourceDiagnosticClockProvider);
          auto settings = ref.watch(sourceDiagnosticProbeSettingsProvider);
          // The function captures the clock and the settings function by value and not the Ref, so
          // it can be called long after this builder has returned.
          return [clock, settings](SourceDiagnosticTarget target) {
            return startRun(clock, settings, std::move(target));
          };
        },
        state::ProviderOptions{}.named("sourceDiagnosticStarterProvider"));

}  // namespace ombrix
