/*
 * Drives the diagnostic screen's model against local HTTP servers and shoots it before, during and
 * after a run. The outer loop picks the server: the one that answers gives the ready and finished
 * shots, the one that hangs gives the running shot. Each pass builds a source whose address points
 * at that server and a container that serves this source, its probe settings and its counts. The
 * inner loop makes a new model per size on the shared container, and waits on the model's state
 * before each shot.
 */
#include "source_diagnostic_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>

#include "app/sources/source_diagnostic_screen_model.h"
#include "core/sources/source.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_diagnostic_cells.h"
#include "runtime/platform/clipboard.h"
#include "runtime/state/container.h"
#include "support/diagnostic_loopback.h"

namespace ombrix {

namespace {

using test::Reply;

// Gives up after 2000 passes without telling the caller, which then shoots whatever is on screen.
// A pass handles events for about 10 ms at most and returns sooner when none are left, so the
// limit counts passes, not time: some 20 s at the longest.
void processUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootSourceDiagnostic(const ShootFile& shoot) {
  test::LoopbackNames names;
  // One panel answers everything; the other never answers its provider and
  // resolver checks, so that a run stays in progress.
  test::TestHttpServer answering;
  answering.on("GET", "/api/health", Reply::json({{"ok", true}}));
  answering.on("GET", "/dns-query",
               [](const test::RecordedRequest& r) { return test::dohAnswer(r, 0, 1); });
  // The account reply the provider check reads. Taken as Unix seconds, exp_date is 1 January 2030
  // UTC.
  answering.on("GET", "/player_api.php",
               Reply::json({{"user_info",
                             {{"status", "Active"},
                              {"exp_date", "1893456000"},
                              {"max_connections", "2"},
                              {"active_cons", "1"}}}}));
  answering.on("GET", "/get.php", Reply::text("#EXTM3U\n#EXTINF:-1,News\nhttp://x/1\n"));
  test::TestHttpServer slow;
  // The health route keeps answering here, so the connection itself can succeed while the requests
  // caught by the wildcard stay open.
  slow.on("GET", "/api/health", Reply::json({{"ok", true}}));
  slow.on("GET", "*", Reply::hanging());

  bool ok = true;
  const QString screen = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                              QStringLiteral("SourceDiagnosticScreen.qml"))
                             .toString();
  for (const bool running : {false, true}) {
    test::TestHttpServer& server = running ? slow : answering;
    Source source;
    source.id = "living-room";
    source.name = "Living room";
    source.isActive = true;
    source.sourceType = SourceKind::m3u;
    // The playlist address is built on the chosen server, so the checks reach the local one and no
    // real panel.
    source.url = test::panelUrl(server, "/get.php?username=ada&password=secret&type=m3u_plus");
    source.lastSyncedAt = DateTime::local(2026, 12, 18, 21, 40);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{"p1", "Ada"};
        }));
    overrides.push_back(sourcesProvider.overrideWith(
        [source](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, {source});
        }));
    // The health and resolver addresses come from the same server as the source, so in the running
    // pass the resolver request hangs too.
    const SourceDiagnosticProbeSettings settings =
        names.settings(server.url("/api/health"), server.url("/dns-query"));
    // The provider's value is itself a function that returns the settings, hence the lambda
    // wrapped in a std::function.
    overrides.push_back(sourceDiagnosticProbeSettingsProvider.overrideWithValue(
        std::function<SourceDiagnosticProbeSettings()>([settings] { return settings; })));
    // The local counts of a synced source (the shots have no database).
    overrides.push_back(sourceDiagnosticTargetProvider(source.id).overrideWith(
        [source](state::Ref&) -> QCoro::Task<SourceDiagnosticTarget> {
          SourceStats stats;
          // The movie and live counts fall short of the provider's (1180 of 1200, 2410 of 2450)
          // while the series match at 212, so the screen is given both cases.
          stats.movieCount = 1180;
          stats.seriesCount = 212;
          stats.liveCount = 2410;
          stats.providerMovieCount = 1200;
          stats.providerSeriesCount = 212;
          stats.providerLiveCount = 2450;
          co_return buildSourceDiagnosticTarget(source, stats, 48210, source.lastSyncedAt,
                                                std::nullopt);
        }));
    state::ProviderContainer container(std::move(overrides));
    MemoryClipboard clipboard;

    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
      SourceDiagnosticScreenServices services;
      services.container = &container;
      services.clipboard = &clipboard;
      services.showToast = [](const QString&) {};
      // A new model per size, so the narrow shots start from a screen that has not run yet. The
      // container is shared, and the providers keep serving the same source.
      SourceDiagnosticScreenModel model(services, QString::fromStdString(source.id));
      model.start();
      processUntil([&] { return model.view() == SourceDiagnosticScreenModel::View::Content; });
      const QVariantMap properties{{"model", QVariant::fromValue(&model)}};
      const QString size = QString("%1x%2").arg(width).arg(height);
      if (!running) {
        // This shot has to come before run(), which moves the screen out of its ready state.
        ok &= shoot(screen, properties, width, height, "source-diagnostic-ready-" + size, nullptr);
        model.run();
        // Being able to share the report is taken as the sign that the run has ended.
        processUntil([&] { return model.canShare(); });
        ok &=
            shoot(screen, properties, width, height, "source-diagnostic-finished-" + size, nullptr);
      } else {
        model.run();
        // Waits until the tcp and system DNS checks have passed, so the picture shows finished
        // checks beside open ones. The report is tested first because there may be none in the
        // first passes.
        processUntil([&] {
          const auto& report = model.report();
          return report && report->check(DiagnosticCheckId::tcp) &&
                 report->check(DiagnosticCheckId::tcp)->status == DiagnosticCheckStatus::passed &&
                 report->check(DiagnosticCheckId::systemDns)->status ==
                     DiagnosticCheckStatus::passed;
        });
        // The hanging requests get no reply, so the model is destroyed at the end of this pass
        // with its run still open.
        ok &=
            shoot(screen, properties, width, height, "source-diagnostic-running-" + size, nullptr);
      }
    }
  }
  return ok;
}

}  // namespace ombrix
